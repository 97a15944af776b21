#pragma once

// Writes rows of a table as a tab-separated text file: one line per row, the fields separated
// by tabs, each line ended by a line feed. A number is written as the shortest text that reads
// back as the same double (NumberText.h), a text as the bytes it was read from. Knows nothing of
// widgets or tables; the callers put the lines together (the labels line and row names of a
// labelled table first: SavedRows.h) and the window that asks for the file name turns the result
// into its message.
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

class VisibleDataWriter
{
public:
    enum class Result
    {
        Written, // the file holds every row
        CannotCreate, // the file could not be opened for writing; nothing changed on disk
        WriteFailed, // writing or committing failed; an existing file keeps its old contents
    };

    // Appends the fields of line i to `line` (separated by tabs, without the line feed).
    using AppendLine = std::function<void(QByteArray& line, std::size_t i)>;
    // Writes lines 0 to lineCount - 1 as appendLine makes them, each followed by a line feed.
    static Result writeLines(const QString& fileName, std::size_t lineCount, const AppendLine& appendLine,
        QString* reason = nullptr);

    // Appends the shortest text that reads back as value ("nan" for a missing one).
    static void appendNumber(QByteArray& line, double value);

    // Appends a text as the bytes [begin, end). A text that a tab-separated line could not hold
    // as it is -- a tab, a line break or a quote in it, white space at an end (which reading
    // trims), or nothing at all (an empty field) -- goes in double quotes with its quotes
    // doubled, so that the file reads back with the same rows, columns and texts; so does a
    // text with a blank, ";" or "," in it when quoteSeparators is set (a line of one field,
    // which a reader would cut there), and one that starts like a byte-order mark when
    // `first` is set (the first field of the file).
    static void appendText(QByteArray& line, const char* begin, const char* end, bool quoteSeparators = false,
        bool first = false);
    // A text typed by a user, as UTF-8.
    static void appendText(
        QByteArray& line, const QString& text, bool quoteSeparators = false, bool first = false);
};
