#pragma once

// Shared test helpers: fuzzy float compares and answering modal dialogs from a timer.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>

#include <string>
#include <vector>

#include "engine3d/SymbolCloud.h"

class DrawWidget;
class QtKelm;
class NumberColumn;
class Table;
struct TableReadResult;

namespace testhelpers {

inline bool fuzzyEqual(double a, double b, double tolerance = 1e-4)
{
    return std::fabs(a - b) <= tolerance * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// Calls handler with the next modal widget that becomes active (polled every 10 ms for
// up to timeoutMs), passing over a load's progress dialog. Use it before the call that opens
// the dialog.
void onNextModal(std::function<void(QWidget*)> handler, int timeoutMs = 5000);

// The next modal widget must be a file dialog: selects fileName and accepts it.
void acceptNextFileDialog(const QString& fileName);
// Like acceptNextFileDialog, but runs beforeAccept first (e.g. to delete the file).
void acceptNextFileDialog(const QString& fileName, std::function<void()> beforeAccept);
// The next modal widget must be a file dialog: cancels it.
void cancelNextFileDialog();

// Records the title and text of the next message box and presses its default button.
struct MessageBoxRecord
{
    MessageBoxRecord() = default;
    MessageBoxRecord(const MessageBoxRecord&) = delete;
    MessageBoxRecord& operator=(const MessageBoxRecord&) = delete;
    ~MessageBoxRecord() { *alive = false; }

    bool seen = false;
    QString title;
    QString text;
    // Cleared when the record goes: a watch that outlives its test (no box came) then leaves
    // the dialogs of the next test alone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
void recordNextMessageBox(MessageBoxRecord* record);

// Answers a file dialog and then records the message box that may follow it.
void acceptFileDialogThenRecordMessage(const QString& fileName, MessageBoxRecord* record);

// Makes file dialogs Qt's own widgets so that tests can drive them; call once in initTestCase.
void useWidgetFileDialogs();

// The path of a file in tests/data.
QString dataFile(const char* name);
// Picks a column (-1 for "none") in the window's chooser of that object name as the user does.
void choose(QtKelm& w, const char* chooserName, int column);

// A column's values as doubles, and a table's, column by column, and its row names, for
// comparing whole tables.
std::vector<double> valuesOf(const NumberColumn& column);
std::vector<std::vector<double>> columnsOf(const Table& table);
// The same columns, bit for bit, with nan equal to nan.
bool sameColumns(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b);
std::vector<std::string> rowNamesOf(const Table& table);
// A read's row names, stored or numbered.
std::vector<std::string> rowNamesOf(const TableReadResult& read);
// The first thing in which two reads differ (error and where, shape, names, kinds, texts,
// values bit for bit), or an empty text when they are the same.
QString differenceOf(const TableReadResult& a, const TableReadResult& b);

// Writes bytes to a file, creating or replacing it. Returns false on failure.
bool writeFile(const QString& fileName, const QByteArray& bytes);
QByteArray readFile(const QString& fileName);

// The data symbols of a plot by the row they show.
QMap<int, SymbolCloud::Symbol> symbolsByRow(const DrawWidget* plot);
// Moves the pointer onto the centre of the first face that shows of the symbol of `row` (the
// last symbol of it, the one drawn on top), as a user hovers; false when no symbol shows it.
bool hoverRow(DrawWidget* plot, int row);
// The pixel of a plot at the centre of the first face that shows of a symbol (the pointer there
// highlights it), or (-1, -1) when none of its faces shows.
QPoint symbolPixel(const DrawWidget* plot, int symbol);

// The gzip form of bytes (one member); level 0 stores them uncompressed, 6 is gzip's
// default, 12 the most.
QByteArray gzipped(const QByteArray& bytes, int level = 6);

// Captures the diagnostic trace lines while alive (they are switched on meanwhile).
class TraceCapture
{
public:
    TraceCapture();
    ~TraceCapture();
    QStringList lines;
    bool contains(const QString& line) const { return lines.contains(line); }
};

// A run of a program to its end: whether it ended in time, its exit code (-1 for a crash or a
// program that did not end) and what it wrote to standard error.
struct ProgramRun
{
    bool finished = false;
    int status = -1;
    QByteArray out;
    QString err;
};
// Runs program without any display (it must choose its platform itself) and without logging
// rules; a program still running after timeoutMs is killed. A debug build under the sanitizers
// starts slowly, hence the long default.
ProgramRun runWithoutDisplay(const QString& program, const QStringList& arguments, int timeoutMs = 120000);

} // namespace testhelpers
