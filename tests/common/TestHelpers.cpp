/*
 * Lets tests answer dialogs, compare tables, aim the mouse at plotted symbols and run the program
 * without a display. A dialog helper is called before the code that opens the dialog: it arms a
 * timer in onNextModal(), which answers from the event loop while the opening call is still
 * blocked. The table helpers turn tables and read results into plain vectors or into a text naming
 * the first difference. The plot helpers go from a row to its symbol, then to a pixel, then to a
 * mouse event.
 */
#include "tests/common/TestHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <libdeflate.h>
#include <memory>

#include "io/TableReadResult.h"
#include "io/Trace.h"
#include "plot/DrawWidget.h"
#include "window/QtKelm.h"

namespace testhelpers {

// Looks for a modal widget every 10 ms and hands the first one to the handler, which runs at most
// once. If none comes in time the watcher ends silently, so a caller that needs the dialog must
// check for its effects.
void onNextModal(std::function<void(QWidget*)> handler, int timeoutMs)
{
    // Owned by the application, so that a watcher whose dialog never came goes with it.
    auto* timer = new QTimer(QCoreApplication::instance());
    // Shared, because the count must outlive this call and change inside a lambda whose captures
    // are const.
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, handler, timeoutMs]() {
        QWidget* modal = QApplication::activeModalWidget();
        // A load's progress dialog asks for no answer: the dialog meant comes after it, and
        // the time of the load does not count.
        if (qobject_cast<QProgressDialog*>(modal))
            return;
        *waited += 10;
        // With a timeout of 25 the count goes 10, 20, 30 and the watcher gives up on the third
        // tick, still serving a dialog that is open on that tick.
        if (modal || *waited > timeoutMs) {
            // Stopped before the handler runs: an event loop entered by the handler would
            // otherwise fire the timer again on the same dialog. Deletion is deferred because this
            // code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            if (modal)
                handler(modal);
        }
    });
    timer->start();
}

void acceptNextFileDialog(const QString& fileName)
{
    acceptNextFileDialog(fileName, [] {});
}

// The callback runs while the dialog is still open and before the name is chosen; it is skipped
// when the modal widget is no file dialog, which is merely closed.
void acceptNextFileDialog(const QString& fileName, std::function<void()> beforeAccept)
{
    onNextModal([fileName, beforeAccept](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        beforeAccept();
        dialog->selectFile(fileName);
        // selectFile() leaves the name field alone while that field has the focus.
        // A save dialog then answers with its directory instead of an empty list.
        if (dialog->selectedFiles().value(0) != QFileInfo(fileName).absoluteFilePath()) {
            if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(fileName);
        }
        // accept() of a file dialog may refuse a vanished file; done() returns it as it is.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
}

void cancelNextFileDialog()
{
    onNextModal([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
}

void recordNextMessageBox(MessageBoxRecord* record)
{
    // The flag is captured apart from the record, so that it can be checked without touching a
    // record that may be gone.
    onNextModal([record, alive = record->alive](QWidget* modal) {
        if (!*alive)
            return; // its test is over: the dialog is another test's
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        record->seen = true;
        record->title = box->windowTitle();
        record->text = box->text();
        box->accept();
    });
}

void acceptFileDialogThenRecordMessage(const QString& fileName, MessageBoxRecord* record)
{
    acceptNextFileDialog(fileName, [record, alive = record->alive]() {
        // The warning, if any, opens after this dialog has closed.
        QTimer::singleShot(0, [record, alive]() {
            // recordNextMessageBox() reads the record as soon as it is called, so the flag is
            // checked here too, not only when the box appears.
            if (*alive)
                recordNextMessageBox(record);
        });
    });
}

// Needed before the file dialog helpers: they look for a QFileDialog among the application's own
// widgets and type into its name field, which a native dialog does not offer.
void useWidgetFileDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
}

QString dataFile(const char* name)
{
    return QStringLiteral(KESTROV_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Entry 0 comes before the columns, so column 2 is entry 3 and -1 picks entry 0. setCurrentIndex()
// does not emit activated(), which stands for a user's choice, so it is emitted by hand. A missing
// chooser records a failure and leaves only this function, not the calling test.
void choose(QtKelm& w, const char* chooserName, int column)
{
    auto* chooser = w.findChild<QComboBox*>(chooserName);
    QVERIFY2(chooser, chooserName);
    chooser->setCurrentIndex(column + 1);
    emit chooser->activated(column + 1);
}

std::vector<double> valuesOf(const NumberColumn& column)
{
    std::vector<double> values;
    for (std::size_t r = 0; r < column.size(); ++r)
        values.push_back(column[r]);
    return values;
}

std::vector<std::vector<double>> columnsOf(const Table& table)
{
    std::vector<std::vector<double>> columns;
    for (int c = 0; c < table.columnCount(); ++c)
        columns.push_back(valuesOf(table.values(c)));
    return columns;
}

bool sameColumns(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b)
{
    // Compares bits, so 0.0 and -0.0 differ, while any two NaNs count as the same.
    const auto same = [](double x, double y) {
        return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y));
    };
    if (a.size() != b.size())
        return false;
    for (std::size_t c = 0; c < a.size(); ++c) {
        // The sizes go first: std::equal() with three iterators would read past the end of a
        // shorter second column.
        if (a[c].size() != b[c].size() || !std::equal(a[c].begin(), a[c].end(), b[c].begin(), same))
            return false;
    }
    return true;
}

std::vector<std::string> rowNamesOf(const Table& table)
{
    std::vector<std::string> names;
    for (int r = 0; r < table.rowCount(); ++r)
        names.push_back(table.rowName(r));
    return names;
}

std::vector<std::string> rowNamesOf(const TableReadResult& read)
{
    std::vector<std::string> names;
    for (int r = 0; r < read.rowCount; ++r)
        names.push_back(read.rowName(size_t(r)));
    return names;
}

// Empty when both results agree. The outcome is compared first, then the shape, then the contents,
// and each stage returns early because the next relies on it.
QString differenceOf(const TableReadResult& a, const TableReadResult& b)
{
    const auto differs = [](const char* what, const auto& x, const auto& y) {
        return x == y ? QString() : QLatin1String(what);
    };
    const QString place = differs("error ", int(a.error), int(b.error)) + differs("line ", a.line, b.line)
        + differs("column of the error ", a.errorColumn, b.errorColumn)
        + differs("label of the error ", a.errorLabel, b.errorLabel)
        + differs("field of the error ", a.errorField, b.errorField)
        + differs("fields of the line ", a.errorFields, b.errorFields)
        + differs("fields expected ", a.expectedFields, b.expectedFields);
    // Two reads that failed in the same way count as equal; their tables are not compared.
    if (!place.isEmpty() || !a.ok())
        return place;
    const QString shape = differs("columns ", a.colCount, b.colCount)
        + differs("rows ", a.rowCount, b.rowCount) + differs("separator ", a.separator, b.separator)
        + differs("labelled ", a.labelled, b.labelled) + differs("labels ", a.colNames, b.colNames)
        + differs("row names ", a.rowNames, b.rowNames) + differs("kinds ", a.kinds, b.kinds)
        + differs("column count ", a.data.size(), b.data.size());
    if (!shape.isEmpty())
        return shape;
    // The shape check has already found the column counts equal, so the index is valid in both.
    for (size_t c = 0; c < a.data.size(); ++c) {
        if (a.data[c] != b.data[c])
            return QStringLiteral("values of column %1").arg(c + 1);
    }
    for (size_t c = 0; c < a.texts.size() && c < b.texts.size(); ++c) {
        const ColumnTexts& x = a.texts[c];
        const ColumnTexts& y = b.texts[c];
        if (x.names != y.names || x.codes != y.codes || x.moments != y.moments || x.origin != y.origin)
            return QStringLiteral("texts of column %1").arg(c + 1);
    }
    // The loop above stops at the shorter list, so a difference in length alone is reported here.
    return differs("texts", a.texts.size(), b.texts.size());
}

bool writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray gzipped(const QByteArray& bytes, int level)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor)
        qFatal("libdeflate_alloc_compressor failed");
    // Sized for the worst case, so a result of 0 below cannot come from too little room; the
    // unused tail is cut off afterwards.
    QByteArray out(qsizetype(libdeflate_gzip_compress_bound(compressor, size_t(bytes.size()))), '\0');
    const size_t size = libdeflate_gzip_compress(
        compressor, bytes.constData(), size_t(bytes.size()), out.data(), size_t(out.size()));
    libdeflate_free_compressor(compressor);
    if (size == 0)
        qFatal("libdeflate_gzip_compress failed");
    out.truncate(qsizetype(size));
    return out;
}

TraceCapture::TraceCapture()
{
    // The trace code keeps this pointer, so it is set before the category is switched on and
    // withdrawn in the destructor after the category is off.
    TraceLine::setCapture(&lines);
    QLoggingCategory::setFilterRules(QStringLiteral("kestrov.trace.debug=true"));
}

TraceCapture::~TraceCapture()
{
    QLoggingCategory::setFilterRules(QString());
    TraceLine::setCapture(nullptr);
}

// The centre of the symbol's first shown face in widget pixels, or (-1, -1) when no face is shown
// or the face has no three corners.
QPoint symbolPixel(const DrawWidget* plot, int symbol)
{
    const SceneFrame& frame = plot->frame();
    const unsigned faces = frame.shownFaces(std::size_t(symbol));
    if (faces == 0)
        return QPoint(-1, -1);
    int face = 0;
    // Finds the lowest set bit: faces 0b0110 gives face 1. It ends because zero was turned away
    // above.
    while (!(faces & (1u << face)))
        ++face;
    SceneFrame::Point2 corners[3];
    if (frame.corners(frame.symbolItem(std::size_t(symbol), face), corners) != 3)
        return QPoint(-1, -1);
    const float x = (corners[0].x + corners[1].x + corners[2].x) / 3.0f;
    const float y = (corners[0].y + corners[1].y + corners[2].y) / 3.0f;
    // The scene's origin is the middle of the widget and its y points up. In a 400 by 300 widget
    // at scale 100, the point (0.5, 0.5) is pixel (250, 100).
    return QPoint(plot->width() / 2 + int(plot->scale() * x), plot->height() / 2 - int(plot->scale() * y));
}

QMap<int, SymbolCloud::Symbol> symbolsByRow(const DrawWidget* plot)
{
    // If several symbols share a row, the last one in the cloud is kept; hoverRow() picks the same
    // one.
    QMap<int, SymbolCloud::Symbol> symbols;
    const SymbolCloud& cloud = plot->symbols();
    for (std::size_t i = 0; i < cloud.size(); ++i)
        symbols.insert(cloud[i].row, cloud[i]);
    return symbols;
}

bool hoverRow(DrawWidget* plot, int row)
{
    int symbol = -1;
    for (std::size_t i = 0; i < plot->symbols().size(); ++i)
        if (plot->symbols()[i].row == row)
            symbol = int(i);
    if (symbol < 0)
        return false;
    const QPoint pixel = symbolPixel(plot, symbol);
    if (pixel.x() < 0)
        return false;
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(plot->mapToGlobal(pixel)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    // sendEvent() delivers before it returns, so the highlight is already up to date. False also
    // when another symbol took the highlight at that pixel.
    return plot->highlightedSymbol() == symbol;
}

ProgramRun runWithoutDisplay(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited settings could hand the program a display or platform, or change what it logs to
    // the error output.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES" })
        env.remove(QLatin1String(name));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProgramRun r;
    r.finished = process.waitForFinished(timeoutMs);
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    // -1 stands for a timeout, a crash or a program that did not start; output written until then
    // is still returned.
    r.status = r.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}

} // namespace testhelpers
