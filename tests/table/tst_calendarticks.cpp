// Tick marks of a time axis on calendar steps, read as dates.

#include <QtTest>
#include <chrono>
#include <cmath>

#include "table/CalendarTicks.h"

namespace {

// Seconds since 1970-01-01 UTC of a date and time.
double at(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0)
{
    using namespace std::chrono;
    const sys_days day = year_month_day { year { y }, month { m }, std::chrono::day { d } };
    return double(day.time_since_epoch().count()) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

QStringList labels(const std::vector<kestrov::CalendarTick>& ticks)
{
    QStringList list;
    for (const kestrov::CalendarTick& t : ticks)
        list.append(t.label);
    return list;
}

} // namespace

class TestCalendarTicks : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void ticksLieOnTheirLabels();
    void nothingToMark();
    void dateText_data();
    void dateText();
};

void TestCalendarTicks::steps_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QStringList>("labels");
    //                                       first                      last                     marks
    QTest::newRow("years") << at(2001, 3, 1) << at(2006, 2, 1) << 5
                           << QStringList { "2002", "2003", "2004", "2005", "2006" };
    QTest::newRow("every other year")
        << at(2000, 1, 1) << at(2009, 6, 1) << 5 << QStringList { "2000", "2002", "2004", "2006", "2008" };
    QTest::newRow("decades") << at(1901, 1, 1) << at(1999, 1, 1) << 5
                             << QStringList { "1920", "1940", "1960", "1980" };
    QTest::newRow("quarters") << at(2016, 1, 15) << at(2016, 12, 31) << 5
                              << QStringList { "2016-04", "2016-07", "2016-10" };
    QTest::newRow("months") << at(2016, 1, 1) << at(2016, 5, 20) << 5
                            << QStringList { "2016-01", "2016-02", "2016-03", "2016-04", "2016-05" };
    QTest::newRow("days") << at(2016, 6, 28, 12) << at(2016, 7, 2, 6) << 5
                          << QStringList { "2016-06-29", "2016-06-30", "2016-07-01", "2016-07-02" };
    QTest::newRow("hours") << at(2016, 6, 29, 10, 30) << at(2016, 6, 29, 14) << 5
                           << QStringList { "2016-06-29 11:00", "2016-06-29 12:00", "2016-06-29 13:00",
                                  "2016-06-29 14:00" };
    QTest::newRow("minutes") << at(2016, 6, 29, 12, 0, 30) << at(2016, 6, 29, 12, 4, 0) << 5
                             << QStringList { "2016-06-29 12:01", "2016-06-29 12:02", "2016-06-29 12:03",
                                    "2016-06-29 12:04" };
    QTest::newRow("seconds") << at(2016, 6, 29, 12, 0, 0) << at(2016, 6, 29, 12, 0, 8) << 5
                             << QStringList { "2016-06-29 12:00:00", "2016-06-29 12:00:02",
                                    "2016-06-29 12:00:04", "2016-06-29 12:00:06", "2016-06-29 12:00:08" };
    QTest::newRow("before 1970") << at(1969, 12, 30) << at(1970, 1, 2) << 5
                                 << QStringList { "1969-12-30", "1969-12-31", "1970-01-01", "1970-01-02" };
    QTest::newRow("across a leap day") << at(2016, 2,
        27) << at(2016, 3, 1) << 4 << QStringList { "2016-02-27", "2016-02-28", "2016-02-29", "2016-03-01" };
}

void TestCalendarTicks::steps()
{
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, marks);
    QFETCH(QStringList, labels);
    QCOMPARE(::labels(kestrov::calendarTicks(first, last, marks)), labels);
}

// Every tick lies within the span, ascending, at the time its label names.
void TestCalendarTicks::ticksLieOnTheirLabels()
{
    const double first = at(1999, 11, 3, 7, 13);
    const double last = at(2003, 2, 17, 22);
    for (int marks = 1; marks <= 60; ++marks) {
        const auto ticks = kestrov::calendarTicks(first, last, marks);
        QVERIFY(!ticks.empty() && int(ticks.size()) <= marks + 1);
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            QVERIFY(ticks[k].seconds >= first && ticks[k].seconds <= last);
            QVERIFY(k == 0 || ticks[k - 1].seconds < ticks[k].seconds);
            QVERIFY2(kestrov::dateText(ticks[k].seconds).startsWith(ticks[k].label.left(10)),
                qPrintable(ticks[k].label));
        }
    }
}

void TestCalendarTicks::nothingToMark()
{
    QVERIFY(kestrov::calendarTicks(0, 1e6, 0).empty());
    QVERIFY(kestrov::calendarTicks(NAN, 1e6, 5).empty());
    QVERIFY(kestrov::calendarTicks(0, INFINITY, 5).empty());
    QVERIFY(kestrov::calendarTicks(10, 0, 5).empty());
    QVERIFY(kestrov::calendarTicks(0, 1e15, 5).empty()); // beyond every calendar
    QCOMPARE(int(kestrov::calendarTicks(0, 3600, 100000, 50).size()), 50);
}

void TestCalendarTicks::dateText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight: the date") << at(2016, 6, 29) << "2016-06-29";
    QTest::newRow("with minutes") << at(2016, 6, 29, 12, 5) << "2016-06-29 12:05";
    QTest::newRow("with seconds") << at(2016, 6, 29, 12, 5, 7) << "2016-06-29 12:05:07";
    QTest::newRow("before 1970") << at(1969, 7, 20, 20, 17) << "1969-07-20 20:17";
    QTest::newRow("not a number") << double(NAN) << "";
}

void TestCalendarTicks::dateText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(kestrov::dateText(seconds), text);
}

QTEST_APPLESS_MAIN(TestCalendarTicks)
#include "tst_calendarticks.moc"
