// Tick marks of a time axis on calendar steps, read as dates in a concise form.

#include <QtTest>
#include <chrono>
#include <cmath>

#include "table/CalendarTicks.h"

namespace {

// Seconds since 1970-01-01 UTC of a date and time.
double at(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0)
{
    using namespace std::chrono;
    // The type day is qualified because the variable being declared has the same name and hides
    // it. The conversion to sys_days does not refuse a day past the month's end but runs on:
    // February 30 of 2016 would become March 1.
    const sys_days day = year_month_day { year { y }, month { m }, std::chrono::day { d } };
    // The day count is negative before 1970: at(1969, 12, 30) is -2 days, which gives -172800.
    return double(day.time_since_epoch().count()) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

// Keeps the texts alone, so that one comparison with a list catches a missing or extra tick as
// well as a wrong label.
QStringList labels(const kestrov::TickScale& scale)
{
    QStringList list;
    for (const kestrov::Tick& t : scale.ticks)
        list.append(t.label);
    return list;
}

// In calendar order, because readsAs takes a name's index plus one as the number of the month.
const QStringList kMonths { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
    "Dec" };

// Whether a concise label reads as the time it marks: a date (with a time) is the start of the
// time's full text; a time alone ("12:00", "12:00:05", "12:00:00.5") is its clock; "Jun 30" its
// month and day; "Apr" its month; a year alone its year.
bool readsAs(const QString& label, double seconds)
{
    const QString full = kestrov::dateText(seconds); // "2016-06-29", "2016-06-29 12:05(:07)"
    // Cutting at fixed places needs years of four digits without a sign. The longest span tested
    // here, 400 years from 1999, keeps to that.
    const QString date = full.left(10);
    // dateText leaves out the clock at midnight and the seconds when they are zero. Both are put
    // back here, so that "2016-06-29" gives "00:00:00" and "2016-06-29 12:05" gives "12:05:00".
    QString clock = full.size() > 10 ? full.mid(11) : QStringLiteral("00:00");
    if (clock.size() == 5)
        clock += QStringLiteral(":00");
    const int month = date.mid(5, 2).toInt();
    static const QRegularExpression isoDate("^-?\\d{4}(-\\d\\d(-\\d\\d)?)?$");
    // A label is held to its own precision: "2016-11" fits "2016-11-01" because it is the
    // beginning of it.
    if (isoDate.match(label).hasMatch())
        return date.startsWith(label);
    // This has to come before the test for a colon, which would also take such a label and compare
    // its first eight characters, "2016-06-", with the clock.
    if (label.size() > 10 && label.at(10) == QLatin1Char(' ')) // a date and a clock
        return label.left(10) == date && (clock + QStringLiteral(".")).startsWith(label.mid(11).left(8));
    // Eight characters leave out a fraction: "12:00:00.6" is compared as "12:00:00". The check
    // therefore fails if dateText rounds 0.6 s up to the next second.
    if (label.contains(QLatin1Char(':')))
        return clock.startsWith(label.left(8));
    const QStringList parts = label.split(QLatin1Char(' '));
    // A word that is no month has index -1, which becomes 0 and equals no month.
    if (kMonths.indexOf(parts[0]) + 1 != month)
        return false;
    // Compared as numbers, because the label "Jul 2" has no leading zero and the date's "02" has
    // one.
    return parts.size() == 1 || parts[1].toInt() == date.mid(8, 2).toInt();
}

} // namespace

// QtTest pairs each slot with the _data slot of the same name and runs it once per row. steps pins
// exact labels for chosen spans, while ticksLieOnTheirLabels checks general rules over many spans
// and mark counts, with readsAs as its judge.
class TestCalendarTicks : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void ticksLieOnTheirLabels_data();
    void ticksLieOnTheirLabels();
    void nothingToMark();
    void dateText_data();
    void dateText();
};

void TestCalendarTicks::steps_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    // A target, not an exact count: several rows ask for 5 and expect 4.
    QTest::addColumn<int>("marks");
    QTest::addColumn<QStringList>("labels");
    //                                       first                      last                     marks
    QTest::newRow("years") << at(2001, 3, 1) << at(2006, 2, 1) << 5
                           << QStringList { "2002", "2003", "2004", "2005", "2006" };
    // Yearly steps would give ten ticks here; steps of two years give the five asked for.
    QTest::newRow("every other year")
        << at(2000, 1, 1) << at(2009, 6, 1) << 5 << QStringList { "2000", "2002", "2004", "2006", "2008" };
    QTest::newRow("decades") << at(1901, 1, 1) << at(1999, 1, 1) << 5
                             << QStringList { "1920", "1940", "1960", "1980" };
    QTest::newRow("centuries") << at(1700, 1, 1) << at(2020, 1, 1) << 5
                               << QStringList { "1700", "1800", "1900", "2000" };
    // January 1 lies before the span, so the two-month steps counted from January begin at March.
    // The first label carries the year, the later ones leave it out.
    QTest::newRow("every other month")
        << at(2016, 1, 15) << at(2016, 12, 31) << 5 << QStringList { "2016-03", "May", "Jul", "Sep", "Nov" };
    QTest::newRow("months") << at(2016, 1, 1) << at(2016, 5, 20) << 5
                            << QStringList { "2016-01", "Feb", "Mar", "Apr", "May" };
    // January brings the year back into the label, as the reader could not tell the change from
    // "Jan" alone.
    QTest::newRow("months into a new year") << at(2016, 10, 15) << at(2017, 3, 10) << 5
                                            << QStringList { "2016-11", "Dec", "2017-01", "Feb", "Mar" };
    QTest::newRow("days") << at(2016, 6, 28, 12) << at(2016, 7, 2, 6) << 5
                          << QStringList { "2016-06-29", "Jun 30", "Jul 1", "Jul 2" };
    QTest::newRow("hours") << at(2016, 6, 29, 10, 30) << at(2016, 6, 29, 14) << 5
                           << QStringList { "2016-06-29 11:00", "12:00", "13:00", "14:00" };
    // Six-hour steps. The tick at midnight reads as the new date instead of "00:00".
    QTest::newRow("hours across midnight")
        << at(2016, 6, 29, 6) << at(2016, 6, 30, 5, 30) << 5
        << QStringList { "2016-06-29 06:00", "12:00", "18:00", "2016-06-30" };
    QTest::newRow("minutes") << at(2016, 6, 29, 12, 0, 30) << at(2016, 6, 29, 12, 4, 0) << 5
                             << QStringList { "2016-06-29 12:01", "12:02", "12:03", "12:04" };
    QTest::newRow("seconds") << at(2016, 6, 29, 12, 0, 0) << at(2016, 6, 29, 12, 0, 8) << 5
                             << QStringList { "2016-06-29 12:00:00", "12:00:02", "12:00:04", "12:00:06",
                                    "12:00:08" };
    // Near these times neighbouring doubles are about 2.4e-7 s apart, so 0.2 is not exact; the
    // tick at the start of the span must still appear. The last label keeps its ".0" to match the
    // others.
    QTest::newRow("fractions of a second")
        << at(2016, 6, 29, 12) + 0.2 << at(2016, 6, 29, 12) + 1.1 << 5
        << QStringList { "2016-06-29 12:00:00.2", "12:00:00.4", "12:00:00.6", "12:00:00.8", "12:00:01.0" };
    QTest::newRow("before 1970") << at(1969, 12, 30) << at(1970, 1, 2) << 5
                                 << QStringList { "1969-12-30", "Dec 31", "1970-01-01", "Jan 2" };
    QTest::newRow("across a leap day") << at(2016, 2, 27) << at(2016, 3, 1) << 4
                                       << QStringList { "2016-02-27", "Feb 28", "Feb 29", "Mar 1" };
}

void TestCalendarTicks::steps()
{
    QFETCH(double, first);
    QFETCH(double, last);
    QFETCH(int, marks);
    QFETCH(QStringList, labels);
    // The fetched variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::labels(kestrov::calendarTicks(first, last, marks)), labels);
}

// Spans from seconds to centuries, for every number of marks: at least two ticks, ascending,
// within the span, about as many as asked for, each reading as the time it marks, and the first
// naming its year. (A concise label may repeat: "12:00" on every day the ticks cross.)
void TestCalendarTicks::ticksLieOnTheirLabels_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    // An uneven moment, so that the first tick has to be found inside the span and does not simply
    // fall on its start.
    const double start = at(1999, 11, 3, 7, 13, 21);
    const double spans[] = { 0.3, 1.0, 2.5, 7.0, 45.0, 200.0, 3600.0, 5 * 3600.0, 86400.0, 3 * 86400.0,
        40 * 86400.0, 200 * 86400.0, 2 * 365.25 * 86400.0, 13 * 365.25 * 86400.0, 70 * 365.25 * 86400.0,
        400 * 365.25 * 86400.0 };
    for (const double span : spans)
        QTest::addRow("%g s", span) << start << start + span;
    QTest::newRow("around 1970") << -86400.0 * 3 << 86400.0 * 2;
}

void TestCalendarTicks::ticksLieOnTheirLabels()
{
    QFETCH(double, first);
    QFETCH(double, last);
    for (int marks = 1; marks <= 60; ++marks) {
        const kestrov::TickScale scale = kestrov::calendarTicks(first, last, marks);
        const auto& ticks = scale.ticks;
        const int count = int(ticks.size());
        // Two ticks are required even when one mark is asked for. The upper limit is 6 for one or
        // two marks, then grows: 7 for three, 121 for sixty.
        QVERIFY2(count >= 2 && count <= std::max(6, 2 * marks + 1),
            qPrintable(QString("%1 for %2 marks: %3").arg(count).arg(marks).arg(labels(scale).join(' '))));
        // The later labels are shortened and lean on this one for their year.
        QVERIFY2(
            ticks[0].label.startsWith(kestrov::dateText(ticks[0].value).left(4)), qPrintable(ticks[0].label));
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            // The tolerance covers rounding: near the start time, neighbouring doubles are about
            // 1.2e-7 s apart.
            QVERIFY(ticks[k].value >= first - 1e-6 && ticks[k].value <= last + 1e-6);
            QVERIFY(k == 0 || ticks[k - 1].value < ticks[k].value);
            QVERIFY2(readsAs(ticks[k].label, ticks[k].value),
                qPrintable(QString("%1 at %2").arg(ticks[k].label, kestrov::dateText(ticks[k].value))));
        }
    }
}

void TestCalendarTicks::nothingToMark()
{
    QVERIFY(kestrov::calendarTicks(0, 1e6, 0).ticks.empty());
    QVERIFY(kestrov::calendarTicks(NAN, 1e6, 5).ticks.empty());
    QVERIFY(kestrov::calendarTicks(0, INFINITY, 5).ticks.empty());
    // The end lies before the start.
    QVERIFY(kestrov::calendarTicks(10, 0, 5).ticks.empty());
    QVERIFY(kestrov::calendarTicks(0, 1e15, 5).ticks.empty()); // beyond every calendar
    // The fourth argument caps the ticks, however many marks are asked for.
    QVERIFY(kestrov::calendarTicks(0, 3600, 100000, 50).ticks.size() <= 50);
}

void TestCalendarTicks::dateText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight: the date") << at(2016, 6, 29) << "2016-06-29";
    QTest::newRow("with minutes") << at(2016, 6, 29, 12, 5) << "2016-06-29 12:05";
    QTest::newRow("with seconds") << at(2016, 6, 29, 12, 5, 7) << "2016-06-29 12:05:07";
    QTest::newRow("before 1970") << at(1969, 7, 20, 20, 17) << "1969-07-20 20:17";
    // NAN is a float, and a row's values must have exactly the type of their column.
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
