#include "io/VisibleDataWriter.h"

#include "io/AtomicFile.h"
#include "io/NumberField.h"
#include "io/NumberText.h"

namespace {

// Bytes collected before they are handed to the file; keeps the write calls few.
constexpr qsizetype kChunkBytes = 64 * 1024;

// Whether a text needs quotes to read back as itself from a tab-separated line.
bool needsQuotes(const char* begin, const char* end, bool quoteSeparators, bool first)
{
    if (begin == end)
        return true; // an empty field would vanish among tabs that run together
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (c == '\t' || c == '\n' || c == '\r' || c == '"')
            return true;
        if (quoteSeparators && (c == ' ' || c == ';' || c == ','))
            return true;
    }
    if (isFieldSpace(static_cast<unsigned char>(*begin)) || isFieldSpace(static_cast<unsigned char>(end[-1])))
        return true;
    // A file that starts with these bytes would be read as UTF-16, or without them.
    const auto starts = [&](const char* mark) {
        const qsizetype size = qsizetype(qstrlen(mark));
        return end - begin >= size && QByteArrayView(begin, size) == QByteArrayView(mark, size);
    };
    return first && (starts("\xEF\xBB\xBF") || starts("\xFF\xFE") || starts("\xFE\xFF"));
}

} // namespace

void VisibleDataWriter::appendNumber(QByteArray& line, double value)
{
    char text[kNumberTextSize];
    const char* end = writeNumberText(text, value);
    line.append(text, qsizetype(end - text));
}

void VisibleDataWriter::appendText(
    QByteArray& line, const char* begin, const char* end, bool quoteSeparators, bool first)
{
    if (!needsQuotes(begin, end, quoteSeparators, first)) {
        line.append(begin, qsizetype(end - begin));
        return;
    }
    line.append('"');
    for (const char* p = begin; p < end; ++p) {
        if (*p == '"')
            line.append('"');
        line.append(*p);
    }
    line.append('"');
}

void VisibleDataWriter::appendText(QByteArray& line, const QString& text, bool quoteSeparators, bool first)
{
    const QByteArray bytes = text.toUtf8();
    appendText(line, bytes.constData(), bytes.constData() + bytes.size(), quoteSeparators, first);
}

VisibleDataWriter::Result VisibleDataWriter::writeLines(
    const QString& fileName, std::size_t lineCount, const AppendLine& appendLine, QString* reason)
{
    AtomicFile file(fileName);
    const auto failed = [&file, reason](Result result) {
        if (reason)
            *reason = file.errorString();
        return result;
    };
    // Text mode: each line feed becomes the platform's line end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return failed(Result::CannotCreate);
    QByteArray buffer;
    buffer.reserve(kChunkBytes + 1024);
    bool ok = true;
    const auto flush = [&] {
        if (!buffer.isEmpty() && file.write(buffer) != buffer.size())
            ok = false;
        buffer.clear();
    };
    for (std::size_t i = 0; i < lineCount && ok; ++i) {
        appendLine(buffer, i);
        buffer.append('\n');
        if (buffer.size() >= kChunkBytes)
            flush();
    }
    flush();
    // A write cut short anywhere (a full disk, a file size limit) makes the commit fail.
    if (!ok || !file.commit())
        return failed(Result::WriteFailed);
    return Result::Written;
}
