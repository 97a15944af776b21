#pragma once

// Slow, plain readers of the delimited-text and PDB formats, written straight from the
// rules of the formats with Qt's own line and number handling: the fuzz targets compare
// the real readers with them. Every number goes through QString::toDouble(), with the two words
// it does not take that the readers take: "infinity" (inf) and a signed "nan" (missing).

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io/DateField.h"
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

// A text as the readers take it: UTF-16 (after its byte-order mark) as UTF-8, an unpaired
// surrogate and an odd last byte as U+FFFD; and carriage returns alone for line ends (the first
// 65,540 bytes hold one and no line feed, as decoded) as line feeds. False for UTF-32.
inline bool readersText(const QByteArray& file, QByteArray& text)
{
    if (file.startsWith(QByteArray("\xFF\xFE\x00\x00", 4))
        || file.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return false;
    constexpr qsizetype kFirstBlock = 64 * 1024 + 4;
    const bool little = file.startsWith("\xFF\xFE");
    const bool big = file.startsWith("\xFE\xFF");
    // Decodes raw UTF-16 bytes; with `whole` false a pair or unit cut off at the end is left out.
    const auto decode = [&](const QByteArray& raw, bool whole) {
        QString out;
        const auto unit = [&](qsizetype i) {
            const auto a = uchar(raw[i]);
            const auto b = uchar(raw[i + 1]);
            return char16_t(little ? (b << 8 | a) : (a << 8 | b));
        };
        qsizetype i = 0;
        while (i + 2 <= raw.size()) {
            const char16_t u = unit(i);
            if (QChar::isHighSurrogate(u)) {
                if (i + 4 > raw.size() && !whole)
                    break;
                if (i + 4 <= raw.size() && QChar::isLowSurrogate(unit(i + 2))) {
                    out += QChar(u);
                    out += QChar(unit(i + 2));
                    i += 4;
                    continue;
                }
                out += QChar(0xFFFD);
            } else if (QChar::isLowSurrogate(u)) {
                out += QChar(0xFFFD);
            } else {
                out += QChar(u);
            }
            i += 2;
        }
        if (whole && i < raw.size())
            out += QChar(0xFFFD);
        return out.toUtf8();
    };
    QByteArray first;
    if (little || big) {
        text = decode(file.mid(2), true);
        first = decode(file.mid(2, kFirstBlock - 2), file.size() <= kFirstBlock);
    } else {
        text = file;
        first = file.left(kFirstBlock);
    }
    if (!first.contains('\n') && first.contains('\r'))
        text.replace('\r', '\n');
    return true;
}

// A number as the readers take it: as Qt converts it, and "infinity" and a signed "nan".
inline bool toNumber(const QByteArray& field, double& value)
{
    bool ok = false;
    const QString text = QString::fromLatin1(field);
    const double converted = text.toDouble(&ok);
    if (ok) {
        value = converted;
        return true;
    }
    QString word = text.trimmed().toLower();
    const bool negative = word.startsWith(u'-');
    if (word.startsWith(u'-') || word.startsWith(u'+'))
        word.remove(0, 1);
    if (word == u"infinity") {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (word == u"nan") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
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

// A delimited table, read straight from its rules one byte at a time.
namespace table {

struct Field
{
    QByteArray text;
    bool quoted = false;
};

struct Record
{
    int line = 0; // where it starts, counting from 1
    QList<Field> fields;
    bool open = false; // a quote ran to the end of the bytes
    int openLine = 0;
};

struct Dialect
{
    char separator = '\n';
    bool collapse = true;
    bool decimalComma = false;
};

inline bool lineEndAt(const QByteArray& b, qsizetype i)
{
    return i >= b.size() || b[i] == '\n' || (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n');
}

inline qsizetype afterLineEnd(const QByteArray& b, qsizetype i)
{
    if (i >= b.size())
        return b.size();
    return i + (b[i] == '\n' ? 1 : 2);
}

// Reads the field at i up to the separator or line end; a field that opens with a quote
// (after blanks) runs to its closing quote, "" standing for one quote; bytes after the
// closing quote join the field. Counts line breaks inside quotes into line.
inline bool readField(const QByteArray& b, qsizetype& i, const Dialect& d, Field& field, int& line)
{
    qsizetype q = i;
    while (q < b.size() && (b[q] == ' ' || b[q] == '\t') && b[q] != d.separator)
        ++q;
    field = Field();
    if (q < b.size() && b[q] == '"') {
        field.quoted = true;
        qsizetype k = q + 1;
        while (true) {
            if (k >= b.size())
                return false;
            if (b[k] == '"') {
                if (k + 1 < b.size() && b[k + 1] == '"') {
                    field.text += '"';
                    k += 2;
                    continue;
                }
                break;
            }
            if (b[k] == '\r') { // a run of them before a line break goes with it
                qsizetype run = k;
                while (run < b.size() && b[run] == '\r')
                    ++run;
                if (run < b.size() && b[run] == '\n') {
                    k = run;
                    continue;
                }
            }
            if (b[k] == '\n')
                ++line;
            field.text += b[k];
            ++k;
        }
        ++k;
        qsizetype stop = k;
        while (stop < b.size() && b[stop] != d.separator && !lineEndAt(b, stop))
            ++stop;
        const QByteArray tail = b.mid(k, stop - k);
        bool onlyBlanks = true;
        for (char c : tail)
            onlyBlanks = onlyBlanks && (c == ' ' || c == '\t');
        if (!onlyBlanks)
            field.text += tail;
        i = stop;
        return true;
    }
    qsizetype stop = i;
    while (stop < b.size() && b[stop] != d.separator && b[stop] != '\n')
        ++stop;
    if (stop < b.size() && b[stop] == '\n' && stop > i && b[stop - 1] == '\r')
        --stop;
    field.text = b.mid(i, stop - i);
    i = stop;
    return true;
}

// The record at i; i moves past it and line counts the lines passed.
inline Record readRecord(const QByteArray& b, qsizetype& i, const Dialect& d, int& line)
{
    Record record;
    record.line = line + 1;
    bool due = true;
    while (true) {
        if (d.collapse) {
            while (d.separator != '\n' && i < b.size() && b[i] == d.separator)
                ++i;
            if (lineEndAt(b, i))
                break;
        } else if (!due) {
            if (i < b.size() && b[i] == d.separator)
                ++i;
            else
                break;
        }
        due = false;
        const int fieldLine = line + 1;
        Field field;
        if (!readField(b, i, d, field, line)) {
            record.open = true;
            record.openLine = fieldLine;
            i = b.size();
            return record;
        }
        record.fields.append(field);
    }
    if (i < b.size())
        ++line;
    i = afterLineEnd(b, i);
    return record;
}

inline bool shortLineAt(const QByteArray& b, qsizetype i)
{
    return b.size() - i == 1 || b[i] == '\n' || (b[i] == '\r' && b[i + 1] == '\n');
}

inline Dialect dialectOf(char separator, bool collapseTabs)
{
    Dialect d;
    d.separator = separator ? separator : '\n';
    d.collapse = separator == ' ' || separator == 0 || (separator == '\t' && collapseTabs);
    d.decimalComma = separator == ';';
    return d;
}

// Whether the line at i holds nothing but spaces, tabs and carriage returns; next is then where
// the line after it starts.
inline bool blankLineAt(const QByteArray& b, qsizetype i, const Dialect&, qsizetype& next)
{
    qsizetype k = i;
    for (; k < b.size() && b[k] != '\n'; ++k) {
        const char c = b[k];
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    if (k == i && k >= b.size())
        return false;
    next = k < b.size() ? k + 1 : k;
    return true;
}

// Passes the blank lines at i, counting them into line.
inline void passBlankLines(const QByteArray& b, qsizetype& i, const Dialect& d, int& line)
{
    qsizetype next = 0;
    while (blankLineAt(b, i, d, next)) {
        if (next > i && b[next - 1] == '\n')
            ++line;
        i = next;
    }
}

enum class Class
{
    Number,
    Missing,
    Other,
};

inline Class classify(const Field& field, const Dialect& d, double& value);

// The field counts of the first records of the prefix, whether a number is among the fields read
// (of a record cut off or left open too), and whether a quote stays open.
inline QList<qsizetype> layoutCounts(const QByteArray& prefix, bool limited, const Dialect& d,
    bool& anyNumber, bool& openQuote, qsizetype* firstFields = nullptr)
{
    QList<qsizetype> counts;
    anyNumber = false;
    openQuote = false;
    bool first = true;
    qsizetype i = 0;
    int line = 0;
    while (i < prefix.size() && counts.size() < 50) {
        qsizetype next = 0;
        if (blankLineAt(prefix, i, d, next)) {
            i = next;
            continue;
        }
        if (counts.size() >= 2 && shortLineAt(prefix, i)) {
            i = prefix.size() - i == 1 ? prefix.size() : afterLineEnd(prefix, i);
            continue;
        }
        const Record record = readRecord(prefix, i, d, line);
        if (first && firstFields)
            *firstFields = record.fields.size() + (record.open ? 1 : 0);
        first = false;
        for (const Field& field : record.fields) {
            double value = 0;
            anyNumber = anyNumber || classify(field, d, value) == Class::Number;
        }
        openQuote = record.open;
        if (record.open || (limited && i >= prefix.size()))
            break;
        counts.append(record.fields.size());
    }
    return counts;
}

inline Dialect findDialect(const QByteArray& b)
{
    const bool limited = b.size() > 64 * 1024;
    const QByteArray prefix = limited ? b.left(64 * 1024) : b;
    bool quotedFields = false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        quotedFields = quotedFields
            || (prefix[i] == '"' && (i == 0 || prefix[i - 1] == '\t' || prefix[i - 1] == '\n'));
    bool anyNumber = false;
    bool openQuote = false;
    for (const Dialect& d : { dialectOf('\t', false), dialectOf('\t', true), dialectOf(';', false),
             dialectOf(',', false), dialectOf(' ', false) }) {
        const QList<qsizetype> counts = layoutCounts(prefix, limited, d, anyNumber, openQuote);
        bool same = !counts.isEmpty() && (counts.size() == 1 ? counts[0] >= 2 : counts[1] >= 2);
        for (qsizetype k = 2; same && k < counts.size(); ++k)
            same = counts[k] == counts[1];
        if (same && counts.size() > 1)
            same = counts[0] == counts[1] || counts[0] + 1 == counts[1];
        if (same && (d.separator != ' ' || anyNumber))
            return d;
    }
    // The first that cuts line 1 (its first record) into two fields or more.
    for (char candidate : { '\t', ' ', ';', ',' }) {
        const Dialect d = dialectOf(candidate, !quotedFields);
        qsizetype firstFields = 0;
        const QList<qsizetype> counts = layoutCounts(prefix, limited, d, anyNumber, openQuote, &firstFields);
        if (firstFields >= 2)
            return anyNumber || openQuote || counts.size() < 2 ? d : dialectOf(0, true);
    }
    return dialectOf(0, true);
}

inline Class classify(const Field& field, const Dialect& d, double& value)
{
    const QByteArray text = field.quoted ? field.text : QString::fromLatin1(field.text).trimmed().toLatin1();
    if (toNumber(text, value))
        return std::isnan(value) ? Class::Missing : Class::Number;
    if (d.decimalComma && text.count(',') == 1 && !text.contains('.') && text.size() <= 64) {
        QByteArray dotted = text;
        dotted.replace(',', '.');
        if (toNumber(dotted, value))
            return std::isnan(value) ? Class::Missing : Class::Number;
    }
    static const QByteArrayList kCodes { "", "NA", "N/A", "NaN", "nan", "null", "NULL", ".", "?" };
    return kCodes.contains(text) ? Class::Missing : Class::Other;
}

inline QByteArray valueText(const Field& field)
{
    return field.quoted ? field.text : QString::fromLatin1(field.text).trimmed().toLatin1();
}

// TRUE, FALSE in any letter case: under a header they stand where numbers would.
inline bool isTruth(const Field& field)
{
    const QByteArray text = valueText(field).toLower();
    return text == "true" || text == "false";
}

inline std::string nameOf(const Field& field, const Dialect& d)
{
    return (d.collapse ? field.text : valueText(field)).toStdString();
}

inline bool isoDate(const QByteArray& text, DateTime& moment)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"
                       "(?:([Zz])|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(text.trimmed()));
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.year() < 1)
        return false;
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    const int offsetHours = m.captured(10).toInt();
    const int offsetMinutes = m.captured(11).toInt();
    if (hour > 23 || minute > 59 || second > 60 || offsetHours > 23 || offsetMinutes > 59)
        return false;
    // Nanoseconds: the fraction's first nine digits.
    const QString fraction = m.captured(7).left(9);
    const int nanoseconds = fraction.isEmpty() ? 0 : fraction.leftJustified(9, u'0').toInt();
    qint64 seconds = QDate(1970, 1, 1).daysTo(date) * 86400;
    const int offset = (m.captured(9) == u"-" ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    if (!m.captured(4).isEmpty())
        seconds += qint64(hour) * 3600 + qint64(minute) * 60 + second - offset;
    moment = DateTime { seconds, m.captured(4).isEmpty() ? 0 : nanoseconds };
    return true;
}

// The kind and values of one column from its fields in row order.
inline void finishColumn(
    const QList<Field>& fields, const Dialect& d, NumberColumn& values, ColumnKind& kind, ColumnTexts& texts)
{
    bool anyNumber = false;
    bool allDates = true;
    bool anyOther = false;
    std::vector<Class> classes;
    std::vector<double> numbers;
    for (const Field& field : fields) {
        double value = 0;
        const Class c = classify(field, d, value);
        classes.push_back(c);
        numbers.push_back(value);
        DateTime moment;
        anyNumber = anyNumber || c == Class::Number;
        anyOther = anyOther || c == Class::Other;
        if (c == Class::Other && !isoDate(valueText(field), moment))
            allDates = false;
    }
    texts = ColumnTexts();
    values = NumberColumn();
    if (!anyOther) {
        kind = ColumnKind::Numbers;
        for (size_t r = 0; r < classes.size(); ++r)
            values.appendValue(
                classes[r] == Class::Number ? numbers[r] : std::numeric_limits<double>::quiet_NaN());
        return;
    }
    kind = allDates && !anyNumber ? ColumnKind::Dates : ColumnKind::Text;
    std::vector<std::string> rowTexts;
    for (size_t r = 0; r < classes.size(); ++r)
        rowTexts.push_back(valueText(fields[qsizetype(r)]).toStdString());
    if (kind == ColumnKind::Text) {
        for (size_t r = 0; r < classes.size(); ++r) {
            if (classes[r] != Class::Missing)
                texts.names.push_back(rowTexts[r]);
        }
        std::sort(texts.names.begin(), texts.names.end());
        texts.names.erase(std::unique(texts.names.begin(), texts.names.end()), texts.names.end());
        for (size_t r = 0; r < classes.size(); ++r) {
            values.appendValue(classes[r] == Class::Missing
                    ? std::numeric_limits<double>::quiet_NaN()
                    : double(std::lower_bound(texts.names.begin(), texts.names.end(), rowTexts[r])
                        - texts.names.begin()));
        }
        return;
    }
    for (size_t r = 0; r < classes.size(); ++r) {
        if (classes[r] == Class::Missing) {
            texts.codes.push_back(kMissingCode);
            continue;
        }
        const auto found = std::find(texts.names.begin(), texts.names.end(), rowTexts[r]);
        texts.codes.push_back(uint32_t(found - texts.names.begin()));
        if (found == texts.names.end()) {
            DateTime moment;
            isoDate(QByteArray::fromStdString(rowTexts[r]), moment);
            texts.names.push_back(rowTexts[r]);
            texts.moments.push_back(moment);
        }
    }
    texts.origin = *std::min_element(texts.moments.begin(), texts.moments.end());
    // Each distinct moment its seconds after the origin; a later one that a double cannot tell
    // from the one before it one step above that.
    std::vector<DateTime> ascending = texts.moments;
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    std::vector<double> offsets;
    for (const DateTime& moment : ascending) {
        const double exact = secondsBetween(texts.origin, moment);
        offsets.push_back(
            offsets.empty() || exact > offsets.back() ? exact : std::nextafter(offsets.back(), HUGE_VAL));
    }
    for (const uint32_t code : texts.codes) {
        if (code == kMissingCode) {
            values.appendMissing();
            continue;
        }
        const auto at = std::find(ascending.begin(), ascending.end(), texts.moments[code]);
        values.appendValue(offsets[std::size_t(at - ascending.begin())]);
    }
}

} // namespace table

inline TableReadResult readDelimited(const QByteArray& file)
{
    using namespace table;
    QByteArray text;
    if (!readersText(file, text))
        return failure(TableReadError::UnknownEncoding);
    const QByteArray b = withoutByteOrderMark(text);
    if (b.isEmpty())
        return failure(TableReadError::EmptyFile);
    const Dialect d = findDialect(b);
    qsizetype i = 0;
    int line = 0;
    passBlankLines(b, i, d, line);
    if (i >= b.size())
        return failure(TableReadError::NoFields, 1);
    const Record r1 = readRecord(b, i, d, line);
    if (r1.open)
        return failure(TableReadError::OpenQuote, r1.openLine);
    if (r1.fields.isEmpty())
        return failure(TableReadError::NoFields, 1);
    passBlankLines(b, i, d, line);
    const bool hasLine2 = i < b.size();
    const Record r2 = hasLine2 ? readRecord(b, i, d, line) : Record();
    if (r2.open)
        return failure(TableReadError::OpenQuote, r2.openLine);
    const qsizetype k1 = r1.fields.size();
    const qsizetype k2 = r2.fields.size();

    bool header = k2 > k1;
    int nameOffset = header ? 1 : 0;
    if (k1 == k2) {
        for (qsizetype c = 0; c < k1 && !header; ++c) {
            double value = 0;
            header = classify(r1.fields[c], d, value) == Class::Other && !isTruth(r1.fields[c])
                && (classify(r2.fields[c], d, value) == Class::Number || isTruth(r2.fields[c]));
        }
        if (header && k1 >= 2)
            nameOffset = nameOf(r1.fields[0], d).empty() ? 1 : 0;
    }
    const qsizetype colCount = k1 - (k1 == k2 ? nameOffset : 0);
    const qsizetype perRow = colCount + nameOffset;

    TableReadResult result;
    result.separator = d.separator == '\n' ? 0 : d.separator;
    result.labelled = header;
    result.colCount = int(colCount);
    QList<QList<Field>> columns(colCount);
    auto take = [&](const Record& record, qsizetype first) {
        for (qsizetype c = 0; c < colCount; ++c)
            columns[c].append(record.fields[first + c]);
    };
    if (header) {
        for (qsizetype c = k1 - colCount; c < k1; ++c)
            result.colNames.push_back(nameOf(r1.fields[c], d));
        if (nameOffset)
            result.rowNames.push_back(nameOf(r2.fields[0], d));
        take(r2, nameOffset);
    } else {
        take(r1, 0);
        result.colNames = numberNames(int(colCount));
        if (!hasLine2)
            return failure(TableReadError::TooFewRows);
        if (k2 < colCount)
            return failure(TableReadError::VaryingColumns, r2.line);
        take(r2, 0);
    }
    while (i < b.size()) {
        qsizetype next = 0;
        if (blankLineAt(b, i, d, next)) {
            if (b[next - 1] == '\n')
                ++line;
            i = next;
            continue;
        }
        if (shortLineAt(b, i)) {
            i = b.size() - i == 1 ? b.size() : afterLineEnd(b, i);
            ++line;
            continue;
        }
        const Record record = readRecord(b, i, d, line);
        if (record.open) {
            // Fields past the row's end are counted, not read as values, but their quotes count.
            if (record.fields.size() > perRow)
                return failure(TableReadError::VaryingColumns, record.line);
            return failure(TableReadError::OpenQuote, record.openLine);
        }
        if (record.fields.size() != perRow)
            return failure(TableReadError::VaryingColumns, record.line);
        if (nameOffset)
            result.rowNames.push_back(nameOf(record.fields[0], d));
        take(record, nameOffset);
    }
    result.data.resize(size_t(colCount));
    result.kinds.resize(size_t(colCount));
    result.texts.resize(size_t(colCount));
    for (qsizetype c = 0; c < colCount; ++c)
        finishColumn(columns[c], d, result.data[size_t(c)], result.kinds[size_t(c)], result.texts[size_t(c)]);
    // Numbers only: no kinds, no texts.
    if (std::all_of(result.kinds.begin(), result.kinds.end(),
            [](ColumnKind k) { return k == ColumnKind::Numbers; })) {
        result.kinds.clear();
        result.texts.clear();
    }
    result.rowCount = int(result.data[0].size());
    if (result.rowCount < 2)
        return failure(TableReadError::TooFewRows);
    return result;
}

// An atom record is read by its columns when it is long enough to hold the coordinates,
// else split at spaces (which gives the first five only).
inline TableReadResult readPdb(const QByteArray& file)
{
    constexpr int kFive = 5;
    constexpr int kColumns = 14;
    // First and last column of each field, from 1: serial number, residue number, x, y, z, then
    // name, altloc, resname, chain, icode, occupancy, bfactor, element, charge.
    constexpr int kFirst[kColumns] = { 7, 23, 31, 39, 47, 13, 17, 18, 22, 27, 55, 61, 77, 79 };
    constexpr int kLast[kColumns] = { 11, 26, 38, 46, 54, 16, 17, 20, 22, 27, 60, 66, 78, 80 };
    constexpr bool kText[kColumns]
        = { false, false, false, false, false, true, true, true, true, true, false, false, true, true };
    constexpr int kFields[kFive] = { 1, 5, 6, 7, 8 };
    const char* const kLabels[kColumns] = { "1", "2", "3", "4", "5", "name", "altloc", "resname", "chain",
        "icode", "occupancy", "bfactor", "element", "charge" };
    TableReadResult result;
    result.separator = ' ';
    result.labelled = true;
    result.colCount = kColumns;
    result.data.resize(kColumns);
    std::vector<std::vector<QByteArray>> fieldsOf(kColumns); // texts, empty when missing
    for (const QByteArray& line : splitLines(withoutByteOrderMark(file)).text) {
        if (!line.startsWith("ATOM"))
            continue;
        const bool byColumns = line.size() >= kLast[kFive - 1];
        const QByteArrayList list = fields(line, ' ');
        for (int c = 0; c < kColumns; ++c) {
            const QByteArray field
                = byColumns ? line.mid(kFirst[c] - 1, kLast[c] - kFirst[c] + 1) : QByteArray();
            if (kText[c]) {
                // Blanks around the text go; other white space is part of it.
                qsizetype from = 0;
                qsizetype to = field.size();
                while (from < to && field[from] == ' ')
                    ++from;
                while (to > from && field[to - 1] == ' ')
                    --to;
                fieldsOf[size_t(c)].push_back(field.mid(from, to - from));
                continue;
            }
            double value = 0;
            if (c < kFive) {
                const QByteArray text
                    = byColumns ? field : (kFields[c] < list.size() ? list[kFields[c]] : QByteArray());
                if (!toNumber(text, value))
                    value = 0;
            } else if (!byColumns || !toNumber(field, value)) {
                value = std::numeric_limits<double>::quiet_NaN();
            }
            result.data[size_t(c)].appendValue(value);
        }
    }
    result.rowCount = int(result.data[0].size());
    if (result.rowCount == 0)
        return failure(TableReadError::NoAtoms);
    result.kinds.assign(kColumns, ColumnKind::Numbers);
    result.texts.resize(kColumns);
    for (int c = 0; c < kColumns; ++c) {
        result.colNames.push_back(kLabels[c]);
        if (!kText[c])
            continue;
        const std::vector<QByteArray>& texts = fieldsOf[size_t(c)];
        std::vector<std::string> names;
        for (const QByteArray& t : texts) {
            if (!t.isEmpty())
                names.push_back(t.toStdString());
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        NumberColumn& values = result.data[size_t(c)];
        for (const QByteArray& t : texts) {
            values.appendValue(t.isEmpty()
                    ? std::numeric_limits<double>::quiet_NaN()
                    : double(std::lower_bound(names.begin(), names.end(), t.toStdString()) - names.begin()));
        }
        if (!names.empty()) {
            result.kinds[size_t(c)] = ColumnKind::Text;
            result.texts[size_t(c)].names = std::move(names);
        }
    }
    if (std::all_of(result.kinds.begin(), result.kinds.end(),
            [](ColumnKind k) { return k == ColumnKind::Numbers; })) {
        result.kinds.clear();
        result.texts.clear();
    }
    return result;
}

} // namespace reference
