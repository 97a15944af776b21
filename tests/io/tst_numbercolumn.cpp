// A column of numbers keeps every value exactly as the double its field wrote, and in 32 bits
// whenever the values allow: as whole numbers of one decimal unit, as short decimals with a power
// of ten each, or as floats.

#include <QtTest>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/NumberColumn.h"
#include "io/NumberField.h"

namespace {

using Storage = NumberColumn::Storage;

FieldNumber numberOf(const std::string& text)
{
    FieldNumber number;
    if (!parseNumberField(text.data(), text.data() + text.size(), number))
        qFatal("not a number: %s", text.c_str());
    return number;
}

NumberColumn columnOf(const QStringList& texts)
{
    NumberColumn column;
    for (const QString& text : texts)
        column.append(numberOf(text.toStdString()));
    return column;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The first row whose value is not the double its text reads as, or -1.
int firstInexactRow(const NumberColumn& column, const QStringList& texts)
{
    for (int r = 0; r < texts.size(); ++r) {
        if (!sameBits(column[std::size_t(r)], numberOf(texts[r].toStdString()).value))
            return r;
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(NumberColumn::Storage)

class TestNumberColumn : public QObject
{
    Q_OBJECT

private slots:
    void storageAndExactness_data();
    void storageAndExactness();
    void readersAgreeWithValue();
    void randomDecimalsStayExact();
    void reservedRoomCarriesOver();
};

void TestNumberColumn::storageAndExactness_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<int>("decimals");

    //                                               texts                                  storage decimals
    QTest::newRow("nine-digit IDs") << QStringList { "123456789", "123456790", "999999999" }
                                    << Storage::Scaled << 0;
    QTest::newRow("seven digits") << QStringList { "4.1234", "-2.5612", "123.4567", "0.0001" }
                                  << Storage::Scaled << 4;
    QTest::newRow("decimals grow") << QStringList { "1", "2.5", "3.25", "4.125" } << Storage::Scaled << 3;
    QTest::newRow("missing and infinite")
        << QStringList { "1.5", "nan", "inf", "-inf" } << Storage::Scaled << 1;
    QTest::newRow("seven digits as %.7g writes them")
        << QStringList { "12.34567", "0.001234567", "-1234567", "9.876543e-05", "nan", "-inf" }
        << Storage::Decimal << 0;
    QTest::newRow("IDs, then far decimals")
        << QStringList { "123", "1.5e-20", "inf" } << Storage::Decimal << 0;
    QTest::newRow("minus zero") << QStringList { "1", "-0" } << Storage::Decimal << 0;
    QTest::newRow("floats") << QStringList { "0.5", "1099511627776", "0.00000762939453125" } << Storage::Float
                            << 0;
    QTest::newRow("4.3 and nine decimals") << QStringList { "4.3", "0.123456789" } << Storage::Double << 0;
    QTest::newRow("beyond the float range") << QStringList { "1", "1e39" } << Storage::Double << 0;
    QTest::newRow("long IDs") << QStringList { "1", "12345678901" } << Storage::Double << 0;
    QTest::newRow("IDs then decimals") << QStringList { "999999999", "0.5" } << Storage::Double << 0;
    QTest::newRow("seventeen digits") << QStringList { "0.1", "0.30000000000000004" } << Storage::Double << 0;
    QTest::newRow("twenty digits") << QStringList { "12345678901234567891" } << Storage::Double << 0;
    QTest::newRow("mantissa at the edge")
        << QStringList { "2147483645", "-2147483645" } << Storage::Scaled << 0;
    QTest::newRow("mantissa beyond the edge") << QStringList { "2147483646" } << Storage::Double << 0;
}

void TestNumberColumn::storageAndExactness()
{
    QFETCH(QStringList, texts);
    QFETCH(Storage, storage);
    QFETCH(int, decimals);
    const NumberColumn column = columnOf(texts);
    QCOMPARE(column.size(), std::size_t(texts.size()));
    QCOMPARE(column.storage(), storage);
    if (storage == Storage::Scaled)
        QCOMPARE(column.decimals(), decimals);
    QCOMPARE(firstInexactRow(column, texts), -1);
}

// The readers that visit() hands out give what value() gives, for every storage.
void TestNumberColumn::readersAgreeWithValue()
{
    for (const QStringList& texts :
        { QStringList { "1.25", "nan", "-inf" }, QStringList { "0.5", "-0", "-1.5e-9", "inf", "nan" },
            QStringList { "0.5", "1099511627776", "nan" }, QStringList { "1e300", "nan" } }) {
        const NumberColumn column = columnOf(texts);
        column.visit([&](const auto& values) {
            for (std::size_t r = 0; r < column.size(); ++r)
                QVERIFY(sameBits(values[r], column.value(r)));
        });
    }
}

// Decimals of the widths tables write, mixed as files mix them: every value comes back as the
// double its text reads as, and seven significant digits stay in 32 bits.
void TestNumberColumn::randomDecimalsStayExact()
{
    std::mt19937 random(28u);
    for (int run = 0; run < 200; ++run) {
        const int digits = 1 + int(random() % 9);
        QStringList texts;
        NumberColumn column;
        const int rows = 1 + int(random() % 300);
        for (int r = 0; r < rows; ++r) {
            const int places = int(random() % unsigned(digits + 1));
            const long long whole = (long long)(random() % 1000000000u) % (long long)std::pow(10, digits);
            const double value = double(random() % 2 ? -whole : whole) / std::pow(10.0, places);
            char text[64];
            const auto end
                = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places).ptr;
            texts.append(QString::fromLatin1(text, qsizetype(end - text)));
            column.append(numberOf(std::string(text, end)));
        }
        QCOMPARE(firstInexactRow(column, texts), -1);
        if (digits <= 7) // seven digits fit Decimal storage, if not Scaled
            QVERIFY(column.storage() == Storage::Scaled || column.storage() == Storage::Decimal);
    }
}

// Room reserved before the values come is kept when the storage changes on the way.
void TestNumberColumn::reservedRoomCarriesOver()
{
    NumberColumn column;
    column.reserve(1000);
    column.append(numberOf("1"));
    column.append(numberOf("0.30000000000000004"));
    QCOMPARE(column.storage(), Storage::Double);
    QVERIFY(column.capacity() >= 1000);
    QCOMPARE(column.bytes(), column.capacity() * sizeof(double));
}

QTEST_GUILESS_MAIN(TestNumberColumn)
#include "tst_numbercolumn.moc"
