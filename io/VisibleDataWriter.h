#pragma once

// Writes rows of numbers as a tab-separated text file: one row per line, the values in
// the %g form with six significant digits (as QString::number(v, 'g', 6)), no header.
// Knows nothing of widgets; the window that asks for the file name turns the result into
// its message.
//
// The file is written through AtomicFile: the target appears (or is replaced) only after
// every byte was written and reached the disk, so a failed write never leaves an existing
// file truncated, and is reported as WriteFailed. A named pipe, a character device or "-"
// (standard output) gets the lines as they are written; a target that is neither a file nor
// one of those (a folder, a loop of links) is CannotCreate. Where reason is given, a failure
// puts there why, in the system's words ("Is a directory", "No space left on device").

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

class VisibleDataWriter
{
public:
    enum class Result
    {
        Written, // the file holds every row
        CannotCreate, // the file could not be opened for writing; nothing changed on disk
        WriteFailed, // writing or committing failed; an existing file keeps its old contents
    };

    // Writes rows[0], rows[1], ... in this order; a row without values becomes an empty line.
    static Result writeRows(
        const QString& fileName, const std::vector<std::vector<float>>& rows, QString* reason = nullptr);

    // Writes the rows rows[0], ..., rows[rowCount - 1] of a table held column by column: line i
    // holds columns[0][rows[i]], columns[1][rows[i]], ... The same lines as writeRows() gives
    // for those rows' values, without a copy of them.
    static Result writeTableRows(const QString& fileName, const std::vector<const float*>& columns,
        const int* rows, std::size_t rowCount, QString* reason = nullptr);

    // Writes a grid of texts: cellText(i, j) for i < rowCount, j < columnCount, in row order.
    // Texts are written as the bytes they were read from (each character one Latin-1 byte, as
    // the readers keep them); a text with characters beyond Latin-1, typed by a user, as UTF-8.
    // A text with a tab, a line break or a quote in it, or white space at an end, is written
    // in double quotes with its quotes doubled, so that the file reads back with the same
    // rows, columns and texts.
    using CellText = std::function<QString(int row, int column)>;
    static Result writeCells(const QString& fileName, int rowCount, int columnCount, const CellText& cellText,
        QString* reason = nullptr);

    // Appends value in the %g form with six significant digits, exactly as
    // QString::number(double(value), 'g', 6) spells it; allocates only if line must grow.
    static void appendNumber(QByteArray& line, float value);
};
