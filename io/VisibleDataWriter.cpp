#include "io/VisibleDataWriter.h"

#include <charconv>
#include <cmath>

#include "io/AtomicFile.h"
#include "io/NumberField.h"

namespace {

// Bytes collected before they are handed to the file; keeps the write calls few.
constexpr qsizetype kChunkBytes = 64 * 1024;

// Whether a text needs quotes to read back as itself from a tab-separated line: a tab, a
// line break or a quote in it, or white space at an end, which reading trims.
bool needsQuotes(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text) {
        if (ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'"')
            return true;
    }
    const auto space = [](QChar ch) { return ch.unicode() <= 0xff && isFieldSpace(uchar(ch.unicode())); };
    return space(text.front()) || space(text.back());
}

// A table's texts are its file's bytes, one character each (Latin-1), and go back as those
// bytes; only a text typed with characters beyond them is written as UTF-8. A text that the
// line could not hold as it is goes in double quotes, a quote in it doubled, as the readers
// take quoted fields.
void appendText(QByteArray& line, const QString& text)
{
    bool latin1 = true;
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff) {
            latin1 = false;
            break;
        }
    }
    const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    if (!needsQuotes(text)) {
        line.append(bytes);
        return;
    }
    line.append('"');
    for (const char c : bytes) {
        if (c == '"')
            line.append('"');
        line.append(c);
    }
    line.append('"');
}
// Longest %g text of a double with six significant digits: "-1.23457e-308" has 13 characters.
constexpr int kNumberChars = 32;

// Collects the lines and passes them to the file in chunks.
class ChunkedOutput
{
public:
    explicit ChunkedOutput(AtomicFile& file)
        : m_file(file)
    {
        m_buffer.reserve(kChunkBytes + kNumberChars);
    }

    QByteArray& buffer() { return m_buffer; }

    // The final tab of a line becomes its line feed; a line without values is a lone line feed.
    void endLine(bool lineHasValues)
    {
        if (lineHasValues)
            m_buffer.back() = '\n';
        else
            m_buffer.append('\n');
        if (m_buffer.size() >= kChunkBytes)
            flush();
    }

    bool flush()
    {
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
        return m_ok;
    }

    bool ok() const { return m_ok; }

private:
    AtomicFile& m_file;
    QByteArray m_buffer;
    bool m_ok = true;
};

template<class WriteLines>
VisibleDataWriter::Result writeFile(const QString& fileName, QString* reason, WriteLines writeLines)
{
    AtomicFile file(fileName);
    const auto failed = [&file, reason](VisibleDataWriter::Result result) {
        if (reason)
            *reason = file.errorString();
        return result;
    };
    // Text mode: each line feed becomes the platform's line end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return failed(VisibleDataWriter::Result::CannotCreate);
    ChunkedOutput out(file);
    writeLines(out);
    // A write cut short anywhere (a full disk, a file size limit) makes the commit fail.
    if (!out.flush() || !file.commit())
        return failed(VisibleDataWriter::Result::WriteFailed);
    return VisibleDataWriter::Result::Written;
}

} // namespace

// True when v lies exactly halfway between two six-digit decimals (its exact value has
// seven significant digits, the last a 5). A double made from a float is that exact value
// only if its shortest spelling says so: any shorter decimal would be far from it.
static bool isSixDigitTie(double v)
{
    char text[kNumberChars];
    const auto [end, ec] = std::to_chars(text, text + kNumberChars, v, std::chars_format::scientific);
    if (ec != std::errc())
        return false;
    int digits = 0;
    char last = 0;
    for (const char* p = text; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digits;
            last = *p;
        }
    }
    return digits == 7 && last == '5';
}

void VisibleDataWriter::appendNumber(QByteArray& line, float value)
{
    double v = value;
    // QString::number writes "nan" without a sign and zero without one.
    if (std::isnan(v)) {
        line.append("nan");
        return;
    }
    if (v == 0.0) {
        line.append('0');
        return;
    }
    // printf's %.6g rounds a tie to even, QString::number away from zero; follow QString,
    // so that a file agrees with the grid. One ulp of a double moves the tie off its middle
    // and changes nothing else at six digits.
    if (isSixDigitTie(v))
        v = std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL);
    char text[kNumberChars];
    const auto [end, ec] = std::to_chars(text, text + kNumberChars, v, std::chars_format::general, 6);
    if (ec == std::errc())
        line.append(text, qsizetype(end - text));
}

VisibleDataWriter::Result VisibleDataWriter::writeRows(
    const QString& fileName, const std::vector<std::vector<float>>& rows, QString* reason)
{
    return writeFile(fileName, reason, [&rows](ChunkedOutput& out) {
        for (const std::vector<float>& row : rows) {
            for (const float value : row) {
                appendNumber(out.buffer(), value);
                out.buffer().append('\t');
            }
            out.endLine(!row.empty());
        }
    });
}

VisibleDataWriter::Result VisibleDataWriter::writeTableRows(const QString& fileName,
    const std::vector<const float*>& columns, const int* rows, std::size_t rowCount, QString* reason)
{
    return writeFile(fileName, reason, [&](ChunkedOutput& out) {
        for (std::size_t i = 0; i < rowCount; ++i) {
            for (const float* column : columns) {
                appendNumber(out.buffer(), column[rows[i]]);
                out.buffer().append('\t');
            }
            out.endLine(!columns.empty());
        }
    });
}

VisibleDataWriter::Result VisibleDataWriter::writeCells(
    const QString& fileName, int rowCount, int columnCount, const CellText& cellText, QString* reason)
{
    return writeFile(fileName, reason, [&](ChunkedOutput& out) {
        for (int i = 0; i < rowCount; ++i) {
            for (int j = 0; j < columnCount; ++j) {
                appendText(out.buffer(), cellText(i, j));
                out.buffer().append('\t');
            }
            out.endLine(columnCount > 0);
        }
    });
}
