#pragma once

// Slow, plain readers of the delimited-text and PDB formats, written straight from the
// rules of the formats with Qt's own line and number handling: the fuzz targets compare
// the real readers with them. Every number goes through QString::toFloat().

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <string>
#include <vector>

#include "io/TableReadResult.h"

namespace reference {

// The lines of a file read in text mode, without their line ends: a line ends at "\n",
// and a "\r" right before it belongs to the line end. lengths holds each line's length
// with its line end (as read in text mode: "\r\n" counts as one character).
struct Lines
{
    QByteArrayList text;
    std::vector<qsizetype> lengths;
};

inline Lines splitLines(const QByteArray& bytes)
{
    Lines lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.text.append(bytes.mid(start));
            lines.lengths.push_back(bytes.size() - start);
            break;
        }
        QByteArray line = bytes.mid(start, newline - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.lengths.push_back(line.size() + 1);
        lines.text.append(line);
        start = newline + 1;
    }
    return lines;
}

// The non-empty pieces between separators; without a separator the line is one field.
inline QByteArrayList fields(const QByteArray& line, char separator)
{
    QByteArrayList pieces;
    if (!separator) {
        if (!line.isEmpty())
            pieces.append(line);
        return pieces;
    }
    for (const QByteArray& piece : line.split(separator))
        if (!piece.isEmpty())
            pieces.append(piece);
    return pieces;
}

// The text of a file: without a UTF-8 byte-order mark at its start.
inline QByteArray withoutByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

inline bool toFloat(const QByteArray& field, float& value)
{
    bool ok = false;
    const float converted = QString::fromLatin1(field).toFloat(&ok);
    if (ok)
        value = converted;
    return ok;
}

inline TableReadResult failure(TableReadError error, int line = 0)
{
    TableReadResult result;
    result.error = error;
    result.line = line;
    return result;
}

inline std::vector<std::string> numberNames(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(std::to_string(i));
    return names;
}

inline TableReadResult readDelimited(const QByteArray& file)
{
    const QByteArray bytes = withoutByteOrderMark(file);
    if (bytes.isEmpty())
        return failure(TableReadError::EmptyFile);
    const Lines lines = splitLines(bytes);
    const QByteArray& line1 = lines.text[0];
    char separator = 0;
    for (char candidate : { '\t', ' ', ';', ',' }) {
        if (line1.contains(candidate)) {
            separator = candidate;
            break;
        }
    }
    const QByteArrayList list1 = fields(line1, separator);
    if (list1.isEmpty())
        return failure(TableReadError::NoFields, 1);
    const bool hasLine2 = lines.text.size() > 1;
    const QByteArrayList list2 = hasLine2 ? fields(lines.text[1], separator) : QByteArrayList();

    TableReadResult result;
    result.separator = separator;
    result.colCount = int(list1.size());
    result.labelled = list2.size() > list1.size();
    const int colCount = result.colCount;
    result.data.resize(size_t(colCount));
    float value = 0;
    if (result.labelled) {
        for (const QByteArray& label : list1)
            result.colNames.push_back(label.toStdString());
        result.rowNames.push_back(list2[0].toStdString());
        for (int c = 0; c < colCount; ++c) {
            if (!toFloat(list2[c + 1], value))
                return failure(TableReadError::NotANumber, 2);
            result.data[size_t(c)].push_back(value);
        }
    } else {
        for (int c = 0; c < colCount; ++c) {
            if (!toFloat(list1[c], value))
                return failure(TableReadError::NotANumber, 1);
            result.data[size_t(c)].push_back(value);
        }
        result.colNames = numberNames(colCount);
        if (!hasLine2)
            return failure(TableReadError::TooFewRows);
        if (list2.size() < colCount)
            return failure(TableReadError::VaryingColumns, 2);
        for (int c = 0; c < colCount; ++c) {
            if (!toFloat(list2[c], value))
                return failure(TableReadError::NotANumber, 2);
            result.data[size_t(c)].push_back(value);
        }
    }

    const int nameOffset = result.labelled ? 1 : 0;
    for (qsizetype n = 2; n < lines.text.size(); ++n) {
        if (lines.lengths[size_t(n)] <= 1)
            continue;
        const QByteArrayList list = fields(lines.text[n], separator);
        const int lineNumber = int(n + 1);
        if (list.size() != colCount + nameOffset)
            return failure(TableReadError::VaryingColumns, lineNumber);
        if (result.labelled)
            result.rowNames.push_back(list[0].toStdString());
        for (int c = 0; c < colCount; ++c) {
            if (!toFloat(list[c + nameOffset], value))
                return failure(TableReadError::NotANumber, lineNumber);
            result.data[size_t(c)].push_back(value);
        }
    }
    result.rowCount = int(result.data[0].size());
    if (result.rowCount < 2)
        return failure(TableReadError::TooFewRows);
    return result;
}

// An atom record is read by its columns when it is long enough to hold the coordinates,
// else split at spaces.
inline TableReadResult readPdb(const QByteArray& file)
{
    constexpr int kColumns = 5;
    // Columns of the serial number, residue number and x, y, z: first and last, from 1.
    constexpr int kFirst[kColumns] = { 7, 23, 31, 39, 47 };
    constexpr int kLast[kColumns] = { 11, 26, 38, 46, 54 };
    constexpr int kFields[kColumns] = { 1, 5, 6, 7, 8 };
    TableReadResult result;
    result.separator = ' ';
    result.colCount = kColumns;
    result.data.resize(kColumns);
    for (const QByteArray& line : splitLines(withoutByteOrderMark(file)).text) {
        if (!line.startsWith("ATOM"))
            continue;
        float values[kColumns] = {};
        if (line.size() >= kLast[kColumns - 1]) {
            for (int c = 0; c < kColumns; ++c) {
                if (!toFloat(line.mid(kFirst[c] - 1, kLast[c] - kFirst[c] + 1), values[c]))
                    values[c] = 0;
            }
        } else {
            const QByteArrayList list = fields(line, ' ');
            for (int c = 0; c < kColumns; ++c) {
                if (kFields[c] >= list.size() || !toFloat(list[kFields[c]], values[c]))
                    values[c] = 0;
            }
        }
        for (int c = 0; c < kColumns; ++c)
            result.data[size_t(c)].push_back(values[c]);
    }
    result.rowCount = int(result.data[0].size());
    if (result.rowCount == 0)
        return failure(TableReadError::NoAtoms);
    result.colNames = numberNames(kColumns);
    return result;
}

} // namespace reference
