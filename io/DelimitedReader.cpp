#include "io/DelimitedReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "io/ColumnBuilder.h"
#include "io/FileBytes.h"
#include "io/LineCursor.h"
#include "io/NumberField.h"
#include "io/ReadEnd.h"
#include "io/ReadProgress.h"
#include "io/TextBlocks.h"
#include "io/TextSource.h"
#include "io/Trace.h"

namespace {

// How the lines of a file are cut into fields.
struct Dialect
{
    char separator = '\n'; // "\n" when lines are not cut: it never occurs inside a line
    bool collapse = true; // runs of the separator count as one and make no field at a line's ends
    bool decimalComma = false; // "1,5" is one and a half
};

// The first lines that show the layout of a file: at most this many, within this many bytes.
constexpr int kLayoutLines = 50;
constexpr ptrdiff_t kLayoutBytes = 64 * 1024;
// Fields of at most this many bytes are tried with the decimal comma made a point.
constexpr size_t kCommaFieldBytes = 64;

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

// One field: its bytes as read, or its text without quotes when it was quoted (then possibly
// held by the reader's scratch string).
struct Field
{
    const char* begin = nullptr;
    const char* end = nullptr;
    bool quoted = false;
};

// Drops every run of "\r" right before a "\n", in place. The whole run goes, not only its
// last one: a text then never holds "\r\n", which a saved file could not give back as it is
// (line ends converted twice write "\r\r\n").
void dropCarriageReturns(std::string& text)
{
    char* out = text.data();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        const char* stop = cr ? cr : end;
        std::memmove(out, p, size_t(stop - p));
        out += stop - p;
        if (!cr)
            break;
        const char* after = cr;
        while (after < end && *after == '\r')
            ++after;
        if (after == end || *after != '\n') {
            std::memset(out, '\r', size_t(after - cr));
            out += after - cr;
        }
        p = after;
    }
    text.resize(size_t(out - text.data()));
}

// Walks the records of a file field by field. A record is a line, or several when a quoted
// field holds line breaks. Counts the lines it passes, for the line numbers of errors.
// With blocks, the bytes [begin, end) are their chunk, and the next chunk is taken where
// this one ends: between records, or inside a quoted field that the chunk cuts. Its bytes
// then lie elsewhere; pos() and end() follow them.
class Records
{
public:
    Records(const char* begin, const char* end, const Dialect& dialect, TextBlocks* blocks = nullptr)
        : m_pos(begin)
        , m_end(end)
        , m_dialect(dialect)
        , m_blocks(blocks)
    { }

    const char*& pos() { return m_pos; }
    const char* end() const { return m_end; }
    bool atEnd() const { return m_pos >= m_end; }
    // Whether a record follows at the position, the next chunk taken when this one is
    // through; false at the end of the bytes and when taking the next chunk failed.
    bool available() { return m_pos < m_end || more(); }
    // The number of the line at the current position, counting from 1.
    int64_t lineNumber() const { return m_lines + 1; }

    void startRecord() { m_fieldDue = true; }

    // Passes a line that holds nothing but blanks (spaces, tabs, carriage returns), also where
    // each tab ends a field: such a line holds no value. False when the record at the position
    // holds more, or no record is left.
    bool skipBlankLine()
    {
        const char* p = m_pos;
        while (p < m_end && isBlank(*p))
            ++p;
        if (p < m_end && *p != '\n')
            return false;
        if (p == m_end && p == m_pos)
            return false;
        if (p < m_end) {
            ++p;
            ++m_lines;
        }
        m_pos = p;
        return true;
    }

    // Passes a blank line, or from the third record on (lateRecord) a line of at most one
    // character; false when the record at the position is to be read.
    bool skipIgnoredLine(bool lateRecord) { return skipBlankLine() || (lateRecord && skipShortLine()); }

    // Passes the lines that skipIgnoredLine() passes; false when no record is left.
    bool toRecord(bool lateRecord)
    {
        while (available()) {
            if (!skipIgnoredLine(lateRecord))
                return true;
        }
        return false;
    }

    // Passes a line of at most one character; false when the record at the position is longer.
    bool skipShortLine()
    {
        if (!isShortLine(m_pos, m_end))
            return false;
        m_pos = m_end - m_pos == 1 ? m_end : pastLineEnd(m_pos, m_end);
        ++m_lines;
        return true;
    }

    // Moves to the start of the record's next field. False at the end of the record, which it
    // then passes.
    bool toField()
    {
        const char separator = m_dialect.separator;
        if (m_dialect.collapse) {
            if (separator != '\n') {
                while (m_pos < m_end && *m_pos == separator)
                    ++m_pos;
            }
        } else if (!m_fieldDue) {
            // After a field: a separator starts the next one, which may be empty.
            if (m_pos < m_end && *m_pos == separator)
                ++m_pos;
            else
                return passLineEnd();
        }
        if (m_dialect.collapse && atLineEnd(m_pos, m_end))
            return passLineEnd();
        m_fieldDue = false;
        return true;
    }

    // Reads the field that starts at the position (toField() returned true) and stops at the
    // separator or line end after it. False when a quote opens the field and is never closed,
    // or when the chunk cuts it and taking the next one failed.
    bool scan(Field& field)
    {
        const char* p = m_pos;
        while (p < m_end && (*p == ' ' || *p == '\t') && *p != m_dialect.separator)
            ++p;
        if (p < m_end && *p == '"') {
            // The field may go on past the chunk: the scan then goes on where it stopped, in
            // the next chunk, which keeps the bytes from the position on.
            QuoteScan quote { p + 1 - m_pos, p + 1 - m_pos, false };
            m_scratch.clear();
            while (!scanQuoted(quote, field)) {
                if (!more())
                    return false;
            }
            return true;
        }
        const char* stop = fieldEnd(m_pos);
        if (stop < m_end && *stop == '\n' && stop > m_pos && stop[-1] == '\r')
            --stop;
        field = { m_pos, stop, false };
        m_pos = stop;
        return true;
    }

    // Passes the rest of the record after a failed scan: nothing, the file is at its end.
    void passRest() { m_pos = m_end; }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

    // The first separator or line feed from p on, or the chunk's end: a byte at a time over
    // the short fields of a table, by memchr() over a long one.
    const char* fieldEnd(const char* p) const
    {
        constexpr ptrdiff_t kShortField = 32;
        const char separator = m_dialect.separator;
        const char* shortEnd = m_end - p > kShortField ? p + kShortField : m_end;
        while (p < shortEnd && *p != separator && *p != '\n')
            ++p;
        if (p < shortEnd || p == m_end)
            return p;
        const char* lineEnd = findSeparator(p, m_end, '\n');
        return findSeparator(p, lineEnd, separator);
    }

    // The next chunk, kept from the position on.
    bool more()
    {
        while (m_blocks && !m_blocks->last()) {
            const char* kept = m_blocks->more(m_pos);
            if (!kept)
                return false;
            m_pos = kept;
            m_end = m_blocks->end();
            if (m_pos < m_end)
                return true;
        }
        return false;
    }

    bool passLineEnd()
    {
        if (m_pos < m_end)
            ++m_lines;
        m_pos = pastLineEnd(m_pos, m_end);
        return false;
    }

    // Where the scan of a quoted field stands, as offsets from the position (the bytes of a
    // next chunk lie elsewhere): its text starts at `text`, the bytes before `resume` are
    // scanned, and when `copied` their text (a "" made one quote) is in m_scratch.
    struct QuoteScan
    {
        ptrdiff_t text;
        ptrdiff_t resume;
        bool copied;
    };

    // A quoted field: separators and line breaks inside are the field's, "" is one quote.
    // Bytes after the closing quote up to the separator are taken into the field as well.
    // False when the chunk ends before the closing quote; `scan` then tells where to go on, so
    // that every byte of a long field is looked at once.
    bool scanQuoted(QuoteScan& scan, Field& field)
    {
        const char* text = m_pos + scan.text;
        const char* p = m_pos + scan.resume;
        bool copied = scan.copied;
        const char* close = nullptr;
        while (true) {
            const auto* hit = static_cast<const char*>(std::memchr(p, '"', size_t(m_end - p)));
            if (!hit) {
                if (copied)
                    m_scratch.append(p, m_end);
                scan.resume = m_end - m_pos;
                scan.copied = copied;
                return false;
            }
            if (hit + 1 < m_end && hit[1] == '"') {
                if (!copied)
                    m_scratch.assign(text, p);
                m_scratch.append(p, hit + 1);
                copied = true;
                p = hit + 2;
                continue;
            }
            if (copied)
                m_scratch.append(p, hit);
            close = hit;
            break;
        }
        const int64_t breaks = std::count(text, close, '\n');
        m_lines += breaks;
        if (breaks > 0 && std::memchr(text, '\r', size_t(close - text))) {
            // Text mode: a "\r" before a line break inside the field goes as well.
            if (!copied)
                m_scratch.assign(text, close);
            dropCarriageReturns(m_scratch);
            copied = true;
        }
        const char* after = close + 1;
        const char* stop = fieldEnd(after);
        if (stop < m_end && *stop == '\n' && stop > after && stop[-1] == '\r')
            --stop;
        const char* tail = after;
        while (tail < stop && (*tail == ' ' || *tail == '\t'))
            ++tail;
        if (tail < stop) {
            if (!copied)
                m_scratch.assign(text, close);
            m_scratch.append(after, stop);
            copied = true;
        }
        field = copied ? Field { m_scratch.data(), m_scratch.data() + m_scratch.size(), true }
                       : Field { text, close, true };
        m_pos = stop;
        return true;
    }

    const char* m_pos;
    const char* m_end;
    Dialect m_dialect;
    TextBlocks* m_blocks;
    bool m_fieldDue = true;
    int64_t m_lines = 0;
    std::string m_scratch;
};

// The field without the white space around it when it was not quoted.
inline void trimField(const char*& begin, const char*& end, bool quoted)
{
    if (quoted)
        return;
    while (begin < end && isFieldSpace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && isFieldSpace(static_cast<unsigned char>(end[-1])))
        --end;
}

// The codes that tables write for a value that is missing, besides an empty field.
bool isMissingCode(const char* begin, const char* end)
{
    static constexpr const char* kCodes[] = { "NA", "N/A", "NaN", "nan", "null", "NULL", ".", "?" };
    const size_t size = size_t(end - begin);
    if (size == 0)
        return true;
    for (const char* code : kCodes) {
        if (std::strlen(code) == size && std::memcmp(code, begin, size) == 0)
            return true;
    }
    return false;
}

// Converts a field as a number: as parseNumberField() does, and with a decimal comma, "1,5"
// as "1.5", when the dialect has one.
bool convertField(const char* begin, const char* end, bool decimalComma, FieldNumber& number)
{
    if (parseNumberField(begin, end, number))
        return true;
    if (!decimalComma || size_t(end - begin) > kCommaFieldBytes)
        return false;
    const char* comma = static_cast<const char*>(std::memchr(begin, ',', size_t(end - begin)));
    if (!comma || std::memchr(begin, '.', size_t(end - begin))
        || std::memchr(comma + 1, ',', size_t(end - comma - 1)))
        return false;
    char text[kCommaFieldBytes];
    std::memcpy(text, begin, size_t(end - begin));
    text[comma - begin] = '.';
    return parseNumberField(text, text + (end - begin), number);
}

enum class FieldClass
{
    Number,
    Missing,
    Other,
};

FieldClass classify(const char* begin, const char* end, bool decimalComma, FieldNumber& number)
{
    if (convertField(begin, end, decimalComma, number))
        return std::isnan(number.value) ? FieldClass::Missing : FieldClass::Number;
    return isMissingCode(begin, end) ? FieldClass::Missing : FieldClass::Other;
}

// The words of a column of truth values, as R (TRUE, FALSE), Python (True, False) and others
// write them, in any letter case. Such a column holds text, but under a header they stand where
// numbers would: a header over truth values is a header.
bool isTruthWord(const char* begin, const char* end)
{
    const auto is = [&](const char* word) {
        const size_t size = std::strlen(word);
        if (size_t(end - begin) != size)
            return false;
        for (size_t i = 0; i < size; ++i) {
            const char c = begin[i];
            if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != word[i])
                return false;
        }
        return true;
    };
    return is("true") || is("false");
}

// The text of a label or row name: quotes gone; white space around it too where the
// separator is "," or ";", which many programs follow with a blank.
std::string nameOf(const Field& field, const Dialect& dialect)
{
    const char* begin = field.begin;
    const char* end = field.end;
    if (!dialect.collapse)
        trimField(begin, end, field.quoted);
    return std::string(begin, end);
}

struct HeadField
{
    std::string text;
    bool quoted = false;
};

// Reads the fields of the record at the position; false when a quote stays open (then
// openLine is the line where it opened).
bool readRecord(Records& records, std::vector<HeadField>& fields, int64_t& openLine)
{
    fields.clear();
    records.startRecord();
    Field field;
    while (records.toField()) {
        const int64_t line = records.lineNumber();
        if (!records.scan(field)) {
            openLine = line;
            return false;
        }
        fields.push_back({ std::string(field.begin, field.end), field.quoted });
    }
    return true;
}

// What the first records of a file show when cut as a dialect says.
struct Layout
{
    std::vector<size_t> counts; // fields per record; a record cut off by the prefix's end is left out
    bool anyNumber = false; // a field read holds a number
    bool openQuote = false; // a quote stays open to the prefix's end
    size_t firstFields = 0; // fields of the first record, whole or cut off
};

// The layout of the first records of [begin, end), blank lines passed.
Layout countFields(const char* begin, const char* end, bool limited, const Dialect& dialect)
{
    Layout layout;
    std::vector<size_t>& counts = layout.counts;
    Records records(begin, end, dialect);
    Field field;
    FieldNumber value;
    while (!records.atEnd() && int(counts.size()) < kLayoutLines) {
        if (records.skipIgnoredLine(counts.size() >= 2))
            continue;
        records.startRecord();
        size_t count = 0;
        bool complete = true;
        while (records.toField()) {
            if (!records.scan(field)) {
                if (counts.empty())
                    ++layout.firstFields;
                complete = false;
                layout.openQuote = true;
                records.passRest();
                break;
            }
            if (counts.empty())
                ++layout.firstFields;
            if (!layout.anyNumber) {
                const char* fieldBegin = field.begin;
                const char* fieldEnd = field.end;
                trimField(fieldBegin, fieldEnd, field.quoted);
                layout.anyNumber
                    = classify(fieldBegin, fieldEnd, dialect.decimalComma, value) == FieldClass::Number;
            }
            ++count;
        }
        if (!complete || (limited && records.atEnd()))
            break;
        counts.push_back(count);
    }
    return layout;
}

// Whether the counts show a table: from record 2 on the same count of at least two fields,
// and in record 1 as many or one less (labels over row names). A file of one record needs
// two fields in it.
bool consistent(const std::vector<size_t>& counts)
{
    if (counts.empty())
        return false;
    if (counts.size() == 1)
        return counts[0] >= 2;
    const size_t count = counts[1];
    if (count < 2)
        return false;
    for (size_t i = 2; i < counts.size(); ++i) {
        if (counts[i] != count)
            return false;
    }
    return counts[0] == count || counts[0] + 1 == count;
}

// Whether a field of the prefix opens with a quote right after a tab or at a line start.
bool quotesFields(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p) {
        if (*p == '"' && (p == begin || p[-1] == '\t' || p[-1] == '\n'))
            return true;
    }
    return false;
}

Dialect dialectOf(char separator, bool collapseTabs)
{
    Dialect dialect;
    dialect.separator = separator ? separator : '\n';
    dialect.collapse = separator == ' ' || separator == 0 || (separator == '\t' && collapseTabs);
    dialect.decimalComma = separator == ';';
    return dialect;
}

// The layout of the file from the bytes [begin, end) at its start (all of it, unless limited):
// the first way of cutting that gives the first lines the same number of fields (each tab ends
// a field; runs of tabs as one; ";"; ","; runs of spaces as one, when a number is among the
// fields so cut, since blanks stand inside texts too). When none does, the first of tab, space,
// ";" and "," that cuts line 1 (outside quotes) into two fields or more, provided it cuts out a number (or a
// quote left open, or the prefix holds too few whole records to tell); else the lines are not cut: a column
// of texts with blanks in them stays one column.
Dialect findDialect(const char* begin, const char* end, bool limited)
{
    limited = limited || end - begin > kLayoutBytes;
    const char* prefixEnd = limited ? std::min(end, begin + kLayoutBytes) : end;
    const Dialect candidates[] = { dialectOf('\t', false), dialectOf('\t', true), dialectOf(';', false),
        dialectOf(',', false), dialectOf(' ', false) };
    for (const Dialect& dialect : candidates) {
        const Layout layout = countFields(begin, prefixEnd, limited, dialect);
        if (consistent(layout.counts) && (dialect.separator != ' ' || layout.anyNumber))
            return dialect;
    }
    for (char candidate : { '\t', ' ', ';', ',' }) {
        const Dialect dialect = dialectOf(candidate, !quotesFields(begin, prefixEnd));
        const Layout layout = countFields(begin, prefixEnd, limited, dialect);
        if (layout.firstFields >= 2) {
            // A quote left open keeps the cut, so that the warning names its line; too few
            // whole records to judge by (a very long line) keep it as well.
            return layout.anyNumber || layout.openQuote || layout.counts.size() < 2 ? dialect
                                                                                    : dialectOf(0, true);
        }
    }
    return dialectOf(0, true);
}

// Rows still to come, for reserving the columns: the bytes left over the length of line 2,
// but never more than the bytes left can hold (each field needs a character and a separator).
size_t estimateRows(size_t bytesLeft, size_t line2Length, size_t fieldsPerRow)
{
    const size_t typical = bytesLeft / std::max<size_t>(line2Length, 1);
    const size_t most = bytesLeft / (2 * std::max<size_t>(fieldsPerRow, 1));
    return 2 + std::min(typical + typical / 8, most);
}

// The reader of one file: the layout, the head lines, the body, the finished table.
class Reader
{
public:
    // The bytes to read again, for the texts of numbers in a column that turns to text: the
    // bytes in memory, or a source that starts again (restart()).
    struct Again
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        ByteSource* source = nullptr;
        size_t size = 0;
        size_t blockSize = kTableBlockBytes;
        ReadProgress* progress = nullptr;
    };

    Reader(TextBlocks& blocks, const Again& again)
        : m_blocks(blocks)
        , m_again(again)
    { }

    TableReadResult read();

private:
    bool readHead(Records& records, TableReadResult& failure);
    bool readBody(Records& records, TableReadResult& failure);
    // Whether the columns and row names held after `rows` rows can take the rest of the file
    // within the memory the process could take when the read began (m_memory), their growth
    // included.
    bool roomToGrow(size_t rows, Records& records) const;
    // Reads the fields of the numbers again that came before their columns turned to text.
    // Cancelled or FileChanged when the second read stopped for that; None otherwise, also when
    // a field cannot be had (it keeps its number's text).
    TableReadError readPendingTexts();
    static TableReadError stopped(TableReadError error)
    {
        return error == TableReadError::Cancelled || error == TableReadError::FileChanged
            ? error
            : TableReadError::None;
    }
    void givePendingTexts(size_t row, const std::vector<HeadField>& fields);

    // Stores a value field of column c; the fast path for plain numbers lies in readBody().
    void storeValue(size_t c, const Field& field)
    {
        const char* begin = field.begin;
        const char* end = field.end;
        trimField(begin, end, field.quoted);
        FieldNumber number;
        switch (classify(begin, end, m_dialect.decimalComma, number)) {
        case FieldClass::Number:
            m_columns[c].addNumber(m_result.data[c], number, begin, end);
            break;
        case FieldClass::Missing:
            m_columns[c].addMissing(m_result.data[c]);
            break;
        case FieldClass::Other:
            m_columns[c].addOther(m_result.data[c], begin, end);
            break;
        }
    }
    void storeRecord(const std::vector<HeadField>& fields, size_t first);

    TableReadResult failure(
        TableReadError error, int64_t line, size_t column = 0, std::string field = {}) const
    {
        TableReadResult failed = failedRead(error, line);
        failed.errorColumn = int(std::min<size_t>(column, INT_MAX));
        if (column >= 1 && column <= m_result.colNames.size())
            failed.errorLabel = m_result.colNames[column - 1];
        failed.errorField = std::move(field);
        return failed;
    }
    TableReadResult varying(int64_t line, size_t fields, size_t column, std::string field) const
    {
        TableReadResult failed = failure(TableReadError::VaryingColumns, line, column, std::move(field));
        failed.errorFields = int(std::min<size_t>(fields, INT_MAX));
        failed.expectedFields = int(m_fieldsPerRow);
        return failed;
    }

    // The failure when the bytes stopped coming, or the one given.
    TableReadResult stoppedOr(TableReadResult&& failed) const
    {
        return m_blocks.error() != TableReadError::None ? failedRead(m_blocks.error()) : std::move(failed);
    }

    TextBlocks& m_blocks;
    Again m_again;
    Dialect m_dialect;
    TableReadResult m_result;
    std::vector<ColumnBuilder> m_columns;
    size_t m_nameOffset = 0; // 1 when every data line starts with its row name
    size_t m_fieldsPerRow = 0;
    size_t m_memory = FileBytes::memoryLimit(); // when the read begins
};

void Reader::storeRecord(const std::vector<HeadField>& fields, size_t first)
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const HeadField& field = fields[first + c];
        storeValue(c, Field { field.text.data(), field.text.data() + field.text.size(), field.quoted });
    }
}

TableReadResult Reader::read()
{
    // More than the layout's bytes after a byte-order mark, to tell whether they are all.
    if (!m_blocks.start(kLayoutBytes + 3))
        return failedRead(m_blocks.error());
    const char* begin = skipByteOrderMark(m_blocks.data(), m_blocks.end());
    if (begin == m_blocks.end())
        return failedRead(TableReadError::EmptyFile);
    m_dialect = findDialect(begin, m_blocks.held(), !m_blocks.through());

    Records records(begin, m_blocks.end(), m_dialect, &m_blocks);
    TableReadResult failed;
    if (!readHead(records, failed) || !readBody(records, failed))
        return stoppedOr(std::move(failed));
    if (m_blocks.error() != TableReadError::None)
        return failedRead(m_blocks.error());
    if (const TableReadError again = readPendingTexts(); again != TableReadError::None)
        return failedRead(again);

    // A table of numbers only, wide ones above all, keeps no kinds or texts at all.
    const bool numbersOnly = std::all_of(
        m_columns.begin(), m_columns.end(), [](const ColumnBuilder& column) { return column.numbers(); });
    if (!numbersOnly) {
        m_result.kinds.resize(m_columns.size());
        m_result.texts.resize(m_columns.size());
        for (size_t c = 0; c < m_columns.size(); ++c)
            m_columns[c].finish(m_result.data[c], m_result.texts[c], m_result.kinds[c]);
    }
    std::vector<ColumnBuilder>().swap(m_columns);
    return finishRead(std::move(m_result), kTableRows);
}

bool Reader::readHead(Records& records, TableReadResult& failed)
{
    const char shown = m_dialect.separator == '\n' ? 0 : m_dialect.separator;
    KTRACE << "Seperator : " << QLatin1String(&shown, shown ? 1 : 0);

    std::vector<HeadField> list1;
    std::vector<HeadField> list2;
    int64_t openLine = 0;
    if (!records.toRecord(false)) {
        failed = failedRead(TableReadError::NoFields, 1);
        return false;
    }
    if (!readRecord(records, list1, openLine)) {
        failed = failure(TableReadError::OpenQuote, openLine, list1.size() + 1);
        return false;
    }
    const size_t fields1 = list1.size();
    if (fields1 < 1) {
        failed = failedRead(TableReadError::NoFields, 1);
        return false;
    }
    if (fields1 > size_t(INT_MAX) - 1) {
        failed = failedRead(TableReadError::TooLarge, 1);
        return false;
    }
    const bool hasLine2 = records.toRecord(false);
    const int64_t line2Number = records.lineNumber();
    if (m_blocks.error() != TableReadError::None)
        return false;
    const size_t line2Start = m_blocks.offsetOf(records.pos());
    if (hasLine2 && !readRecord(records, list2, openLine)) {
        failed = failure(TableReadError::OpenQuote, openLine, list2.size() + 1);
        return false;
    }
    const size_t fields2 = list2.size();
    KTRACE << qulonglong(fields1) << " " << qulonglong(fields2);

    // Line 1 holds labels when line 2 has more fields (each line then starts with a row
    // name), or as many and in some column line 1 has a word where line 2 has a number. Such
    // a header with an empty first field stands over a column of row names.
    bool header = fields2 > fields1;
    m_nameOffset = header ? 1 : 0;
    if (fields2 == fields1) {
        FieldNumber number;
        for (size_t c = 0; c < fields1 && !header; ++c) {
            const HeadField& above = list1[c];
            const HeadField& below = list2[c];
            Field a { above.text.data(), above.text.data() + above.text.size(), above.quoted };
            Field b { below.text.data(), below.text.data() + below.text.size(), below.quoted };
            trimField(a.begin, a.end, a.quoted);
            trimField(b.begin, b.end, b.quoted);
            header = classify(a.begin, a.end, m_dialect.decimalComma, number) == FieldClass::Other
                && !isTruthWord(a.begin, a.end)
                && (classify(b.begin, b.end, m_dialect.decimalComma, number) == FieldClass::Number
                    || isTruthWord(b.begin, b.end));
        }
        if (header && fields1 >= 2) {
            const std::string first = nameOf(
                { list1[0].text.data(), list1[0].text.data() + list1[0].text.size(), list1[0].quoted },
                m_dialect);
            m_nameOffset = first.empty() ? 1 : 0;
        }
    }
    m_result.separator = shown;
    m_result.labelled = header;
    const size_t colCount = fields1 - (fields2 == fields1 ? m_nameOffset : 0);
    m_result.colCount = int(colCount);
    m_fieldsPerRow = colCount + m_nameOffset;
    m_columns.resize(colCount);
    if (header) {
        KTRACE << "Lables vorhanden";
    }

    // Room for all rows before the first value: a wide table would otherwise grow each of
    // its many columns twice. Line 2 is a typical line; line 1 may be the labels.
    const size_t line2End = m_blocks.offsetOf(records.pos());
    const size_t bytesLeft = hasLine2 ? m_blocks.total() - std::min(m_blocks.total(), line2Start) : 0;
    const size_t reserveRows = estimateRows(bytesLeft, line2End - line2Start, m_fieldsPerRow);
    m_result.data.resize(colCount);
    for (auto& column : m_result.data)
        column.reserve(reserveRows);
    if (m_nameOffset)
        m_result.rowNames.reserve(reserveRows);

    if (header) {
        m_result.colNames.reserve(colCount);
        for (size_t c = fields1 - colCount; c < fields1; ++c) {
            const HeadField& label = list1[c];
            m_result.colNames.push_back(nameOf(
                { label.text.data(), label.text.data() + label.text.size(), label.quoted }, m_dialect));
        }
        m_result.rowNames.push_back(
            nameOf({ list2[0].text.data(), list2[0].text.data() + list2[0].text.size(), list2[0].quoted },
                m_dialect));
        if (m_nameOffset == 0)
            m_result.rowNames.clear();
        storeRecord(list2, m_nameOffset);
    } else {
        storeRecord(list1, 0);
        // A file of one line has one row; a second line with fewer fields than the first
        // has a wrong number of columns. Either way no field past the line's own is read.
        if (!hasLine2) {
            failed = failedRead(TableReadError::TooFewRows);
            return false;
        }
        if (fields2 < colCount) {
            failed = varying(line2Number, fields2, 0, {});
            return false;
        }
        storeRecord(list2, 0);
    }
    return true;
}

bool Reader::roomToGrow(size_t rows, Records& records) const
{
    size_t held = m_result.rowNames.capacity() * sizeof(std::string);
    size_t largest = 0;
    bool full = false;
    for (const NumberColumn& column : m_result.data) {
        held += column.bytes();
        largest = std::max(largest, column.bytes());
        full = full || column.capacity() <= column.size();
    }
    // The rows to come, at the rows per byte so far; a source that gives more bytes than it
    // stated (a gzip trailer counts modulo 4 GiB) gives no telling.
    const size_t done = m_blocks.offsetOf(records.pos());
    const size_t total = m_blocks.total();
    const double expected = done > 0 && total > done ? double(rows) * double(total) / double(done) : HUGE_VAL;
    size_t capacity = SIZE_MAX;
    for (const NumberColumn& column : m_result.data)
        capacity = std::min(capacity, column.capacity());
    if (!full && expected <= double(capacity))
        return held <= m_memory; // the room reserved holds the rest
    // A column grows by half its room, in place where its block is large; a smaller block may be
    // copied, holding the old room too for a moment (counted as the largest column's).
    return held + held / 2 + largest <= m_memory;
}

bool Reader::readBody(Records& records, TableReadResult& failed)
{
    const bool trace = lcKestrovTrace().isDebugEnabled();
    const char separator = m_dialect.separator;
    const size_t fieldsPerRow = m_fieldsPerRow;
    const size_t nameOffset = m_nameOffset;
    // The rows that an int counts, and the memory looked at every so many rows: a file whose
    // table would outgrow what the process can take (a small gzip file can expand without end)
    // stops here, before memory runs out.
    const size_t mostRows = INT_MAX;
    constexpr size_t kMemoryCheckRows = size_t(1) << 16;
    size_t rows = m_result.labelled ? 1 : 2; // from the head
    // The position moves on with the records; the end changes with the chunk.
    const char*& p = records.pos();
    FieldNumber number;
    Field field;
    while (records.available()) {
        const int64_t lineNumber = records.lineNumber();
        if (records.skipIgnoredLine(true))
            continue;
        if (++rows > mostRows || (rows % kMemoryCheckRows == 0 && !roomToGrow(rows, records))) {
            failed = failedRead(TableReadError::TooLarge, lineNumber);
            return false;
        }
        const char* end = records.end();
        records.startRecord();
        size_t count = 0;
        while (records.toField()) {
            if (count >= nameOffset && count < fieldsPerRow) {
                // A plain number that ends at a separator or the line end needs no other look.
                const size_t c = count - nameOffset;
                const char* stop = parsePlainNumber(p, end, number);
                if (stop && (atLineEnd(stop, end) || *stop == separator)) {
                    m_columns[c].addNumber(m_result.data[c], number, p, stop);
                    p = stop;
                    ++count;
                    continue;
                }
            }
            const int64_t fieldLine = records.lineNumber();
            if (!records.scan(field)) {
                failed = failure(TableReadError::OpenQuote, fieldLine, count + 1 - nameOffset);
                return false;
            }
            end = records.end();
            if (count == fieldsPerRow) {
                // One field too many: the rest of the line is counted for the message.
                const std::string extra(field.begin, field.end);
                size_t fields = count + 1;
                while (records.toField() && records.scan(field))
                    ++fields;
                failed = varying(lineNumber, fields, count + 1 - nameOffset, extra);
                return false;
            }
            if (count < nameOffset) {
                m_result.rowNames.push_back(nameOf(field, m_dialect));
                if (trace)
                    TraceLine() << "stored dat_name : " << m_result.rowNames.back();
            } else {
                storeValue(count - nameOffset, field);
            }
            ++count;
        }
        if (count != fieldsPerRow) {
            failed = varying(lineNumber, count, 0, {});
            return false;
        }
    }
    return true;
}

TableReadError Reader::readPendingTexts()
{
    size_t rows = 0;
    for (const ColumnBuilder& column : m_columns)
        rows = std::max(rows, column.pendingRows());
    if (rows == 0)
        return TableReadError::None;
    // The fields are read again from the start: a table's numbers are not kept as text in case
    // their column turns out to hold words, which few columns do.
    MemorySource memory(m_again.begin, m_again.end, size_t(m_again.end - m_again.begin));
    ByteSource* source = m_again.source ? m_again.source : &memory;
    if (!source->restart())
        return TableReadError::None;
    TextBlocks blocks(*source, m_again.source ? m_again.size : size_t(m_again.end - m_again.begin),
        m_again.blockSize, m_again.progress);
    if (!blocks.start(kLayoutBytes + 3))
        return stopped(blocks.error());
    Records records(skipByteOrderMark(blocks.data(), blocks.end()), blocks.end(), m_dialect, &blocks);
    std::vector<HeadField> fields;
    int64_t openLine = 0;
    size_t row = 0;
    bool head = true;
    if (m_result.labelled && !(records.toRecord(false) && readRecord(records, fields, openLine)))
        return stopped(blocks.error());
    while (row < rows && records.toRecord(!head)) {
        if (!readRecord(records, fields, openLine))
            break;
        givePendingTexts(row++, fields);
        head = row < (m_result.labelled ? 1u : 2u);
    }
    return stopped(blocks.error());
}

void Reader::givePendingTexts(size_t row, const std::vector<HeadField>& fields)
{
    if (fields.size() < m_fieldsPerRow)
        return; // the file changed since it was read
    for (size_t c = 0; c < m_columns.size(); ++c) {
        ColumnBuilder& column = m_columns[c];
        if (row >= column.pendingRows() || !column.pending(row))
            continue;
        const HeadField& field = fields[c + m_nameOffset];
        const char* begin = field.text.data();
        const char* end = begin + field.text.size();
        trimField(begin, end, field.quoted);
        // Only a field that still reads as the number held gives its text.
        FieldNumber number;
        if (classify(begin, end, m_dialect.decimalComma, number) == FieldClass::Number
            && column.pendingValue(row) == number.value)
            column.setPendingText(row, begin, end);
    }
}

} // namespace

TableReadResult readDelimitedTable(const char* begin, const char* end, ReadProgress* progress) noexcept
{
    try {
        if (TextSource::wouldConvert(begin, end)) {
            MemorySource memory(begin, end, size_t(end - begin));
            return readDelimitedTable(memory, size_t(end - begin), progress);
        }
        TextBlocks blocks(begin, end, ReadProgress::reportInterval, progress);
        Reader::Again again;
        again.begin = begin;
        again.end = end;
        again.progress = progress;
        return Reader(blocks, again).read();
    } catch (...) {
        return failedRead(TableReadError::TooLarge);
    }
}

TableReadResult readDelimitedTable(
    ByteSource& source, size_t size, ReadProgress* progress, size_t blockSize) noexcept
{
    try {
        TextSource text(source);
        if (!text.start()) {
            // A text that cannot be read (or is refused) fails as the stream does.
            const TableReadError error = text.failure();
            return failedRead(error == TableReadError::None ? TableReadError::ReadFailed : error);
        }
        TextBlocks blocks(text, size, blockSize, progress);
        Reader::Again again;
        again.source = &text;
        again.size = size;
        again.blockSize = blockSize;
        again.progress = progress;
        return Reader(blocks, again).read();
    } catch (...) {
        return failedRead(TableReadError::TooLarge);
    }
}
