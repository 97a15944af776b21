// The tick marks of a scale from its range and the number of marks: round values on a linear
// scale, decades on a log scale, named categories; always at least two within the range.

#include <QtTest>
#include <cmath>
#include <limits>

#include "table/ColumnStats.h"
#include "table/TickScale.h"

namespace {

QStringList labelsOf(const kestrov::TickScale& s)
{
    QStringList list;
    for (const kestrov::Tick& t : s.ticks)
        list.append(t.label);
    return list;
}

bool exponentForm(const QString& label)
{
    return label.contains(QLatin1Char('e'));
}

int decimalsOf(const QString& label)
{
    const qsizetype point = label.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(label.size() - point - 1);
}

// 1, 2 or 5 times a power of ten.
bool round125(double step)
{
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double lead = step / power;
    return std::fabs(lead - 1.0) < 1e-9 || std::fabs(lead - 2.0) < 1e-9 || std::fabs(lead - 5.0) < 1e-9;
}

// What every scale must hold: at least two marks, ascending, within [low, high] (give or take
// `slack`), no two at one place or with one label, each label reading back as its mark's value,
// and all labels in one form (exponents for all or none; written out, all with one number of
// decimals).
QString faultOf(const kestrov::TickScale& s, double low, double high, double slack)
{
    if (s.ticks.size() < 2)
        return QStringLiteral("fewer than two marks: %1").arg(labelsOf(s).join(' '));
    for (std::size_t k = 0; k < s.ticks.size(); ++k) {
        const kestrov::Tick& t = s.ticks[k];
        if (!(t.value >= low - slack && t.value <= high + slack))
            return QStringLiteral("%1 outside %2..%3").arg(t.label).arg(low).arg(high);
        if (k > 0 && !(t.value > s.ticks[k - 1].value))
            return QStringLiteral("%1 not above the mark before it").arg(t.label);
        bool ok = false;
        const double read = t.label.toDouble(&ok);
        if (!ok || read != t.value)
            return QStringLiteral("label %1 does not read as %2").arg(t.label).arg(t.value, 0, 'g', 17);
    }
    const QStringList labels = labelsOf(s);
    if (QStringList(labels).removeDuplicates() != 0)
        return QStringLiteral("a label twice: %1").arg(labelsOf(s).join(' '));
    const bool exponent = std::any_of(labels.begin(), labels.end(), exponentForm);
    // Round values share their decimals; a log scale writes each value as short as it goes.
    const bool sameDecimals = !s.log || s.perDecade == 0;
    for (const QString& l : labels) {
        if (l != QLatin1String("0") && exponentForm(l) != exponent)
            return QStringLiteral("labels in two forms: %1").arg(labels.join(' '));
        if (!exponent && sameDecimals && decimalsOf(l) != decimalsOf(labels.front()))
            return QStringLiteral("labels with different decimals: %1").arg(labels.join(' '));
    }
    return QString();
}

} // namespace

class TestTickScale : public QObject
{
    Q_OBJECT

private slots:
    void linear_data();
    void linear();
    void linearLabels_data();
    void linearLabels();
    void constantColumns_data();
    void constantColumns();
    void linearWithoutRoom();
    void linearWithoutMarks();
    void log_data();
    void log();
    void categories_data();
    void categories();
};

// Ranges of every kind, each with its negative: the marks are round, at least two lie within
// the range, and about as many as asked for.
void TestTickScale::linear_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    struct Range
    {
        const char* name;
        double low, high;
    };
    const Range ranges[] = {
        { "290..300 K", 290, 300 },
        { "1012..1019 hPa", 1012, 1019 },
        { "years 1990..2020", 1990, 2020 },
        { "0.51..0.59", 0.51, 0.59 },
        { "6.2..6.9", 6.2, 6.9 },
        { "0..100", 0, 100 },
        { "-5..5", -5, 5 },
        { "-5..37.2", -5, 37.2 },
        { "20..150", 20, 150 },
        { "876..1234.5", 876, 1234.5 },
        { "0.2..0.5", 0.2, 0.5 },
        { "-1..1e-20", -1, 1e-20 },
        { "-0.9..-0.5", -0.9, -0.5 },
        { "tiny 1e-9..5e-9", 1e-9, 5e-9 },
        { "tiny around 0", -3e-12, 7e-12 },
        { "near the smallest floats", 1.2e-38, 3.4e-38 },
        { "huge 1e9..1e9+10", 1e9, 1e9 + 10 },
        { "huge 0..1e6", 0, 1e6 },
        { "near the largest floats", -3.4e38, 3.4e38 },
        { "wide 1e-20..1e20", 1e-20, 1e20 },
        { "narrow 1000.0001..1000.0002", 1000.0001, 1000.0002 },
        { "one float apart", double(1000.0001f), double(std::nextafter(1000.0001f, 2000.0f)) },
        { "seconds of a day", 0, 86400 },
    };
    for (const Range& r : ranges) {
        for (const bool negative : { false, true }) {
            const double low = negative ? -r.high : r.low;
            const double high = negative ? -r.low : r.high;
            // Both as the doubles they are and as the floats a column stores.
            QTest::addRow("%s%s", negative ? "minus " : "", r.name) << low << high;
            QTest::addRow("%s%s as floats", negative ? "minus " : "", r.name)
                << double(float(low)) << double(float(high));
        }
    }
}

void TestTickScale::linear()
{
    QFETCH(double, low);
    QFETCH(double, high);
    if (low == high) {
        QCOMPARE(kestrov::computeTickScale(high, low, 5).ticks.size(), std::size_t(1)); // one float
        return;
    }
    for (const int marks : { 1, 2, 5, 10, 37, 100 }) {
        const kestrov::TickScale s = kestrov::computeTickScale(high, low, marks);
        const QString fault = faultOf(s, low, high, 1e-3 * s.step);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1 marks: %2").arg(marks).arg(fault)));
        // Round, evenly spaced, and the figures are the top and lowest marks and their step.
        QVERIFY2(round125(s.step), qPrintable(QString::number(s.step, 'g', 17)));
        QCOMPARE(s.max, s.ticks.back().value);
        QCOMPARE(s.min, s.ticks.front().value);
        for (const kestrov::Tick& t : s.ticks) {
            const double multiple = t.value / s.step;
            QVERIFY2(std::fabs(multiple - std::round(multiple)) < 1e-6 * std::max(1.0, std::fabs(multiple)),
                qPrintable(t.label));
        }
        // About as many as asked for: never more than half as many again or half as many less,
        // except that two are needed where one round value would do, and the next step down
        // then gives up to six.
        const int count = int(s.ticks.size());
        QVERIFY2(count <= std::max(6, marks + marks / 2 + 1) && count >= marks - marks / 2 - 1,
            qPrintable(
                QStringLiteral("%1 marks for %2: %3").arg(count).arg(marks).arg(labelsOf(s).join(' '))));
    }
}

// The ranges where the marks counted down from a rounded-up maximum left no number, or a
// lopsided one, on the axis; and the forms of the labels.
void TestTickScale::linearLabels_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QStringList>("labels");
    //                                        low        high   marks  labels
    QTest::newRow("290..300") << 290.0 << 300.0 << 5
                              << QStringList { "290", "292", "294", "296", "298", "300" };
    QTest::newRow("1012..1019") << 1012.0 << 1019.0 << 5 << QStringList { "1012", "1014", "1016", "1018" };
    QTest::newRow("1990..2020") << 1990.0 << 2020.0 << 5 << QStringList { "1990", "2000", "2010", "2020" };
    QTest::newRow("0.51..0.59 as floats")
        << double(0.51f) << double(0.59f) << 5 << QStringList { "0.52", "0.54", "0.56", "0.58" };
    QTest::newRow("6.2..6.9 as floats")
        << double(6.2f) << double(6.9f) << 5 << QStringList { "6.2", "6.4", "6.6", "6.8" };
    QTest::newRow("0..100") << 0.0 << 100.0 << 5 << QStringList { "0", "20", "40", "60", "80", "100" };
    QTest::newRow("-5..5") << -5.0 << 5.0 << 5 << QStringList { "-4", "-2", "0", "2", "4" };
    QTest::newRow("-300..-290") << -300.0 << -290.0 << 5
                                << QStringList { "-300", "-298", "-296", "-294", "-292", "-290" };
    QTest::newRow("-5..37.2") << -5.0 << 37.2 << 5 << QStringList { "0", "10", "20", "30" };
    QTest::newRow("-5..37.2, 10 marks")
        << -5.0 << 37.2 << 10 << QStringList { "-5", "0", "5", "10", "15", "20", "25", "30", "35" };
    QTest::newRow("0..100, 1 mark: still two") << 0.0 << 100.0 << 1 << QStringList { "0", "100" };
    QTest::newRow("0..2: one number of decimals")
        << 0.0 << 2.0 << 5 << QStringList { "0.0", "0.5", "1.0", "1.5", "2.0" };
    QTest::newRow("-0.9..-0.5: no minus zero")
        << -0.9 << -0.5 << 5 << QStringList { "-0.9", "-0.8", "-0.7", "-0.6", "-0.5" };
    QTest::newRow("0.3 is 0.3") << 0.0 << 0.5 << 5
                                << QStringList { "0.0", "0.1", "0.2", "0.3", "0.4", "0.5" };
    QTest::newRow("1e-9..5e-9: exponents")
        << 1e-9 << 5e-9 << 5 << QStringList { "1e-9", "2e-9", "3e-9", "4e-9", "5e-9" };
    QTest::newRow("0..1e6: exponents")
        << 0.0 << 1e6 << 5 << QStringList { "0", "2e5", "4e5", "6e5", "8e5", "1e6" };
    QTest::newRow("999000..999999: written out")
        << 999000.0 << 999999.0 << 5 << QStringList { "999000", "999200", "999400", "999600", "999800" };
    QTest::newRow("1e9..1e9+10: every digit") << 1e9 << 1e9 + 10.0 << 5
                                              << QStringList { "1e9", "1.000000002e9", "1.000000004e9",
                                                     "1.000000006e9", "1.000000008e9", "1.00000001e9" };
}

void TestTickScale::linearLabels()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, marks);
    QFETCH(QStringList, labels);
    QCOMPARE(labelsOf(kestrov::computeTickScale(high, low, marks)), labels);
}

// A constant column is widened around its value, which is then one of the marks.
void TestTickScale::constantColumns_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("5") << 5.0f << "5.0";
    QTest::newRow("-5") << -5.0f << "-5.0";
    QTest::newRow("0") << 0.0f << "0.0";
    QTest::newRow("1013.25") << 1013.25f << "1000";
    QTest::newRow("3e-7") << 3e-7f << "3e-7";
    QTest::newRow("2e9") << 2e9f << "2e9";
}

void TestTickScale::constantColumns()
{
    QFETCH(float, value);
    QFETCH(QString, label);
    const float column[] = { value, value, value };
    const ColumnStats stats = ColumnStats::compute(column, 3);
    const kestrov::TickScale s = kestrov::computeTickScale(stats.max, stats.min, 5);
    const QString fault = faultOf(s, stats.min, stats.max, 1e-3 * s.step);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(labelsOf(s).contains(label), qPrintable(labelsOf(s).join(' ')));
}

// Too narrow a range for two round values of distinct doubles: its extremes, as they are.
void TestTickScale::linearWithoutRoom()
{
    const double low = 1.0;
    const double high = std::nextafter(1.0, 2.0);
    const kestrov::TickScale s = kestrov::computeTickScale(high, low, 5);
    QCOMPARE(s.ticks.size(), std::size_t(2));
    QVERIFY2(faultOf(s, low, high, 0.0).isEmpty(), qPrintable(faultOf(s, low, high, 0.0)));
    const double tiniest = std::numeric_limits<double>::denorm_min();
    QCOMPARE(kestrov::computeTickScale(tiniest, 0.0, 5).ticks.size(), std::size_t(2));
    // One value: one mark.
    QCOMPARE(labelsOf(kestrov::computeTickScale(7.5, 7.5, 5)), QStringList({ "7.5" }));
}

void TestTickScale::linearWithoutMarks()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(kestrov::computeTickScale(37.2, -5.0, 0).ticks.empty());
    QCOMPARE(kestrov::computeTickScale(37.2, -5.0, 0).step, 0.0);
    QVERIFY(kestrov::computeTickScale(inf, -5.0, 5).ticks.empty());
    QVERIFY(kestrov::computeTickScale(37.2, nan, 5).ticks.empty());
    QVERIFY(kestrov::computeTickScale(-5.0, 37.2, 5).ticks.empty());
    // Far more marks than any axis could show are bounded.
    QVERIFY(kestrov::computeTickScale(1.0, 0.0, std::numeric_limits<int>::max()).ticks.size() <= 2500);
}

void TestTickScale::log_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QStringList>("labels");
    //                                              low      high   marks  labels
    QTest::newRow("0.001 to 1e9: every other decade, one form")
        << 0.001 << 1e9 << 5 << QStringList { "1e-2", "1e0", "1e2", "1e4", "1e6", "1e8" };
    QTest::newRow("0.001 to 1e9, 10 marks: every decade")
        << 0.001 << 1e9 << 10
        << QStringList { "1e-3", "1e-2", "1e-1", "1e0", "1e1", "1e2", "1e3", "1e4", "1e5", "1e6", "1e7",
               "1e8", "1e9" };
    QTest::newRow("1 to 1000") << 1.0 << 1000.0 << 5
                               << QStringList { "1", "2", "5", "10", "20", "50", "100", "200", "500",
                                      "1000" };
    QTest::newRow("1 to 100000") << 1.0 << 100000.0 << 5
                                 << QStringList { "1", "10", "100", "1000", "10000", "100000" };
    QTest::newRow("1 to 1000000: exponents")
        << 1.0 << 1e6 << 5 << QStringList { "1e0", "1e1", "1e2", "1e3", "1e4", "1e5", "1e6" };
    QTest::newRow("0.001 to 0.1") << 0.001 << 0.1 << 5
                                  << QStringList { "0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1" };
    QTest::newRow("2 to 8") << 2.0 << 8.0 << 5 << QStringList { "2", "3", "4", "5", "6", "7", "8" };
    QTest::newRow("3.1 to 3.9: round values within the decade")
        << 3.1 << 3.9 << 5 << QStringList { "3.2", "3.4", "3.6", "3.8" };
    QTest::newRow("1 to 1000, 1 mark: every other decade")
        << 1.0 << 1000.0 << 1 << QStringList { "1", "100" };
    QTest::newRow("1e-30 to 1e30") << 1e-30 << 1e30 << 5
                                   << QStringList { "1e-30", "1e-20", "1e-10", "1e0", "1e10", "1e20",
                                          "1e30" };
    QTest::newRow("the floats' whole range")
        << double(std::numeric_limits<float>::denorm_min()) << double(std::numeric_limits<float>::max()) << 5
        << QStringList { "1e-40", "1e-30", "1e-20", "1e-10", "1e0", "1e10", "1e20", "1e30" };
}

void TestTickScale::log()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, marks);
    QFETCH(QStringList, labels);
    // The scale works with the float logarithms of a column.
    const double lowLog = float(std::log10(low));
    const double highLog = float(std::log10(high));
    const kestrov::TickScale s = kestrov::computeLogTickScale(highLog, lowLog, marks);
    QVERIFY(s.log);
    QCOMPARE(labelsOf(s), labels);
    const QString fault = faultOf(s, std::pow(10.0, lowLog), std::pow(10.0, highLog), 1e-5 * high);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(kestrov::computeLogTickScale(highLog, lowLog, 0).ticks.empty());
}

void TestTickScale::categories_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("marks");
    QTest::addColumn<int>("every");
    QTest::addColumn<int>("named");
    QTest::newRow("three species") << 3 << 5 << 1 << 3;
    QTest::newRow("eleven, all named") << 11 << 5 << 1 << 11;
    QTest::newRow("thirty: every third") << 30 << 5 << 3 << 10;
    QTest::newRow("thirty, one mark: every tenth") << 30 << 1 << 10 << 3;
    QTest::newRow("thirty, 20 marks: all") << 30 << 20 << 1 << 30;
    QTest::newRow("thousand, 100 marks: every fifth") << 1000 << 100 << 5 << 200;
    QTest::newRow("no marks") << 3 << 0 << 0 << 0;
}

void TestTickScale::categories()
{
    QFETCH(int, count);
    QFETCH(int, marks);
    QFETCH(int, every);
    QFETCH(int, named);
    const kestrov::TickScale s = kestrov::categoryTicks(count, marks);
    QCOMPARE(int(s.ticks.size()), named);
    for (int k = 0; k < named; ++k)
        QCOMPARE(s.ticks[std::size_t(k)].value, double(k * every));
}

QTEST_APPLESS_MAIN(TestTickScale)
#include "tst_tickscale.moc"
