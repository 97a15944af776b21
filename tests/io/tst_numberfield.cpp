// The field conversion must agree with QString::toFloat() under the C locale, bit for bit
// and in its ok flag, without building a QString.

#include <QString>
#include <QtTest>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "io/NumberField.h"

namespace {

struct Conversion
{
    bool ok = false;
    quint32 bits = 0;
};

quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Conversion byQt(const QByteArray& field)
{
    bool ok = false;
    const float value = QString::fromLatin1(field).toFloat(&ok);
    return { ok, ok ? bitsOf(value) : 0u };
}

Conversion byField(const QByteArray& field)
{
    float value = 0;
    const bool ok = parseFloatField(field.constData(), field.constData() + field.size(), value);
    return { ok, ok ? bitsOf(value) : 0u };
}

QByteArray printed(const char* format, double value)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    return QByteArray(buffer, length);
}

} // namespace

class TestNumberField : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithQt_data();
    void agreesWithQt();
    void knownValues_data();
    void knownValues();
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
    QTest::newRow("too large") << QByteArray("1e39");
    QTest::newRow("too small") << QByteArray("1e-50");
    QTest::newRow("below half denormal") << QByteArray("7e-46");
    QTest::newRow("rounds up to denormal") << QByteArray("7.0065e-46");
    QTest::newRow("rounds down to zero") << QByteArray("7.006e-46");
    QTest::newRow("smallest denormal") << QByteArray("1e-45");
    QTest::newRow("denormal") << QByteArray("3e-40");
    QTest::newRow("smallest normal") << QByteArray("1.17549435e-38");
    QTest::newRow("double underflow") << QByteArray("1e-400");
    QTest::newRow("double overflow") << QByteArray("1e400");
    QTest::newRow("double denormal") << QByteArray("1e-320");
    QTest::newRow("FLT_MAX") << QByteArray("3.40282346638528859811704183484516925440e+38");
    QTest::newRow("FLT_MAX short") << QByteArray("3.4028234e38");
    QTest::newRow("above FLT_MAX rounds to it") << QByteArray("3.4028235e38");
    QTest::newRow("minus FLT_MAX") << QByteArray("-3.4028234e38");
    QTest::newRow("zero with huge exponent") << QByteArray("0e999999");
    QTest::newRow("zero with endless exponent") << QByteArray("0e99999999999999999999");
    QTest::newRow("endless exponent") << QByteArray("1e99999999999999999999");
    QTest::newRow("long mantissa") << QByteArray("0.0000000000000000000000000000000000000000000000000001e60");
    QTest::newRow("long digits") << QByteArray(200, '7');
    QTest::newRow("long fraction") << (QByteArray("1.") + QByteArray(5000, '0') + "1");
    QTest::newRow("halfway double rounding") << QByteArray("1.00000005960464477539062500001");
    QTest::newRow("inf") << QByteArray("inf");
    QTest::newRow("minus inf") << QByteArray("-inf");
    QTest::newRow("plus inf") << QByteArray("+inf");
    QTest::newRow("INF") << QByteArray("INF");
    QTest::newRow("Inf with CR") << QByteArray("Inf\r");
    QTest::newRow("nan") << QByteArray("nan");
    QTest::newRow("NaN") << QByteArray("NaN");
    QTest::newRow("minus nan") << QByteArray("-nan");
    QTest::newRow("plus nan") << QByteArray("+nan");
    QTest::newRow("nan payload") << QByteArray("nan(1)");
    QTest::newRow("infinity") << QByteArray("infinity");
    QTest::newRow("in") << QByteArray("in");
    QTest::newRow("hex") << QByteArray("0x10");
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
    QTest::newRow("Latin-1 NEL and NBSP") << QByteArray("\x85"
                                                        "1\xa0");
    QTest::newRow("file separator is no space") << QByteArray("\x1c"
                                                              "1");
    QTest::newRow("NUL after") << QByteArray("1\0", 2);
    QTest::newRow("superscript two") << QByteArray("\xb2");
    QTest::newRow("sign alone") << QByteArray("-");
}

void TestNumberField::agreesWithQt()
{
    QFETCH(QByteArray, field);
    const Conversion expected = byQt(field);
    const Conversion actual = byField(field);
    QCOMPARE(actual.ok, expected.ok);
    QCOMPARE(actual.bits, expected.bits);
}

void TestNumberField::knownValues_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("value");

    //                                            field              ok      value
    QTest::newRow("negative fraction") << QByteArray("-0.5") << true << -0.5f;
    QTest::newRow("exponent") << QByteArray("2.5e3") << true << 2500.0f;
    QTest::newRow("line end ignored") << QByteArray("7\n") << true << 7.0f;
    QTest::newRow("beyond float range") << QByteArray("1e39") << false << 0.0f;
    QTest::newRow("label") << QByteArray("Height") << false << 0.0f;
}

void TestNumberField::knownValues()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, ok);
    QFETCH(float, value);
    float converted = -123.0f;
    QCOMPARE(parseFloatField(field.constData(), field.constData() + field.size(), converted), ok);
    QCOMPARE(converted, ok ? value : -123.0f); // a failed conversion leaves the value alone
}

// Strings built from the characters that matter to a number parser, in shapes near
// numbers; the fixed seed gives every run the same strings.
QList<QByteArray> generatedFields()
{
    QList<QByteArray> fields;
    std::mt19937 random(20240607u);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    static const char kAlphabet[] = "0123456789012345.eE+-+- \t\r\n\v\fxinfaINFAd,;_\x85\xa0\xb2";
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
        static const char* const kSigns[] = { "", "", "-", "+", "+-" };
        shaped += kSpaces[pick(6)];
        shaped += kSigns[pick(5)];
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

        // Float bit patterns printed with too few, just enough and too many digits: the
        // denormals, the range ends and double rounding live here.
        quint32 bits = quint32(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            fields.append(printed("%.6g", value));
            fields.append(printed("%.9g", value));
            fields.append(printed("%.17g", value));
            const double next = std::nextafter(double(value), double(INFINITY));
            fields.append(printed("%.17g", (double(value) + next) / 2));
        }
    }
    // Near FLT_MAX and near the smallest denormal, where the range checks decide.
    for (double d = double(FLT_MAX) * 0.999999; d < double(FLT_MAX) * 1.000001; d *= 1.00000003)
        fields.append(printed("%.10g", d));
    for (double d = 1e-46; d < 3e-45; d *= 1.01)
        fields.append(printed("%.8g", d));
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
    if (mismatches)
        qWarning("first mismatch: \"%s\"", firstMismatch.toPercentEncoding().constData());
    QCOMPARE(mismatches, 0);
    QVERIFY(fields.size() > 10000);
}

// The readers' fast path may pass a field on to the general conversion, but a number it
// converts up to the end of the field must convert to the same bits there.
void TestNumberField::plainFastPathAgrees()
{
    QList<QByteArray> fields = generatedFields();
    for (const char* tricky :
        { "1", "-1", "+1", ".5", "5.", "1e5", "1e", "1e39", "7e-46", "inf", "nan", " 1", "1 " })
        fields.append(tricky);
    int taken = 0;
    int wrong = 0;
    QByteArray firstWrong;
    for (const QByteArray& field : fields) {
        for (const char* after : { "", "\t", "\t9", "\r" }) {
            const QByteArray line = field + after;
            const char* fieldEnd = line.constData() + field.size();
            float fast = 0;
            const char* stop = parsePlainFloat(line.constData(), line.constData() + line.size(), fast);
            if (stop != fieldEnd)
                continue; // not the whole field: the reader takes the general conversion
            ++taken;
            const Conversion general = byField(field);
            if (!general.ok || general.bits != bitsOf(fast)) {
                if (wrong++ == 0)
                    firstWrong = line;
            }
        }
    }
    if (wrong)
        qWarning("first disagreement: \"%s\"", firstWrong.toPercentEncoding().constData());
    QCOMPARE(wrong, 0);
    QVERIFY(taken > 5000); // the fast path is taken for plain numbers
}

// The field is a view into a larger buffer; the bytes after it belong to the next field.
void TestNumberField::doesNotReadOutsideTheField()
{
    const QByteArray line("12\t34e5");
    float value = 0;
    QVERIFY(parseFloatField(line.constData(), line.constData() + 2, value));
    QCOMPARE(value, 12.0f);
    QVERIFY(parseFloatField(line.constData() + 3, line.constData() + 5, value));
    QCOMPARE(value, 34.0f);
    QVERIFY(!parseFloatField(line.constData() + 3, line.constData() + 6, value));
}

QTEST_GUILESS_MAIN(TestNumberField)
#include "tst_numberfield.moc"
