// Tick labels as the real executable exports them (an SVG picture, whose texts stay text): the
// ranges whose axes once carried no number show round numbers on every axis, and every category
// of a text axis is named.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "tests/common/TestHelpers.h"

namespace {

const QString kProgram = QStringLiteral(KESTROV_EXECUTABLE);
// A debug build under the sanitizers starts slowly.
constexpr int kProcessTimeoutMs = 120000;

struct Range
{
    const char* name;
    double low, high;
};

// The everyday ranges that got no number at all from the tick rule of old, and two that got
// lopsided ones (0..100: 10, 40, 70; -5..5 without 0).
const Range kRanges[] = {
    { "kelvin", 290, 300 },
    { "hPa", 1012, 1019 },
    { "year", 1990, 2020 },
    { "fraction", 0.51, 0.59 },
    { "pH", 6.2, 6.9 },
    { "percent", 0, 100 },
    { "offset", -5, 5 },
};
constexpr int kRangeCount = int(std::size(kRanges));

// Seven columns, one per range, each from its low end to its high end over nine rows.
QByteArray rangesTable()
{
    QByteArray text;
    for (const Range& r : kRanges)
        text += QByteArray(r.name) + (&r == &kRanges[kRangeCount - 1] ? "\n" : "\t");
    for (int row = 0; row <= 8; ++row) {
        for (int c = 0; c < kRangeCount; ++c) {
            // The rows in a different order in each column, so that the symbols do not lie on a line.
            const int k = (row * (c + 2)) % 9;
            const double v = kRanges[c].low + (kRanges[c].high - kRanges[c].low) * k / 8.0;
            text += QByteArray::number(v, 'g', 10) + (c == kRangeCount - 1 ? "\n" : "\t");
        }
    }
    return text;
}

// The texts of an SVG picture.
QStringList svgTexts(const QString& fileName)
{
    QStringList texts;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    }
    return xml.hasError() ? QStringList() : texts;
}

// Runs `kestrov --export out arguments...`; true when it succeeded.
bool exportPicture(const QString& out, const QStringList& arguments, QString& error)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QLatin1String(name));
    process.setProcessEnvironment(env);
    process.start(kProgram, QStringList { "--export", out } + arguments);
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        error = QStringLiteral("did not finish");
        return false;
    }
    error = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 1, 2 or 5 times a power of ten.
bool round125(double step)
{
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double lead = step / power;
    return std::fabs(lead - 1.0) < 1e-6 || std::fabs(lead - 2.0) < 1e-6 || std::fabs(lead - 5.0) < 1e-6;
}

} // namespace

class TestTickLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRangeShowsRoundNumbers_data();
    void everyRangeShowsRoundNumbers();
    void everyCategoryIsNamed_data();
    void everyCategoryIsNamed();

private:
    QTemporaryDir m_dir;
    QString m_ranges;
};

void TestTickLabels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_ranges = m_dir.filePath("ranges.tsv");
    QVERIFY(testhelpers::writeFile(m_ranges, rangesTable()));
}

// Each range on each axis, with two others on the other axes whose values do not meet its own,
// so that a label tells by its value which axis it belongs to.
void TestTickLabels::everyRangeShowsRoundNumbers_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("axis");
    for (int r = 0; r < kRangeCount; ++r)
        for (int axis = 0; axis < 3; ++axis)
            QTest::addRow("%s on %c", kRanges[r].name, "XYZ"[axis]) << r << axis;
}

void TestTickLabels::everyRangeShowsRoundNumbers()
{
    QFETCH(int, range);
    QFETCH(int, axis);
    const Range& r = kRanges[range];
    std::vector<int> others;
    for (int c = 0; c < kRangeCount; ++c)
        if (kRanges[c].high < r.low || kRanges[c].low > r.high)
            others.push_back(c);
    QVERIFY(others.size() >= 2);
    QStringList arguments;
    for (int a = 0, next = 0; a < 3; ++a) {
        const int column = a == axis ? range : others[std::size_t(next++)];
        arguments << QStringLiteral("--%1").arg(QChar("xyz"[a])) << QString::fromLatin1(kRanges[column].name);
    }
    const QString out = m_dir.filePath(QStringLiteral("ranges_%1_%2.svg").arg(range).arg(axis));
    QString error;
    QVERIFY2(exportPicture(out, arguments << m_ranges, error), qPrintable(error));

    // The numbers within the range are this axis's labels: at least two, round, and evenly apart
    // (a label that gave way to another axis's leaves a gap of a whole number of steps).
    std::vector<double> values;
    QStringList labels;
    for (const QString& text : svgTexts(out)) {
        bool number = false;
        const double v = text.toDouble(&number);
        if (number && v >= r.low && v <= r.high) {
            values.push_back(v);
            labels.append(text);
        }
    }
    QVERIFY2(values.size() >= 2, qPrintable(labels.join(' ')));
    std::sort(values.begin(), values.end());
    QVERIFY2(std::adjacent_find(values.begin(), values.end()) == values.end(), qPrintable(labels.join(' ')));
    double step = HUGE_VAL;
    for (std::size_t k = 1; k < values.size(); ++k)
        step = std::min(step, values[k] - values[k - 1]);
    QVERIFY2(round125(step), qPrintable(labels.join(' ')));
    for (const double v : values) {
        const double multiple = v / step;
        QVERIFY2(std::fabs(multiple - std::round(multiple)) < 1e-6, qPrintable(labels.join(' ')));
    }
}

void TestTickLabels::everyCategoryIsNamed_data()
{
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QStringList>("names");
    const QStringList species { "setosa", "versicolor", "virginica" };
    const QStringList days { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    for (const char* axis : { "x", "y", "z" }) {
        QTest::addRow("species on %s", axis) << axis << species;
        QTest::addRow("days on %s", axis) << axis << days;
    }
}

// A text column on one axis and numbers on the others (whose middle marks meet the middle
// category where the axes cross): every category carries its name.
void TestTickLabels::everyCategoryIsNamed()
{
    QFETCH(QString, axis);
    QFETCH(QStringList, names);
    QByteArray table = "length\twidth\tdepth\tclass\n";
    for (int row = 0; row < 4 * names.size(); ++row) {
        const int k = row % int(names.size());
        table += QByteArray::number(4.3 + 0.1 * ((row * 7) % 37)) + "\t" + QByteArray::number(1.0 + 0.2 * k)
            + "\t" + QByteArray::number(-5 + (row * 3) % 11) + "\t" + names[k].toLatin1() + "\n";
    }
    const QString file = m_dir.filePath(QStringLiteral("classes_%1.tsv").arg(names.size()));
    QVERIFY(testhelpers::writeFile(file, table));
    QStringList arguments;
    const QStringList numbers { "length", "width", "depth" };
    int next = 0;
    for (const QString& a : { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") })
        arguments << "--" + a << (a == axis ? QStringLiteral("class") : numbers[next++]);
    const QString out = m_dir.filePath(QStringLiteral("classes_%1_%2.svg").arg(names.size()).arg(axis));
    QString error;
    QVERIFY2(exportPicture(out, arguments << file, error), qPrintable(error));
    const QStringList texts = svgTexts(out);
    for (const QString& name : names)
        QVERIFY2(texts.contains(name), qPrintable(name + ": " + texts.join(' ')));
}

QTEST_MAIN(TestTickLabels)
#include "tst_ticklabels.moc"
