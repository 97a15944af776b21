// A seeded chaos test of the real main window: random user actions (loads of good, bad and big
// files, Cancel during a load, the five choosers, the filter's column, typed bounds with junk
// among them, both sliders, drags, the wheel, keys, hover, Ctrl-rectangles, New and Reset Center,
// View and Save Visible Data, the export dialog, the check boxes and Marks, undo and redo, Home,
// a view saved and opened again), with checks after every step:
//  - the window's table is the one the file holds (the files are made here, so their values are
//    known without reading them), and no load leaves a half table;
//  - the listing holds exactly the rows that pass every filter, computed here from those values;
//  - a saved file equals the listing (with the labels line and row names of a labelled table),
//    and reads back as the same rows, labels, names and values;
//  - a rectangle's rows pass the filter;
//  - a cancelled load leaves table, choices and filter as they were;
//  - the filter's edits show the bounds in force;
//  - the choosers and the view line show the session's view; undo and redo give it back, and so
//    does a view saved and opened again.
// Built with the sanitizers (make chaos), a report of theirs ends the run as well.
//
//   kestrov_chaos --seconds S [--seed N]           runs seeds from N (default: from the clock)
//                                                  until S seconds are over; a failing sequence
//                                                  is shrunk and printed with its replay line
//   kestrov_chaos --seed N --steps K [--keep LIST] one sequence in this process (LIST: the
//                                                  indices of the steps to run, "3,17,18")
//
// Every step's kind and values come from its own generator, seeded by the run's seed and the
// step's index, so that a sequence with steps left out does the same at the steps it keeps.

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "dialogs/ExportWidget.h"
#include "dialogs/Viewer.h"
#include "io/DataFile.h"
#include "io/NumberText.h"
#include "io/ReadError.h"
#include "plot/DrawWidget.h"
#include "window/QtKelm.h"

namespace {

constexpr int kFailedCheck = 2;
// Steps in one sequence of a timed run.
constexpr int kStepsPerSequence = 120;
// A child that runs longer than this has hung: a sequence of 120 steps takes a few seconds, even
// under the sanitizers.
constexpr int kChildTimeoutMs = 4 * 60 * 1000;
// Shrinking a failing sequence stops after this long and prints the shortest one found so far.
constexpr qint64 kShrinkBudgetMs = 10 * 60 * 1000;
// Rows of the big file, whose load lasts long enough to be cancelled.
constexpr int kBigRows = 300000;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "chaos: check failed: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::_Exit(kFailedCheck);
}

#define CHAOS_CHECK(condition, what)                                                                         \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            fail(what);                                                                                      \
    } while (false)

// The same double, bit for bit (-0 is not 0), or both not a number.
bool sameValue(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// ---------------------------------------------------------------------------------------------
// The files a user loads: made here, so that the values of the good ones are known.

struct DataFile
{
    QString path;
    enum Kind
    {
        Good, // loads, with these values
        Bad, // does not load
        Unknown, // may load or not; either way the window stays whole
    } kind
        = Good;
    bool labelled = false;
    std::vector<std::vector<double>> columns; // of a good file
    std::vector<std::string> rowNames; // of a good labelled file
};

// The shortest text that gives the double back.
QString number(double v)
{
    return numberText(v);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

DataFile goodTable(const QString& path, std::mt19937_64& random, int rows, int columns)
{
    DataFile file;
    file.path = path;
    // A label line of one column holds no separator to find the others' by.
    file.labelled = columns >= 2 && random() % 2 == 0;
    file.columns.assign(std::size_t(columns), {});
    std::uniform_real_distribution<double> spread(-50.0, 50.0);
    for (int c = 0; c < columns; ++c) {
        const unsigned style = unsigned(random() % 9);
        const double constant = style == 4 ? -7.0 : 3.0;
        const int decimals = 1 + int(random() % 6);
        for (int r = 0; r < rows; ++r) {
            double v = spread(random); // seventeen digits: a column of doubles
            if (style == 1)
                v = double(int(v) / 10); // few distinct values, in runs
            else if (style == 3 || style == 4)
                v = constant;
            else if (style == 5)
                v = double(r % 5);
            else if (style == 6)
                v = 123456789.0 + double(random() % 3); // IDs that a float cannot tell apart
            else if (style == 7)
                v = std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals); // 4.3, -2.5612
            else if (style == 8)
                v = double(float(v)); // values that a float holds
            const unsigned odd = unsigned(random() % 60);
            if (odd == 0)
                v = std::numeric_limits<double>::quiet_NaN();
            else if (odd == 1 && style != 3 && style != 4)
                v = std::numeric_limits<double>::infinity() * (random() % 2 ? 1.0 : -1.0);
            file.columns[std::size_t(c)].push_back(v);
        }
    }
    const char separator = random() % 2 ? '\t' : ' ';
    QByteArray text;
    if (file.labelled) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += separator;
            text += "c" + QByteArray::number(c);
        }
        text += '\n';
    }
    for (int r = 0; r < rows; ++r) {
        if (file.labelled) {
            file.rowNames.push_back("r" + std::to_string(r));
            text += QByteArray::fromStdString(file.rowNames.back()) + separator;
        }
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += separator;
            text += number(file.columns[std::size_t(c)][std::size_t(r)]).toLatin1();
        }
        text += random() % 7 == 0 ? "\r\n" : "\n";
    }
    writeBytes(path, text);
    return file;
}

struct Files
{
    std::vector<DataFile> good;
    std::vector<DataFile> bad;
    DataFile big; // made when first loaded
};

Files makeFiles(const QString& dir, std::uint64_t seed)
{
    std::mt19937_64 random(seed ^ 0x5EEDF11E5ull);
    Files files;
    for (int k = 0; k < 6; ++k) {
        const int rows = 2 + int(random() % (k == 5 ? 3000 : 60));
        const int columns = 1 + int(random() % 5);
        files.good.push_back(goodTable(dir + QStringLiteral("/good%1.txt").arg(k), random, rows, columns));
    }

    DataFile empty;
    empty.path = dir + QStringLiteral("/empty.txt");
    empty.kind = DataFile::Bad;
    writeBytes(empty.path, QByteArray());
    files.bad.push_back(empty);

    DataFile varying;
    varying.path = dir + QStringLiteral("/varying.txt");
    varying.kind = DataFile::Bad;
    writeBytes(varying.path, "1\t2\t3\n4\t5\t6\n7\t8\n");
    files.bad.push_back(varying);

    DataFile truncated;
    truncated.path = dir + QStringLiteral("/truncated.txt.gz");
    truncated.kind = DataFile::Bad;
    // A gzip header and the start of a stored block, cut short.
    writeBytes(truncated.path, QByteArray::fromHex("1f8b0800000000000003010010") + QByteArray(8, '1'));
    files.bad.push_back(truncated);

    DataFile junk;
    junk.path = dir + QStringLiteral("/junk.dat");
    junk.kind = DataFile::Unknown;
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes += char(random() % 256);
    writeBytes(junk.path, bytes);
    files.bad.push_back(junk);

    DataFile atoms;
    atoms.path = dir + QStringLiteral("/atoms.pdb");
    atoms.kind = DataFile::Unknown;
    writeBytes(atoms.path,
        "ATOM      1  N   MET A   1      27.340  24.430   2.614  1.00  9.67           N\n"
        "ATOM      2  CA  MET A   1      26.266  25.413   2.842  1.00 10.38           C\n"
        "HETATM    3  O   HOH A   2      1.0     2.0      3.0\n");
    files.bad.push_back(atoms);
    return files;
}

// ---------------------------------------------------------------------------------------------
// The window under test, and what the checks know of it.

class Session : public QObject
{
public:
    Session(const QString& dir, std::uint64_t seed)
        : m_dir(dir)
        , m_seed(seed)
        , m_files(makeFiles(dir, seed))
    {
        m_window.resize(960, 640);
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            fail(QStringLiteral("the window does not show"));
        qApp->installEventFilter(this);
    }
    ~Session() override { qApp->removeEventFilter(this); }

    void step(int index, std::uint64_t seed);

private:
    // Answers every dialog that opens: message boxes with OK (their texts are kept), file
    // dialogs with the name a step has set, a load's progress with Cancel when a step asks so.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            m_messages.append(box->text());
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
            const QString answer = m_fileAnswer;
            QMetaObject::invokeMethod(
                dialog,
                [dialog, answer] {
                    if (answer.isEmpty()) {
                        dialog->reject();
                        return;
                    }
                    dialog->selectFile(answer);
                    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(answer);
                    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
                },
                Qt::QueuedConnection);
        } else if (auto* progress = qobject_cast<QProgressDialog*>(watched)) {
            if (m_cancelLoad) {
                m_cancelSent = true;
                QMetaObject::invokeMethod(
                    progress, [progress] { progress->cancel(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

    void load(const DataFile& file, bool cancel);
    void checkTable() const;
    void checkEdits() const;
    std::vector<int> passingRows(const std::vector<int>& among) const;
    std::vector<int> listedRows() const;
    QStringList listedLines() const; // as a saved file holds them
    void viewVisibleData();
    void saveVisibleData(int index);
    void rectangle(std::mt19937_64& random);
    void exportPicture(std::mt19937_64& random, int index);
    // Undoes a few steps and redoes them: the view comes back as it was.
    void undoAndRedo(std::mt19937_64& random);
    // Saves the view and opens it again: the same view, one more step of the history.
    void saveAndOpenView(int index);
    // The widgets show the session's view.
    void checkView() const;

    DrawWidget& plot() const { return *m_window.drawWidget(); }
    QPoint somewhere(std::mt19937_64& random) const
    {
        return QPoint(int(random() % unsigned(std::max(plot().width(), 1))),
            int(random() % unsigned(std::max(plot().height(), 1))));
    }

    const DataFile& bigFile()
    {
        if (m_files.big.path.isEmpty()) {
            std::mt19937_64 random(m_seed ^ 0xB16F11Eull);
            m_files.big = goodTable(m_dir + QStringLiteral("/big.txt"), random, kBigRows, 3);
        }
        return m_files.big;
    }

    QString m_dir;
    std::uint64_t m_seed;
    Files m_files;
    QtKelm m_window;
    const DataFile* m_loaded = nullptr; // the good file the window holds, if it holds one
    QStringList m_messages;
    QString m_fileAnswer;
    bool m_cancelLoad = false;
    bool m_cancelSent = false;
};

// What a user sees of a loaded table, to compare before and after a cancelled load.
struct State
{
    bool loaded = false;
    int rows = 0;
    int columns = 0;
    QList<int> choosers;
    std::vector<double> lower, upper;
    int visible = 0;

    static State of(const QtKelm& w)
    {
        State s;
        s.loaded = w.dataLoaded();
        s.rows = w.table().rowCount();
        s.columns = w.table().columnCount();
        for (const QComboBox* chooser :
            { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox, w.rComboBox })
            s.choosers.append(chooser->currentIndex());
        for (int c = 0; c < w.rangeFilter().columnCount(); ++c) {
            s.lower.push_back(w.rangeFilter().bounds(c).lower);
            s.upper.push_back(w.rangeFilter().bounds(c).upper);
        }
        s.visible = w.visibleCount();
        return s;
    }
    bool operator==(const State& o) const
    {
        return loaded == o.loaded && rows == o.rows && columns == o.columns && choosers == o.choosers
            && lower == o.lower && upper == o.upper && visible == o.visible;
    }
};

void Session::load(const DataFile& file, bool cancel)
{
    const State before = State::of(m_window);
    const DataFile* loadedBefore = m_loaded;
    m_messages.clear();
    m_cancelLoad = cancel;
    m_cancelSent = false;
    m_window.loadFile(file.path);
    m_cancelLoad = false;
    QApplication::processEvents();

    if (m_cancelSent) {
        // Cancel was pressed while the file was read. The read may still have been over before
        // Cancel arrived; otherwise the window is as it was.
        const bool completed = m_window.dataLoaded() && m_window.table().rowCount() == kBigRows
            && m_window.xComboBox->currentIndex() == 0 && m_messages.isEmpty();
        if (!completed || before.rows == kBigRows) {
            CHAOS_CHECK(State::of(m_window) == before || completed,
                QStringLiteral("a cancelled load changed the window"));
            if (State::of(m_window) == before) {
                m_loaded = loadedBefore;
                checkTable();
                return;
            }
        }
    }
    switch (file.kind) {
    case DataFile::Good:
        CHAOS_CHECK(m_window.dataLoaded(),
            QStringLiteral("%1 did not load: %2").arg(file.path, m_messages.join('|')));
        CHAOS_CHECK(m_messages.isEmpty(), QStringLiteral("%1 loaded with a warning").arg(file.path));
        m_loaded = &file;
        break;
    case DataFile::Bad:
        CHAOS_CHECK(!m_window.dataLoaded(), QStringLiteral("%1 loaded").arg(file.path));
        CHAOS_CHECK(
            m_messages.size() == 1, QStringLiteral("%1: %2 warnings").arg(file.path).arg(m_messages.size()));
        m_loaded = nullptr;
        break;
    case DataFile::Unknown:
        m_loaded = nullptr;
        break;
    }
    if (!m_window.dataLoaded()) {
        CHAOS_CHECK(m_window.table().empty() && m_window.xComboBox->count() == 1
                && m_window.rComboBox->count() == 0 && m_window.drawWidget()->symbols().empty(),
            QStringLiteral("a failed load left a table behind"));
    }
    checkTable();
}

void Session::checkTable() const
{
    const QtKelm& w = m_window;
    if (!w.dataLoaded())
        return;
    const Table& t = w.table();
    CHAOS_CHECK(t.columnCount() >= 1 && t.rowCount() >= 1, QStringLiteral("an empty table is loaded"));
    CHAOS_CHECK(w.xComboBox->count() == t.columnCount() + 1 && w.rComboBox->count() == t.columnCount(),
        QStringLiteral("the choosers do not list the columns"));
    CHAOS_CHECK(w.rangeFilter().columnCount() == t.columnCount(), QStringLiteral("the filter lacks columns"));
    CHAOS_CHECK(w.visibleCount() >= 0 && w.visibleCount() <= t.rowCount(), QStringLiteral("visible count"));
    for (int k = 1; k < w.visibleCount(); ++k)
        CHAOS_CHECK(w.visibleRows()[std::size_t(k - 1)] < w.visibleRows()[std::size_t(k)],
            QStringLiteral("the visible rows are not ascending"));
    if (!m_loaded)
        return;
    CHAOS_CHECK(t.columnCount() == int(m_loaded->columns.size())
            && t.rowCount() == int(m_loaded->columns.front().size()),
        QStringLiteral("the table of %1 has the wrong size").arg(m_loaded->path));
    for (int c = 0; c < t.columnCount(); ++c)
        for (int r = 0; r < t.rowCount(); ++r)
            CHAOS_CHECK(sameValue(t.value(c, r), m_loaded->columns[std::size_t(c)][std::size_t(r)]),
                QStringLiteral("value of row %1, column %2 of %3").arg(r).arg(c).arg(m_loaded->path));
    // The plot shows exactly the visible rows whose five values are numbers, positive ones on a
    // log scale.
    std::vector<int> drawn = w.drawWidget()->symbols().rows();
    std::vector<int> expected;
    for (int k = 0; k < w.visibleCount(); ++k) {
        const int r = w.visibleRows()[std::size_t(k)];
        bool finite = true;
        for (int d = 0; d < ColumnAssignment::kDimensions; ++d) {
            const int c = w.assignment().column(d);
            finite = finite
                && (c < 0
                    || (std::isfinite(t.value(c, r)) && (!w.assignment().isLog(d) || t.value(c, r) > 0.0)));
        }
        if (finite)
            expected.push_back(r);
    }
    CHAOS_CHECK(drawn == expected, QStringLiteral("the plot does not show the visible rows"));
}

// The filter's edits show the bounds in force for the column they belong to.
void Session::checkEdits() const
{
    const QtKelm& w = m_window;
    const int c = w.rComboBox->currentIndex();
    if (!w.dataLoaded() || c < 0 || c >= w.rangeFilter().columnCount() || w.minEdit->hasFocus()
        || w.maxEdit->hasFocus())
        return;
    // The edits read as the column reads a value: a number, or a category's name or a date.
    // ("nan" for the bound of a column without numbers).
    const auto read = [&](const QString& text, double& value) {
        bool ok = w.table().valueOfText(c, text, value);
        if (!ok)
            value = text.toDouble(&ok);
        return ok;
    };
    double low = 0.0, high = 0.0;
    bool ok = read(w.minEdit->text(), low);
    CHAOS_CHECK(ok && sameValue(low, w.rangeFilter().bounds(c).lower),
        QStringLiteral("From shows %1, the lower bound in force is %2")
            .arg(w.minEdit->text(), number(w.rangeFilter().bounds(c).lower)));
    ok = read(w.maxEdit->text(), high);
    CHAOS_CHECK(ok && sameValue(high, w.rangeFilter().bounds(c).upper),
        QStringLiteral("To shows %1, the upper bound in force is %2")
            .arg(w.maxEdit->text(), number(w.rangeFilter().bounds(c).upper)));
}

// The rows among `among` that lie in every column's range, by the values the file holds: a
// bound at or beyond the column's extreme leaves its side open, a value that is not a number
// passes, and any other value is compared with the bounds as it is.
std::vector<int> Session::passingRows(const std::vector<int>& among) const
{
    const QtKelm& w = m_window;
    const Table& t = w.table();
    std::vector<int> rows;
    for (const int r : among) {
        bool passes = true;
        for (int c = 0; c < t.columnCount() && passes; ++c) {
            const double v = m_loaded ? m_loaded->columns[std::size_t(c)][std::size_t(r)] : t.value(c, r);
            if (std::isnan(v))
                continue;
            const ColumnStats& s = t.stats(c);
            const RangeFilter::Bounds& b = w.rangeFilter().bounds(c);
            if (b.lower > s.max || b.upper < s.min) {
                passes = false;
                break;
            }
            const bool lowOpen = b.lower <= s.min;
            const bool highOpen = b.upper >= s.max;
            passes = (lowOpen || v >= b.lower) && (highOpen || v <= b.upper);
        }
        if (passes)
            rows.push_back(r);
    }
    return rows;
}

QAbstractItemModel* listingModel(const QtKelm& w)
{
    auto* view = w.dataViewer()->findChild<QAbstractItemView*>(QStringLiteral("table"));
    if (!view)
        fail(QStringLiteral("the visible-data window has no grid named table"));
    return view->model();
}

// The listed rows by their names, mapped back to the table's rows.
std::vector<int> Session::listedRows() const
{
    const QAbstractItemModel* model = listingModel(m_window);
    // The big file lists hundreds of thousands of rows: names are looked up, not searched for.
    std::unordered_map<std::string, int> rowOfName;
    if (m_loaded && m_loaded->labelled) {
        rowOfName.reserve(m_loaded->rowNames.size());
        for (std::size_t r = 0; r < m_loaded->rowNames.size(); ++r)
            rowOfName.emplace(m_loaded->rowNames[r], int(r));
    }
    std::vector<int> rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        const QString name = model->headerData(i, Qt::Vertical).toString();
        int r = -1;
        if (m_loaded && m_loaded->labelled) {
            const auto it = rowOfName.find(name.toStdString());
            r = it == rowOfName.end() ? -1 : it->second;
        } else {
            r = name.toInt() - 1;
        }
        rows.push_back(r);
    }
    return rows;
}

// A cell as a saved line holds it: in double quotes, its quotes doubled, when it has a tab, a
// line break or a quote in it, or white space at an end (which reading would trim).
static QString savedCell(const QString& cell)
{
    const auto space = [](QChar ch) {
        const char16_t c = ch.unicode();
        return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
    };
    const bool quoted = cell.isEmpty() || cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n'))
        || cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('"')) || space(cell.front())
        || space(cell.back());
    if (!quoted)
        return cell;
    QString doubled = cell;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// The listing as a saved file holds it: a labelled table's labels line and row names first.
QStringList Session::listedLines() const
{
    const QAbstractItemModel* model = listingModel(m_window);
    // A file of no rows is empty.
    const bool labelled = m_window.table().labelled() && model->rowCount() > 0;
    QStringList lines;
    if (labelled) {
        QStringList labels;
        for (int c = 0; c < m_window.table().columnCount(); ++c)
            labels.append(savedCell(m_window.table().labelText(c)));
        lines.append(labels.join(QLatin1Char('\t')));
    }
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList cells;
        if (labelled)
            cells.append(savedCell(model->headerData(i, Qt::Vertical).toString()));
        for (int j = 0; j < model->columnCount(); ++j)
            cells.append(savedCell(model->data(model->index(i, j)).toString()));
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines;
}

void Session::viewVisibleData()
{
    QTest::mouseClick(m_window.viewButton, Qt::LeftButton);
    if (!m_window.dataLoaded() || !m_loaded)
        return;
    std::vector<int> all(std::size_t(m_window.table().rowCount()));
    for (std::size_t r = 0; r < all.size(); ++r)
        all[r] = int(r);
    CHAOS_CHECK(listedRows() == passingRows(all), QStringLiteral("the listing is not the rows that pass"));
}

void Session::saveVisibleData(int index)
{
    const QString path = m_dir + QStringLiteral("/saved%1.tsv").arg(index);
    m_fileAnswer = path;
    QTest::mouseClick(m_window.saveButton, Qt::LeftButton);
    m_fileAnswer.clear();
    if (!m_window.dataLoaded())
        return;
    QFile saved(path);
    CHAOS_CHECK(saved.open(QIODevice::ReadOnly), QStringLiteral("Save Visible Data wrote no file"));
    // Texts go back to the file as the bytes they were read from (UTF-8 here).
    QString text = QString::fromUtf8(saved.readAll());
    // The listing of the same rows, as the visible-data window shows them.
    QTest::mouseClick(m_window.viewButton, Qt::LeftButton);
    QStringList lines = listedLines();
    const QString expected = lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    CHAOS_CHECK(text == expected, QStringLiteral("the saved file is not the listing"));

    // The file reads back as the same rows: values bit for bit, labels and row names.
    const Table& t = m_window.table();
    const std::vector<int> rows(
        m_window.visibleRows().begin(), m_window.visibleRows().begin() + m_window.visibleCount());
    const TableReadResult again = readDataFile(path);
    if (rows.size() < 2) {
        CHAOS_CHECK(!again.ok(), QStringLiteral("a saved file of fewer than two rows loads"));
        return;
    }
    CHAOS_CHECK(
        again.ok(), QStringLiteral("the saved file does not load: %1").arg(readError(again).explanation()));
    CHAOS_CHECK(again.colCount == t.columnCount() && again.rowCount == int(rows.size()),
        QStringLiteral("the saved file has another shape"));
    CHAOS_CHECK(
        !t.labelled() || again.colNames == t.labels(), QStringLiteral("the saved file lost its labels"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CHAOS_CHECK(!t.labelled() || again.rowName(i) == t.rowName(rows[i]),
            QStringLiteral("the saved file lost the name of row %1").arg(rows[i]));
        for (int c = 0; c < t.columnCount(); ++c)
            CHAOS_CHECK(sameValue(again.data[std::size_t(c)][i], t.value(c, rows[i])),
                QStringLiteral("the saved file changed row %1, column %2").arg(rows[i]).arg(c));
    }
}

void Session::rectangle(std::mt19937_64& random)
{
    DrawWidget& p = plot();
    const QPoint from = somewhere(random);
    const QPoint to = somewhere(random);
    std::vector<int> before = listedRows();
    const int listedBefore = listingModel(m_window)->rowCount();
    QTest::keyPress(&p, Qt::Key_Control);
    QTest::mousePress(&p, Qt::LeftButton, Qt::ControlModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(p.mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
        Qt::ControlModifier);
    QCoreApplication::sendEvent(&p, &move);
    QTest::mouseRelease(&p, Qt::LeftButton, Qt::ControlModifier, to);
    QTest::keyRelease(&p, Qt::Key_Control);
    if (!m_window.dataLoaded() || !m_loaded)
        return;
    const std::vector<int> listed = listedRows();
    if (listed == before && listingModel(m_window)->rowCount() == listedBefore)
        return; // nothing inside: the listing stays
    CHAOS_CHECK(
        std::is_sorted(listed.begin(), listed.end()), QStringLiteral("a rectangle lists rows out of order"));
    CHAOS_CHECK(passingRows(listed) == listed, QStringLiteral("a rectangle lists a row that does not pass"));
}

void Session::exportPicture(std::mt19937_64& random, int index)
{
    QTest::mouseClick(m_window.exportButton, Qt::LeftButton);
    ExportWidget* dialog = m_window.exportWidget();
    if (!dialog || !dialog->isVisible())
        fail(QStringLiteral("Export Diagram shows no dialog"));
    // Vector files of a large scene take long under the sanitizers: those get a PNG.
    const bool small = m_window.visibleCount() <= 5000;
    const int format = small ? int(random() % unsigned(dialog->fComboBox->count())) : 0;
    dialog->fComboBox->setCurrentIndex(format);
    emit dialog->fComboBox->activated(format);
    dialog->wSpinBox->setValue(16 + int(random() % 600));
    const QString path
        = m_dir + QStringLiteral("/picture%1.%2").arg(index).arg(dialog->fComboBox->currentText());
    dialog->fileLabel->setText(path);
    emit dialog->fileLabel->editingFinished();
    m_messages.clear();
    QTest::mouseClick(dialog->okPushButton, Qt::LeftButton);
    QApplication::processEvents();
    CHAOS_CHECK(m_messages.isEmpty() && QFile(path).size() > 0,
        QStringLiteral("the picture %1 was not written").arg(path));
    if (dialog->isVisible())
        QTest::mouseClick(dialog->cancelPushButton, Qt::LeftButton);
}

QString junkOrNumber(std::mt19937_64& random, const QtKelm& w, int c)
{
    static const char* const junk[]
        = { "", "abc", "nan", "-1e400", "1e400", "inf", "-inf", " 3 ", "1e-400", "0x10", "123456789", "4.3" };
    const unsigned pick = unsigned(random() % 10);
    if (pick < 2)
        return QString::fromLatin1(junk[random() % std::size(junk)]);
    if (!w.dataLoaded() || c < 0 || c >= w.table().columnCount())
        return QString::number(int(random() % 100) - 50);
    const Table& t = w.table();
    if (pick < 6) // a value of the column itself
        return number(t.value(c, int(random() % unsigned(t.rowCount()))));
    const ColumnStats& s = t.stats(c);
    std::uniform_real_distribution<double> around(
        s.min - 0.2 * std::fabs(s.max - s.min), s.max + 0.2 * std::fabs(s.max - s.min));
    return QString::number(around(random), 'g', 1 + int(random() % 9));
}

void choose(QComboBox* chooser, std::mt19937_64& random)
{
    if (chooser->count() == 0)
        return;
    const int index = int(random() % unsigned(chooser->count()));
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
}

void Session::step(int index, std::uint64_t seed)
{
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + std::uint64_t(index) * 0xBF58476D1CE4E5B9ull + 1);
    QtKelm& w = m_window;
    DrawWidget& p = plot();
    const unsigned kind = unsigned(random() % 110);
    if (kind < 8) {
        load(m_files.good[random() % m_files.good.size()], false);
    } else if (kind < 10) {
        load(bigFile(), random() % 2 == 0);
    } else if (kind < 14) {
        load(m_files.bad[random() % m_files.bad.size()], false);
    } else if (kind < 28) {
        QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
        choose(choosers[random() % 5], random);
    } else if (kind < 33) {
        choose(w.rComboBox, random);
    } else if (kind < 43) {
        QLineEdit* edit = random() % 2 ? w.minEdit : w.maxEdit;
        edit->setText(junkOrNumber(random, w, w.rComboBox->currentIndex()));
        emit edit->editingFinished();
    } else if (kind < 50) {
        QSlider* slider = random() % 2 ? w.minSlider : w.maxSlider;
        slider->setValue(int(random() % 2001) - 1000);
    } else if (kind < 55) {
        const Qt::MouseButton button = random() % 3 ? Qt::LeftButton : Qt::RightButton;
        QPoint at = somewhere(random);
        QTest::mousePress(&p, button, {}, at);
        for (int k = 0; k < 3; ++k) {
            at += QPoint(int(random() % 41) - 20, int(random() % 41) - 20);
            QMouseEvent move(
                QEvent::MouseMove, QPointF(at), QPointF(p.mapToGlobal(at)), Qt::NoButton, button, {});
            QCoreApplication::sendEvent(&p, &move);
        }
        QTest::mouseRelease(&p, button, {}, at);
    } else if (kind < 57) {
        const QPoint at = somewhere(random);
        QWheelEvent wheel(QPointF(at), QPointF(p.mapToGlobal(at)), QPoint(),
            QPoint(0, random() % 2 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&p, &wheel);
    } else if (kind < 61) {
        const Qt::Key keys[] = { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };
        QTest::keyClick(&p, keys[random() % 4]);
    } else if (kind < 67) {
        const QPoint at = somewhere(random);
        QMouseEvent move(
            QEvent::MouseMove, QPointF(at), QPointF(p.mapToGlobal(at)), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(&p, &move);
        if (random() % 3 == 0)
            QTest::qWait(DrawWidget::kHoverDelayMs + 50);
    } else if (kind < 72) {
        rectangle(random);
    } else if (kind < 75) {
        QTest::mouseClick(random() % 2 ? w.newPushButton : w.resetPushButton, Qt::LeftButton);
    } else if (kind < 79) {
        viewVisibleData();
    } else if (kind < 82) {
        saveVisibleData(index);
    } else if (kind < 84) {
        exportPicture(random, index);
    } else if (kind < 92) {
        QCheckBox* boxes[] = { w.forceCheckBox, w.hideCheckBox, w.ratioCheckBox, w.uprightCheckBox,
            w.xLogCheckBox, w.yLogCheckBox, w.zLogCheckBox, w.cLogCheckBox, w.sLogCheckBox };
        QTest::mouseClick(boxes[random() % std::size(boxes)], Qt::LeftButton);
    } else if (kind < 95) {
        QSpinBox* marks[] = { w.xScaleSpinBox, w.yScaleSpinBox, w.zScaleSpinBox };
        marks[random() % 3]->setValue(int(random() % 101));
    } else if (kind < 97) {
        choose(random() % 2 ? w.lightComboBox : w.mapComboBox, random);
    } else if (kind < 101) {
        undoAndRedo(random);
    } else if (kind < 103) {
        if (random() % 2)
            QTest::mouseClick(w.homeButton, Qt::LeftButton);
        else
            QTest::keyClick(&w, Qt::Key_Home);
    } else if (kind < 107) {
        saveAndOpenView(index);
    } else {
        // An area selection begun with a double-click.
        const QPoint at = somewhere(random);
        QTest::mouseDClick(&p, Qt::LeftButton, {}, at);
        const QPoint to = somewhere(random);
        QMouseEvent move(
            QEvent::MouseMove, QPointF(to), QPointF(p.mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&p, &move);
        QTest::mouseRelease(&p, Qt::LeftButton, {}, to);
    }
    QApplication::processEvents();
    checkTable();
    checkEdits();
    checkView();
}

void Session::undoAndRedo(std::mt19937_64& random)
{
    QtKelm& w = m_window;
    const PlotView before = w.session().view();
    // The keys are the main window's: another window (the listing) may be the active one.
    w.activateWindow();
    QApplication::processEvents();
    int undone = 0;
    for (const int wanted = int(random() % 4) + 1; undone < wanted && w.undoButton->isEnabled(); ++undone) {
        if (random() % 2)
            QTest::mouseClick(w.undoButton, Qt::LeftButton);
        else
            QTest::keySequence(&w, QKeySequence::Undo);
        checkTable();
        checkView();
    }
    for (int k = 0; k < undone; ++k) {
        CHAOS_CHECK(w.redoButton->isEnabled(), QStringLiteral("nothing to redo after an undo"));
        if (random() % 2)
            QTest::mouseClick(w.redoButton, Qt::LeftButton);
        else
            QTest::keySequence(&w, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    }
    CHAOS_CHECK(w.session().view() == before, QStringLiteral("undo and redo do not give the view back"));
}

void Session::saveAndOpenView(int index)
{
    QtKelm& w = m_window;
    const QString file = m_dir + QStringLiteral("/view%1.json").arg(index);
    CHAOS_CHECK(w.saveViewFile(file), QStringLiteral("the view could not be saved"));
    const PlotView saved = w.session().view();
    const bool loaded = w.dataLoaded();
    const QStringList before = m_messages;
    w.openViewFile(file);
    QApplication::processEvents();
    // The same table, unchanged: the very view, without a word.
    if (loaded)
        CHAOS_CHECK(w.dataLoaded() && w.session().view() == saved && m_messages == before,
            QStringLiteral("a view saved and opened again is not the same"));
}

void Session::checkView() const
{
    const QtKelm& w = m_window;
    if (!w.dataLoaded())
        return;
    const PlotView& view = w.session().view();
    const QComboBox* choosers[] = { w.xComboBox, w.yComboBox, w.zComboBox, w.cComboBox, w.sComboBox };
    for (int d = 0; d < PlotView::kDimensions; ++d)
        CHAOS_CHECK(choosers[d]->currentIndex() == view.columns[std::size_t(d)].number + 1,
            QStringLiteral("a chooser does not show the view's column"));
    for (int d = 0; d < PlotView::kDimensions; ++d)
        CHAOS_CHECK(w.assignment().column(d) == view.columns[std::size_t(d)].number,
            QStringLiteral("the assignment is not the view's"));
    CHAOS_CHECK(w.viewLineEdit->text() == w.viewLine(), QStringLiteral("the view line is behind"));
}

// ---------------------------------------------------------------------------------------------
// Running sequences, in this process or in child processes.

int runSequence(std::uint64_t seed, const std::vector<int>& steps)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    Session session(dir.path(), seed);
    for (const int index : steps)
        session.step(index, seed);
    return 0;
}

QString stepList(const std::vector<int>& steps)
{
    QStringList list;
    for (const int s : steps)
        list.append(QString::number(s));
    return list.join(QLatin1Char(','));
}

// Runs the steps in a child process: true when it ends well.
bool childPasses(const QString& program, std::uint64_t seed, const std::vector<int>& steps, QString* report)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program,
        { QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--keep"), stepList(steps) });
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        if (report)
            *report = QStringLiteral("the sequence did not end within %1 s").arg(kChildTimeoutMs / 1000);
        return false;
    }
    const bool passes = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!passes && report)
        *report = QString::fromLocal8Bit(child.readAllStandardError());
    return passes;
}

// Delta debugging: leaves out chunks of steps as long as the sequence still fails.
std::vector<int> shrink(const QString& program, std::uint64_t seed, std::vector<int> steps)
{
    QElapsedTimer clock;
    clock.start();
    std::size_t chunks = 2;
    while (steps.size() >= 2) {
        if (clock.elapsed() > kShrinkBudgetMs) {
            std::printf("  shrinking stopped after %lld s\n", static_cast<long long>(kShrinkBudgetMs / 1000));
            break;
        }
        const std::size_t size = (steps.size() + chunks - 1) / chunks;
        bool removed = false;
        for (std::size_t start = 0; start < steps.size(); start += size) {
            std::vector<int> rest(steps.begin(), steps.begin() + std::ptrdiff_t(start));
            rest.insert(rest.end(), steps.begin() + std::ptrdiff_t(std::min(start + size, steps.size())),
                steps.end());
            if (!rest.empty() && !childPasses(program, seed, rest, nullptr)) {
                steps = rest;
                chunks = std::max<std::size_t>(chunks - 1, 2);
                removed = true;
                std::printf("  shrunk to %zu steps\n", steps.size());
                std::fflush(stdout);
                break;
            }
        }
        if (!removed) {
            if (chunks >= steps.size())
                break;
            chunks = std::min(chunks * 2, steps.size());
        }
    }
    return steps;
}

int runTimed(const QString& program, double seconds, std::uint64_t seed)
{
    QElapsedTimer clock;
    clock.start();
    int sequences = 0;
    while (clock.elapsed() < qint64(seconds * 1000.0)) {
        std::vector<int> steps(kStepsPerSequence);
        for (int i = 0; i < kStepsPerSequence; ++i)
            steps[std::size_t(i)] = i;
        std::printf("chaos: seed %llu, %d steps\n", static_cast<unsigned long long>(seed), kStepsPerSequence);
        std::fflush(stdout);
        QString report;
        if (!childPasses(program, seed, steps, &report)) {
            std::printf("chaos: seed %llu fails:\n%s\nchaos: shrinking...\n",
                static_cast<unsigned long long>(seed), qPrintable(report));
            std::fflush(stdout);
            const std::vector<int> small = shrink(program, seed, steps);
            childPasses(program, seed, small, &report);
            std::printf("chaos: %zu steps fail:\n%s\nchaos: replay with: %s --seed %llu --keep %s\n",
                small.size(), qPrintable(report), qPrintable(program), static_cast<unsigned long long>(seed),
                qPrintable(stepList(small)));
            return 1;
        }
        ++sequences;
        ++seed;
    }
    std::printf("chaos: %d sequences of %d steps passed in %.0f s\n", sequences, kStepsPerSequence,
        double(clock.elapsed()) / 1000.0);
    return 0;
}

} // namespace

// Qt's remarks on the offscreen platform would bury the run's own lines; its errors still pass.
static QtMessageHandler g_qtHandler = nullptr;
static void keepQtErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        g_qtHandler(type, context, text);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtHandler = qInstallMessageHandler(keepQtErrorsOnly);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto value = [&](const char* option) -> std::optional<QString> {
        const qsizetype at = args.indexOf(QLatin1String(option));
        if (at < 0 || at + 1 >= args.size())
            return std::nullopt;
        return args[at + 1];
    };
    const std::optional<QString> seedText = value("--seed");
    std::uint64_t seed
        = seedText ? seedText->toULongLong() : std::uint64_t(QDateTime::currentMSecsSinceEpoch());

    if (const std::optional<QString> keep = value("--keep")) {
        std::vector<int> steps;
        for (const QString& s : keep->split(QLatin1Char(','), Qt::SkipEmptyParts))
            steps.push_back(s.toInt());
        return runSequence(seed, steps);
    }
    if (const std::optional<QString> count = value("--steps")) {
        std::vector<int> steps(std::size_t(std::max(count->toInt(), 0)));
        for (std::size_t i = 0; i < steps.size(); ++i)
            steps[i] = int(i);
        return runSequence(seed, steps);
    }
    const double seconds = value("--seconds") ? value("--seconds")->toDouble() : 60.0;
    std::printf("chaos: first seed %llu\n", static_cast<unsigned long long>(seed));
    return runTimed(app.applicationFilePath(), seconds, seed);
}
