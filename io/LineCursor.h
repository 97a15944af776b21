#pragma once

// Walking the bytes of a text file line by line, and a line field by field, for the readers.
// Everything here is inline: the readers call it for every line.

#include <cstddef>
#include <cstring>

// The first separator in [begin, end), or end when there is none.
inline const char* findSeparator(const char* begin, const char* end, char separator)
{
    const auto* stop = static_cast<const char*>(std::memchr(begin, separator, size_t(end - begin)));
    return stop ? stop : end;
}

// One line without its line end. length counts the line end too, as the rule that skips
// lines of at most one character counts it.
struct Line
{
    const char* begin = nullptr;
    const char* end = nullptr;
    size_t length = 0;
};

class LineCursor
{
public:
    LineCursor(const char* begin, const char* end)
        : m_pos(begin)
        , m_end(end)
    { }

    bool atEnd() const { return m_pos >= m_end; }
    const char* pos() const { return m_pos; }

    // Text mode: a line ends at "\n", and a "\r" right before it is dropped.
    Line next()
    {
        Line line;
        line.begin = m_pos;
        const auto* newline = static_cast<const char*>(std::memchr(m_pos, '\n', size_t(m_end - m_pos)));
        if (newline) {
            line.end = newline;
            if (line.end > line.begin && line.end[-1] == '\r')
                --line.end;
            line.length = size_t(line.end - line.begin) + 1;
            m_pos = newline + 1;
        } else {
            line.end = m_end;
            line.length = size_t(line.end - line.begin);
            m_pos = m_end;
        }
        return line;
    }

private:
    const char* m_pos;
    const char* m_end;
};

// Walks the fields of a line: the non-empty pieces between separators.
class FieldCursor
{
public:
    FieldCursor(const Line& line, char separator)
        : m_pos(line.begin)
        , m_end(line.end)
        , m_separator(separator)
    { }

    bool next(const char*& begin, const char*& end)
    {
        while (m_pos < m_end && *m_pos == m_separator)
            ++m_pos;
        if (m_pos == m_end)
            return false;
        begin = m_pos;
        m_pos = findSeparator(m_pos, m_end, m_separator);
        end = m_pos;
        return true;
    }

private:
    const char* m_pos;
    const char* m_end;
    char m_separator;
};
