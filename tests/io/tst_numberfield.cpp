// The field conversion must agree with QString::toDouble() under the C locale, bit for bit
// and in its ok flag, without building a QString -- but for the two words it takes beyond Qt
// ("infinity" and a signed "nan") -- and must keep the decimal digits of a plain number.

#include <QString>
#include <QtTest>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "io/NumberField.h"

namespace {

struct Conversion
{
    bool ok = false;
    // Compared as an integer, so -0.0 and 0.0 count as different and a nan can equal a nan. Stays
    // 0 when the conversion failed.
    quint64 bits = 0;
};

quint64 bitsOf(double value)
{
    quint64 bits;
    // Copying the bytes is the defined way to see a double's pattern; reading it through a quint64
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Conversion byQt(const QByteArray& field)
{
    bool ok = false;
    const double value = QString::fromLatin1(field).toDouble(&ok);
    return { ok, ok ? bitsOf(value) : 0u };
}

Conversion byField(const QByteArray& field)
{
    FieldNumber number;
    // The field is passed as a half-open range, its end one past the last byte, with no terminator
    // to rely on.
    const bool ok = parseNumberField(field.constData(), field.constData() + field.size(), number);
    return { ok, ok ? bitsOf(number.value) : 0u };
}

QByteArray printed(const char* format, double value)
{
    char buffer[64];
    // snprintf returns the length the full text needs, so that text must fit the buffer. The
    // longest format used here, %.40g, needs at most 47 characters: a sign, 40 digits, a point and
    // an exponent such as e-324.
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    return QByteArray(buffer, length);
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row.
// Slots without such a partner run once.
class TestNumberField : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithQt_data();
    void agreesWithQt();
    void knownValues_data();
    void knownValues();
    void decimalDigits_data();
    void decimalDigits();
    void randomFieldsAgreeWithQt();
    void plainFastPathAgrees();
    void doesNotReadOutsideTheField();
};

void TestNumberField::agreesWithQt_data()
{
    QTest::addColumn<QByteArray>("field");

    //                                    field
    QTest::newRow("integer") << QByteArray("42");
    QTest::newRow("plus sign") << QByteArray("+1");
    QTest::newRow("minus sign") << QByteArray("-0.5");
    QTest::newRow("minus zero") << QByteArray("-0");
    QTest::newRow("plus zero") << QByteArray("+0");
    QTest::newRow("leading point") << QByteArray(".5");
    QTest::newRow("trailing point") << QByteArray("5.");
    QTest::newRow("point before exponent") << QByteArray("1.e3");
    QTest::newRow("exponent") << QByteArray("2.5e3");
    QTest::newRow("capital exponent") << QByteArray("1E5");
    QTest::newRow("signed exponent") << QByteArray("1e+05");
    QTest::newRow("negative exponent") << QByteArray("25e-1");
    QTest::newRow("leading zeros") << QByteArray("00012");
    // Above the largest float, about 3.4e38, but an ordinary double, so a detour through float
    // would show here.
    QTest::newRow("beyond float range") << QByteArray("1e39");
    QTest::newRow("float underflow") << QByteArray("1e-50");
    // As floats this ID and its neighbour would both become 123456792, because floats of this size
    // are 8 apart. Only a conversion in double keeps them distinct.
    QTest::newRow("nine-digit ID") << QByteArray("123456789");
    QTest::newRow("its neighbour") << QByteArray("123456790");
    QTest::newRow("four point three") << QByteArray("4.3");
    QTest::newRow("nine decimals") << QByteArray("0.123456789");
    QTest::newRow("double underflow") << QByteArray("1e-400");
    QTest::newRow("double overflow") << QByteArray("1e400");
    QTest::newRow("double denormal") << QByteArray("1e-320");
    QTest::newRow("smallest denormal") << QByteArray("5e-324");
    // Half the smallest denormal is about 2.47032822920623272e-324. This text lies just below it
    // and rounds to zero; the next row lies just above and rounds up to the denormal.
    QTest::newRow("below half the smallest denormal") << QByteArray("2.4703282292062327e-324");
    QTest::newRow("above half the smallest denormal") << QByteArray("2.4703282292062328e-324");
    QTest::newRow("smallest normal") << QByteArray("2.2250738585072014e-308");
    QTest::newRow("DBL_MAX") << QByteArray("1.7976931348623157e308");
    // The tie between DBL_MAX and overflow lies near 1.79769313486231581e308. This text is below
    // that and rounds down to DBL_MAX, while the next row's ...159e308 is beyond it.
    QTest::newRow("above DBL_MAX rounds to it") << QByteArray("1.7976931348623158e308");
    QTest::newRow("beyond DBL_MAX") << QByteArray("1.7976931348623159e308");
    QTest::newRow("minus DBL_MAX") << QByteArray("-1.7976931348623157e308");
    // Lies exactly between the doubles 9007199254740992 and 9007199254740994; the tie goes to the
    // even mantissa, 9007199254740992.
    QTest::newRow("2^53 + 1") << QByteArray("9007199254740993");
    QTest::newRow("twenty digits") << QByteArray("12345678901234567891");
    // 1e22 is the largest power of ten a double holds exactly, so from here on a single
    // multiplication by an exact power no longer does.
    QTest::newRow("exact power of ten beyond 22") << QByteArray("1e23");
    // The exponent alone is below the range of a double, but the 19 digits lift the value to about
    // 1.2e-312, a denormal that must survive.
    QTest::newRow("nineteen digits, tiny exponent") << QByteArray("1234567890123456789e-330");
    QTest::newRow("zero with huge exponent") << QByteArray("0e999999");
    // The exponent does not fit in 64 bits. With a zero mantissa it must not matter, whereas the
    // same exponent after a 1 in the next row overflows.
    QTest::newRow("zero with endless exponent") << QByteArray("0e99999999999999999999");
    QTest::newRow("endless exponent") << QByteArray("1e99999999999999999999");
    QTest::newRow("long mantissa") << QByteArray("0.0000000000000000000000000000000000000000000000000001e60");
    QTest::newRow("long digits") << QByteArray(200, '7');
    QTest::newRow("400 digits") << QByteArray(400, '3');
    QTest::newRow("400 digits after the point") << (QByteArray("0.") + QByteArray(400, '3'));
    QTest::newRow("long fraction") << (QByteArray("1.") + QByteArray(5000, '0') + "1");
    // Just above the middle between 1 and the next float. The nearest double drops the final 1 and
    // lands on the middle itself, so rounding again to float would go down instead of up.
    QTest::newRow("halfway double rounding") << QByteArray("1.00000005960464477539062500001");
    QTest::newRow("inf") << QByteArray("inf");
    QTest::newRow("minus inf") << QByteArray("-inf");
    QTest::newRow("plus inf") << QByteArray("+inf");
    QTest::newRow("INF") << QByteArray("INF");
    QTest::newRow("Inf with CR") << QByteArray("Inf\r");
    QTest::newRow("nan") << QByteArray("nan");
    QTest::newRow("NaN") << QByteArray("NaN");
    QTest::newRow("nan payload") << QByteArray("nan(1)");
    QTest::newRow("in") << QByteArray("in");
    QTest::newRow("infinit") << QByteArray("infinit");
    QTest::newRow("hex") << QByteArray("0x10");
    QTest::newRow("hex float") << QByteArray("0x1p3");
    QTest::newRow("comma") << QByteArray("1,5");
    QTest::newRow("plus minus") << QByteArray("+-1");
    QTest::newRow("minus minus") << QByteArray("--1");
    QTest::newRow("sign space") << QByteArray("- 1");
    QTest::newRow("two points") << QByteArray("1..2");
    QTest::newRow("bare exponent") << QByteArray("e5");
    QTest::newRow("open exponent") << QByteArray("1e");
    QTest::newRow("open signed exponent") << QByteArray("1e+");
    QTest::newRow("d exponent") << QByteArray("1d5");
    QTest::newRow("f suffix") << QByteArray("1f");
    QTest::newRow("underscore") << QByteArray("1_0");
    QTest::newRow("inner space") << QByteArray("1 2");
    QTest::newRow("point") << QByteArray(".");
    QTest::newRow("plus point") << QByteArray("+.");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only space") << QByteArray(" \t ");
    QTest::newRow("tabs around") << QByteArray("\t1.5\t");
    QTest::newRow("CR after") << QByteArray("1.5\r");
    QTest::newRow("line end after") << QByteArray("-2\r\n");
    QTest::newRow("vertical tab and form feed") << QByteArray("\v\f3\f\v");
    // The literal is split because a hex escape takes every hex digit that follows: "\x851" would
    // be read as one escape. The file separator row is split for the same reason.
    QTest::newRow("Latin-1 NEL and NBSP") << QByteArray("\x85"
                                                        "1\xa0");
    QTest::newRow("file separator is no space") << QByteArray("\x1c"
                                                              "1");
    // The explicit length keeps the NUL in the field; without it the array would end before the
    // NUL and repeat a plain "1".
    QTest::newRow("NUL after") << QByteArray("1\0", 2);
    QTest::newRow("superscript two") << QByteArray("\xb2");
    QTest::newRow("sign alone") << QByteArray("-");
}

void TestNumberField::agreesWithQt()
{
    QFETCH(QByteArray, field);
    // Qt's answer is taken at run time, so the rows state no outcome. A row also passes when both
    // sides refuse the field.
    const Conversion expected = byQt(field);
    const Conversion actual = byField(field);
    QCOMPARE(actual.ok, expected.ok);
    QCOMPARE(actual.bits, expected.bits);
}

void TestNumberField::knownValues_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    const double inf = std::numeric_limits<double>::infinity();
    //                                            field              ok      value
    QTest::newRow("negative fraction") << QByteArray("-0.5") << true << -0.5;
    QTest::newRow("exponent") << QByteArray("2.5e3") << true << 2500.0;
    QTest::newRow("line end ignored") << QByteArray("7\n") << true << 7.0;
    QTest::newRow("ID") << QByteArray("123456789") << true << 123456789.0;
    QTest::newRow("four point three") << QByteArray("4.3") << true << 4.3;
    QTest::newRow("beyond float range") << QByteArray("1e39") << true << 1e39;
    // For rows that fail, the value column is only a filler; the test then expects the number to
    // be unchanged.
    QTest::newRow("beyond double range") << QByteArray("1e400") << false << 0.0;
    QTest::newRow("rounds to zero") << QByteArray("1e-400") << false << 0.0;
    // A zero that is written as zero succeeds whatever its exponent, unlike 1e-400 above, which is
    // refused because a nonzero number would become zero.
    QTest::newRow("zero with a far exponent") << QByteArray("0e-400") << true << 0.0;
    QTest::newRow("hex float") << QByteArray("0x1p3") << false << 0.0;
    QTest::newRow("label") << QByteArray("Height") << false << 0.0;
    // Beyond Qt: the spellings of other programs.
    QTest::newRow("infinity") << QByteArray("infinity") << true << inf;
    QTest::newRow("Infinity") << QByteArray("Infinity") << true << inf;
    QTest::newRow("minus Infinity") << QByteArray("-Infinity") << true << -inf;
    QTest::newRow("plus INFINITY") << QByteArray("+INFINITY") << true << inf;
}

// The checks after the fetched row do not depend on it and are repeated for each row.
void TestNumberField::knownValues()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, ok);
    QFETCH(double, value);
    FieldNumber number;
    // No row expects this value, so a write during a failed conversion cannot go unnoticed.
    number.value = -123.0;
    QCOMPARE(parseNumberField(field.constData(), field.constData() + field.size(), number), ok);
    QCOMPARE(number.value, ok ? value : -123.0); // a failed conversion leaves the number alone

    // Signed nan, as C's printf writes a negative one: not a number, as "nan" is.
    for (const char* signedNan : { "-nan", "+nan", "-NaN" }) {
        FieldNumber n;
        QVERIFY(parseNumberField(signedNan, signedNan + std::strlen(signedNan), n));
        // A nan is unequal even to itself, so it has to be asked for by isnan().
        QVERIFY(std::isnan(n.value));
    }
    // A number of 400 digits converts to its nearest double.
    const QByteArray longNumber = "1." + QByteArray(400, '9');
    FieldNumber n;
    QVERIFY(parseNumberField(longNumber.constData(), longNumber.constData() + longNumber.size(), n));
    // The text falls short of 2 by 1e-400, far less than the gap to the double below, so 2.0 is
    // the nearest.
    QCOMPARE(n.value, 2.0);
    // Its 401 significant digits are far beyond the 19 that can be kept.
    QVERIFY(!n.decimal);
}

void TestNumberField::decimalDigits_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<qulonglong>("digits");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<bool>("negative");

    //                                        field                 decimal  digits   exponent negative
    QTest::newRow("4.3") << QByteArray("4.3") << true << 43ull << -1 << false;
    // The value is digits times ten to the exponent, with trailing zeros moved out of the digits:
    // 1.500 is 1500 and -3, then 15 and -1. In the same way 1200 becomes 12 and 2.
    QTest::newRow("trailing zeros") << QByteArray("1.500") << true << 15ull << -1 << false;
    QTest::newRow("whole zeros") << QByteArray("1200") << true << 12ull << 2 << false;
    QTest::newRow("ID") << QByteArray("123456789") << true << 123456789ull << 0 << false;
    QTest::newRow("seven digits") << QByteArray("-2.5612") << true << 25612ull << -4 << true;
    QTest::newRow("leading zeros") << QByteArray("00123") << true << 123ull << 0 << false;
    QTest::newRow("exponent") << QByteArray("1e39") << true << 1ull << 39 << false;
    QTest::newRow("small") << QByteArray("0.000015") << true << 15ull << -6 << false;
    // Zero has digits 0 and exponent 0 however it is written. Its sign survives only in the
    // negative flag, since the digits are unsigned.
    QTest::newRow("minus zero") << QByteArray("-0.0") << true << 0ull << 0 << true;
    QTest::newRow("nineteen digits") << QByteArray("1234567890123456789") << true << 1234567890123456789ull
                                     << 0 << false;
    QTest::newRow("twenty digits") << QByteArray("12345678901234567891") << false << 0ull << 0 << false;
    // The last zero is not significant, so 19 digits remain and are kept with exponent 1. The row
    // before ends in 1 and loses its digits.
    QTest::newRow("twenty digits ending in zero")
        << QByteArray("12345678901234567890") << true << 1234567890123456789ull << 1 << false;
    QTest::newRow("inf") << QByteArray("inf") << false << 0ull << 0 << false;
}

// A plain number of at most 19 significant digits keeps them: the column that stores it in its
// own unit gives back exactly the double it reads as.
void TestNumberField::decimalDigits()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, decimal);
    QFETCH(qulonglong, digits);
    QFETCH(int, exponent);
    QFETCH(bool, negative);
    FieldNumber number;
    QVERIFY(parseNumberField(field.constData(), field.constData() + field.size(), number));
    QCOMPARE(number.decimal, decimal);
    // Without decimal digits the other three columns are fillers and are not compared.
    if (!decimal)
        return;
    QCOMPARE(qulonglong(number.digits), digits);
    QCOMPARE(number.exponent, exponent);
    QCOMPARE(number.negative, negative);
    // The digits read back as the value: the decimal text they make converts to the same double.
    const QByteArray text
        = (negative ? "-" : "") + QByteArray::number(digits) + "e" + QByteArray::number(exponent);
    // For 4.3 the text is "43e-1". Comparing bits also covers the sign of zero, as "-0e0" must
    // give -0.0.
    QCOMPARE(bitsOf(QString::fromLatin1(text).toDouble()), bitsOf(number.value));
}

// Strings built from the characters that matter to a number parser, in shapes near
// numbers; the fixed seed gives every run the same strings.
QList<QByteArray> generatedFields()
{
    QList<QByteArray> fields;
    // The standard fixes this generator's sequence for a seed but not the results of its
    // distributions, hence the plain modulo in pick(), which returns 0 to n - 1.
    std::mt19937 random(20240607u);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // Some digits and signs appear twice to make them likelier. Without t and y no string can
    // spell "infinity", where the field conversion goes beyond Qt.
    static const char kAlphabet[] = "0123456789012345.eE+-+- \t\r\n\v\fxinfaINFAd,;_\x85\xa0\xb2";
    // Leaves out the literal's terminator, so no NUL is ever picked.
    const int alphabetSize = int(sizeof kAlphabet) - 1;

    for (int i = 0; i < 3000; ++i) {
        // Any characters of the alphabet.
        QByteArray noise;
        const int length = pick(9);
        for (int k = 0; k < length; ++k)
            noise.append(kAlphabet[pick(alphabetSize)]);
        fields.append(noise);

        // Number-shaped: space, sign, digits, point, digits, exponent, space.
        QByteArray shaped;
        static const char* const kSpaces[] = { "", "", " ", "\t", "\r", "\xa0" };
        // The last entry is malformed on purpose. The mantissa can draw it, but the exponent below
        // picks from the first four only.
        static const char* const kSigns[] = { "", "", "-", "+", "+-" };
        shaped += kSpaces[pick(6)];
        shaped += kSigns[pick(5)];
        // Either digit loop may run zero times, which yields shapes such as "." or "e5"; together
        // they give up to 22 digits, more than the 19 that are kept.
        for (int k = pick(12); k > 0; --k)
            shaped.append(char('0' + pick(10)));
        if (pick(2))
            shaped += '.';
        for (int k = pick(12); k > 0; --k)
            shaped.append(char('0' + pick(10)));
        if (pick(2)) {
            shaped += pick(2) ? 'e' : 'E';
            shaped += kSigns[pick(4)];
            shaped += QByteArray::number(pick(60));
        }
        shaped += kSpaces[pick(6)];
        fields.append(shaped);

        // Double bit patterns printed with too few, just enough and too many digits: the
        // denormals, the range ends and the rounding of long decimals live here.
        const quint64 bits = (quint64(random()) << 32) | quint64(random());
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Patterns whose exponent bits are all set are infinities or nans and have no digits to
        // print.
        if (std::isfinite(value)) {
            fields.append(printed("%.6g", value));
            fields.append(printed("%.15g", value));
            fields.append(printed("%.17g", value));
            fields.append(printed("%.25g", value));
            const double next = std::nextafter(value, double(INFINITY));
            fields.append(printed("%.40g", value / 2 + next / 2));
        }
        // Decimals of a few digits with a point anywhere, as tables write them.
        char decimal[64];
        const int places = pick(8);
        // Subtracting 2^31 gives both signs. A small negative number with few places prints as
        // "-0.00", so minus zero occurs too.
        const int written = std::snprintf(decimal, sizeof decimal, "%.*f", places,
            (double(random()) - 2147483648.0) / std::pow(10.0, pick(9)));
        fields.append(QByteArray(decimal, written));
    }
    // Near DBL_MAX and near the smallest denormal, where the range checks decide.
    for (double d = DBL_MAX * 0.99999999; d < DBL_MAX; d *= 1.000000001)
        fields.append(printed("%.17g", d));
    for (int k = 1; k < 80; ++k) // halves of the smallest denormal, where rounding to zero ends
        fields.append(printed("%.20g", 4.9406564584124654e-324 * 0.5 * k));
    return fields;
}

void TestNumberField::randomFieldsAgreeWithQt()
{
    int mismatches = 0;
    QByteArray firstMismatch;
    const QList<QByteArray> fields = generatedFields();
    for (const QByteArray& field : fields) {
        const Conversion expected = byQt(field);
        const Conversion actual = byField(field);
        if (actual.ok != expected.ok || actual.bits != expected.bits) {
            if (mismatches++ == 0)
                firstMismatch = field;
        }
    }
    // Percent encoding makes control characters and Latin-1 bytes readable in the log.
    if (mismatches)
        qWarning("first mismatch: \"%s\"", firstMismatch.toPercentEncoding().constData());
    QCOMPARE(mismatches, 0);
    // Noise, shaped numbers and table decimals give only 9000 strings, so this also proves that
    // the printed bit patterns were added.
    QVERIFY(fields.size() > 10000);
}

// The readers' fast path may pass a field on to the general conversion, but a number it
// converts up to the end of the field must convert to the same bits there.
void TestNumberField::plainFastPathAgrees()
{
    QList<QByteArray> fields = generatedFields();
    for (const char* tricky :
        { "1", "-1", "+1", ".5", "5.", "1e5", "1e", "1e39", "1e400", "1e-400", "inf", "nan", " 1", "1 " })
        fields.append(tricky);
    int taken = 0;
    int wrong = 0;
    QByteArray firstWrong;
    for (const QByteArray& field : fields) {
        for (const char* after : { "", "\t", "\t9", "\r" }) {
            const QByteArray line = field + after;
            const char* fieldEnd = line.constData() + field.size();
            FieldNumber fast;
            // The function gets the end of the line, not of the field, and must find where the
            // number stops by itself.
            const char* stop = parsePlainNumber(line.constData(), line.constData() + line.size(), fast);
            if (stop != fieldEnd)
                continue; // not the whole field: the reader takes the general conversion
            ++taken;
            // The general conversion sees the field alone, without the bytes appended after it.
            const Conversion general = byField(field);
            if (!general.ok || general.bits != bitsOf(fast.value)) {
                if (wrong++ == 0)
                    firstWrong = line;
            }
        }
    }
    if (wrong)
        qWarning("first disagreement: \"%s\"", firstWrong.toPercentEncoding().constData());
    QCOMPARE(wrong, 0);
    // Without this the test would pass even if the fast path declined every field.
    QVERIFY(taken > 5000); // the fast path is taken for plain numbers
}

// The field is a view into a larger buffer; the bytes after it belong to the next field.
void TestNumberField::doesNotReadOutsideTheField()
{
    const QByteArray line("12\t34e5");
    FieldNumber number;
    QVERIFY(parseNumberField(line.constData(), line.constData() + 2, number));
    QCOMPARE(number.value, 12.0);
    // Reading on past the given end would take in "e5" and return 3400000.
    QVERIFY(parseNumberField(line.constData() + 3, line.constData() + 5, number));
    QCOMPARE(number.value, 34.0);
    // The range now ends after the e. The 5 behind it must not complete the exponent, so the field
    // is refused.
    QVERIFY(!parseNumberField(line.constData() + 3, line.constData() + 6, number));
}

QTEST_GUILESS_MAIN(TestNumberField)
#include "tst_numberfield.moc"
