#include "io/DelimitedReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "io/LineCursor.h"
#include "io/NumberField.h"
#include "io/ProgressReports.h"
#include "io/ReadEnd.h"
#include "io/Trace.h"

namespace {

// Text mode: a line ends at "\n", and a "\r" right before it belongs to the line end.
inline bool atLineEnd(const char* p, const char* end)
{
    return p == end || *p == '\n' || (*p == '\r' && end - p >= 2 && p[1] == '\n');
}

// The position after the line end at p (atLineEnd(p, end) holds).
inline const char* pastLineEnd(const char* p, const char* end)
{
    if (p == end)
        return end;
    return p + (*p == '\n' ? 1 : 2);
}

// A line of at most one character, its line end included: "\n", "\r\n", or a last line
// of one byte without line end.
inline bool isShortLine(const char* p, const char* end)
{
    return end - p == 1 || *p == '\n' || (*p == '\r' && p[1] == '\n');
}

// Fields up to this many bytes are scanned byte by byte; longer ones are left to memchr.
constexpr ptrdiff_t kShortField = 64;

// The end of the field that starts at p: the next separator or the line end. lineEnd is
// the "\n" of the line (or end), looked up once per line for long fields and null before.
inline const char* fieldEnd(const char* p, const char* end, char separator, const char*& lineEnd)
{
    const char* stop = p;
    const char* quick = end - p > kShortField ? p + kShortField : end;
    while (stop < quick && *stop != separator && *stop != '\n')
        ++stop;
    if (stop == quick && stop < end) {
        if (!lineEnd) {
            const auto* newline = static_cast<const char*>(std::memchr(stop, '\n', size_t(end - stop)));
            lineEnd = newline ? newline : end;
        }
        stop = findSeparator(stop, lineEnd, separator);
    }
    // A field never starts at a line end, so a "\r" before "\n" here follows field bytes.
    if (stop < end && *stop == '\n' && stop[-1] == '\r')
        --stop;
    return stop;
}

size_t countFields(const Line& line, char separator)
{
    FieldCursor fields(line, separator);
    const char* b;
    const char* e;
    size_t count = 0;
    while (fields.next(b, e))
        ++count;
    return count;
}

// The separator of the whole file: the first of tab, space, ";" and "," that line 1 holds.
char chooseSeparator(const Line& line)
{
    const size_t size = size_t(line.end - line.begin);
    for (char candidate : { '\t', ' ', ';', ',' }) {
        if (std::memchr(line.begin, candidate, size))
            return candidate;
    }
    return 0;
}

// Rows still to come, for reserving the columns: the bytes left over the length of line 2,
// but never more than the bytes left can hold (each field needs a character and a separator).
size_t estimateRows(size_t bytesLeft, size_t line2Length, size_t fieldsPerRow)
{
    const size_t typical = bytesLeft / std::max<size_t>(line2Length, 1);
    const size_t most = bytesLeft / (2 * std::max<size_t>(fieldsPerRow, 1));
    return 2 + std::min(typical + typical / 8, most);
}

TableReadResult readDelimited(const char* begin, const char* end, ReadProgress* progress)
{
    ProgressReports reports(progress, ReadProgress::Stage::Table, begin, end);
    begin = skipByteOrderMark(begin, end);
    if (begin == end)
        return failedRead(TableReadError::EmptyFile);

    const bool trace = lcKestrovTrace().isDebugEnabled();
    LineCursor lines(begin, end);

    const Line line1 = lines.next();
    const char separator = chooseSeparator(line1);
    KTRACE << "Seperator : " << QLatin1String(&separator, separator ? 1 : 0);
    // Without a separator every line is one field: cutting at "\n" never cuts a line.
    const char splitter = separator ? separator : '\n';

    const size_t fields1 = countFields(line1, splitter);
    if (fields1 < 1)
        return failedRead(TableReadError::NoFields, 1);
    if (fields1 > size_t(INT_MAX) - 1)
        return failedRead(TableReadError::TooLarge, 1);

    const bool hasLine2 = !lines.atEnd();
    const Line line2 = hasLine2 ? lines.next() : Line {};
    const size_t fields2 = hasLine2 ? countFields(line2, splitter) : 0;
    KTRACE << qulonglong(fields1) << " " << qulonglong(fields2);

    TableReadResult result;
    result.separator = separator;
    result.colCount = int(fields1);
    result.labelled = fields2 > fields1;
    const size_t colCount = fields1;
    const size_t fieldsPerRow = colCount + (result.labelled ? 1 : 0);

    // Room for all rows before the first value: a wide table would otherwise grow each of
    // its many columns twice. Line 2 is a typical line; line 1 may be the labels.
    const size_t reserveRows
        = estimateRows(size_t(end - (hasLine2 ? line2.begin : end)), line2.length, fieldsPerRow);
    result.data.resize(colCount);
    for (auto& column : result.data)
        column.reserve(reserveRows);
    if (result.labelled)
        result.rowNames.reserve(reserveRows);

    const char* b;
    const char* e;
    float value = 0;
    if (result.labelled) {
        KTRACE << "Lables vorhanden";
        result.colNames.reserve(colCount);
        FieldCursor labels(line1, splitter);
        while (labels.next(b, e))
            result.colNames.emplace_back(b, e);

        FieldCursor row(line2, splitter);
        row.next(b, e);
        result.rowNames.emplace_back(b, e);
        for (size_t c = 0; c < colCount; ++c) {
            row.next(b, e);
            if (!parseFloatField(b, e, value))
                return failedRead(TableReadError::NotANumber, 2);
            result.data[c].push_back(value);
        }
    } else {
        FieldCursor row1(line1, splitter);
        for (size_t c = 0; c < colCount; ++c) {
            row1.next(b, e);
            if (!parseFloatField(b, e, value))
                return failedRead(TableReadError::NotANumber, 1);
            result.data[c].push_back(value);
        }

        // A file of one line has one row; a second line with fewer fields than the first
        // has a wrong number of columns. Either way no field past the line's own is read.
        if (!hasLine2)
            return failedRead(TableReadError::TooFewRows);
        if (fields2 < colCount)
            return failedRead(TableReadError::VaryingColumns, 2);
        FieldCursor row2(line2, splitter);
        for (size_t c = 0; c < colCount; ++c) {
            row2.next(b, e);
            if (!parseFloatField(b, e, value))
                return failedRead(TableReadError::NotANumber, 2);
            result.data[c].push_back(value);
        }
    }

    // Lines 3 on, in one pass over their bytes: a plain number ends at a separator or at the
    // line end, so only row names and fields that need trimming or fail are looked at twice.
    const size_t nameOffset = result.labelled ? 1 : 0;
    const bool splitting = separator != 0;
    int64_t lineNumber = 2;
    const char* p = lines.pos();
    while (reports.readOn(p)) {
        ++lineNumber;
        if (isShortLine(p, end)) {
            p = end - p == 1 ? end : pastLineEnd(p, end);
            continue;
        }
        size_t field = 0;
        bool converted = true;
        const char* lineEnd = nullptr;
        while (true) {
            while (splitting && p < end && *p == separator)
                ++p;
            if (atLineEnd(p, end)) {
                p = pastLineEnd(p, end);
                break;
            }
            if (field == fieldsPerRow)
                return failedRead(TableReadError::VaryingColumns, lineNumber);
            if (field >= nameOffset && converted) {
                const char* stop = parsePlainFloat(p, end, value);
                if (stop && (atLineEnd(stop, end) || *stop == splitter)) {
                    result.data[field - nameOffset].push_back(value);
                    p = stop;
                    ++field;
                    continue;
                }
            }
            const char* stop = fieldEnd(p, end, splitter, lineEnd);
            if (field < nameOffset) {
                result.rowNames.emplace_back(p, stop);
                if (trace)
                    TraceLine() << "stored dat_name : " << result.rowNames.back();
            } else if (converted) {
                // A wrong field count outranks a bad value, so after a bad value the line is
                // still counted through.
                converted = parseFloatField(p, stop, value);
                if (converted)
                    result.data[field - nameOffset].push_back(value);
            }
            p = stop;
            ++field;
        }
        if (field != fieldsPerRow)
            return failedRead(TableReadError::VaryingColumns, lineNumber);
        if (!converted)
            return failedRead(TableReadError::NotANumber, lineNumber);
    }
    if (reports.stopped())
        return failedRead(TableReadError::Cancelled);

    return finishRead(std::move(result), kTableRows);
}

} // namespace

TableReadResult readDelimitedTable(const char* begin, const char* end, ReadProgress* progress) noexcept
{
    try {
        return readDelimited(begin, end, progress);
    } catch (...) {
        return failedRead(TableReadError::TooLarge);
    }
}
