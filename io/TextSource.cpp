/*
 * Turns a source's bytes into UTF-8 text with line feeds, deciding how from the first block.
 * start() fills m_raw, settles the encoding and the line ends and leaves that block's text in
 * m_out; it must succeed before read() gives anything. read() hands out m_out first; after that
 * UTF-16 goes on through take(), decode() and m_out, while other text is read straight into the
 * caller's buffer. restart() rewinds the source and decides anew.
 */
#include "io/TextSource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Bytes of UTF-16 decoded at a time.
constexpr std::size_t kChunk = std::size_t(256) * 1024;
constexpr char32_t kReplacement = 0xFFFD;

bool startsWith(const char* begin, const char* end, const char* mark, std::size_t size)
{
    return std::size_t(end - begin) >= size && std::memcmp(begin, mark, size) == 0;
}

// The little-endian mark FF FE 00 00 also begins with the UTF-16 mark FF FE, so start() asks this
// before it looks for UTF-16.
bool isUtf32(const char* begin, const char* end)
{
    return startsWith(begin, end, "\xFF\xFE\x00\x00", 4) || startsWith(begin, end, "\x00\x00\xFE\xFF", 4);
}

// Lines end with carriage returns alone: the block holds one and no line feed.
bool carriageReturnsAlone(const char* begin, const char* end)
{
    const auto size = std::size_t(end - begin);
    return !std::memchr(begin, '\n', size) && std::memchr(begin, '\r', size);
}

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void appendUtf8(std::vector<char>& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

void mapCarriageReturns(char* begin, char* end)
{
    for (char* p = begin; (p = static_cast<char*>(std::memchr(p, '\r', std::size_t(end - p)))); ++p)
        *p = '\n';
}

} // namespace

bool TextSource::wouldConvert(const char* begin, const char* end) noexcept
{
    const char* first = begin + std::min(std::size_t(end - begin), kFirstBlock);
    return startsWith(begin, end, "\xFF\xFE", 2) || startsWith(begin, end, "\xFE\xFF", 2)
        || isUtf32(begin, end) || carriageReturnsAlone(begin, first);
}

// size is what m_raw shall hold in all, not what to add; short reads are repeated until it is
// reached or the source ends. When a read fails m_error stays None, so failure() passes on the
// source's reason.
bool TextSource::take(std::size_t size) noexcept
{
    try {
        while (m_raw.size() < size && !m_sourceDone) {
            const std::size_t held = m_raw.size();
            m_raw.resize(size);
            const ptrdiff_t got = m_source.read(m_raw.data() + held, size - held);
            if (got < 0) {
                m_raw.resize(held);
                return false;
            }
            m_raw.resize(held + std::size_t(got));
            m_taken += std::size_t(got);
            if (got == 0)
                m_sourceDone = true;
        }
        return true;
    } catch (const std::bad_alloc&) {
        m_error = TableReadError::TooLarge;
        return false;
    }
}

bool TextSource::start() noexcept
{
    m_error = TableReadError::None;
    m_raw.clear();
    m_out.clear();
    m_outPos = 0;
    m_taken = 0;
    m_sourceDone = false;
    m_utf16 = m_bigEndian = m_carriageReturns = false;
    if (!take(kFirstBlock))
        return false;
    const char* begin = m_raw.data();
    const char* end = begin + m_raw.size();
    if (isUtf32(begin, end)) {
        m_error = TableReadError::UnknownEncoding;
        return false;
    }
    try {
        if (startsWith(begin, end, "\xFF\xFE", 2) || startsWith(begin, end, "\xFE\xFF", 2)) {
            m_utf16 = true;
            m_bigEndian = begin[0] == '\xFE';
            m_raw.erase(m_raw.begin(), m_raw.begin() + 2);
            decode(m_sourceDone);
        } else {
            m_out.swap(m_raw);
        }
    } catch (const std::bad_alloc&) {
        m_error = TableReadError::TooLarge;
        return false;
    }
    // Judged on the decoded text: in raw UTF-16 a byte 0A can be half of another character, such
    // as U+010A.
    if (carriageReturnsAlone(m_out.data(), m_out.data() + m_out.size())) {
        m_carriageReturns = true;
        mapCarriageReturns(m_out.data(), m_out.data() + m_out.size());
    }
    m_started = true;
    return true;
}

bool TextSource::restart() noexcept
{
    // start() reads from where the source stands, so the source is rewound first.
    return m_source.restart() && start();
}

void TextSource::decode(bool atEnd)
{
    const auto* raw = reinterpret_cast<const unsigned char*>(m_raw.data());
    const std::size_t size = m_raw.size();
    const auto unit = [&](std::size_t i) -> char32_t {
        return m_bigEndian ? char32_t(raw[i] << 8 | raw[i + 1]) : char32_t(raw[i + 1] << 8 | raw[i]);
    };
    // A code unit gives at most three bytes and a pair four; the extra 4 leave room for the
    // replacement of an odd last byte. Five raw bytes reserve 2 * 3 + 4 = 10 and need at most 9.
    m_out.reserve(m_out.size() + size / 2 * 3 + 4);
    std::size_t i = 0;
    while (i + 2 <= size) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 4 > size && !atEnd)
                break; // the pair's second half comes with the next bytes
            if (i + 4 <= size) {
                const char32_t low = unit(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                    appendUtf8(m_out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    i += 4;
                    continue;
                }
            }
            // Only the high half is used up, so the unit after it is decoded on its own.
            appendUtf8(m_out, kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            appendUtf8(m_out, kReplacement);
        } else {
            appendUtf8(m_out, u);
        }
        i += 2;
    }
    if (atEnd && i < size) {
        appendUtf8(m_out, kReplacement); // an odd byte at the end
        i = size;
    }
    // What stays, an odd byte or an unfinished pair, is at most three bytes and goes before the
    // next ones taken.
    m_raw.erase(m_raw.begin(), m_raw.begin() + ptrdiff_t(i));
}

ptrdiff_t TextSource::read(char* into, std::size_t size) noexcept
{
    if (m_error != TableReadError::None || !m_started)
        return -1;
    if (m_outPos == m_out.size() && m_utf16) {
        m_out.clear();
        m_outPos = 0;
        try {
            // A piece may decode to nothing, such as a single byte; 0 would tell the caller that
            // the text has ended, so more is taken until text comes or all is used up.
            while (m_out.empty() && !(m_sourceDone && m_raw.empty())) {
                if (!take(m_raw.size() + kChunk))
                    return -1;
                decode(m_sourceDone);
            }
        } catch (const std::bad_alloc&) {
            m_error = TableReadError::TooLarge;
            return -1;
        }
        if (m_carriageReturns)
            mapCarriageReturns(m_out.data(), m_out.data() + m_out.size());
    }
    if (m_outPos < m_out.size()) {
        const std::size_t count = std::min(size, m_out.size() - m_outPos);
        std::memcpy(into, m_out.data() + m_outPos, count);
        m_outPos += count;
        return ptrdiff_t(count);
    }
    // UTF-16 gets here only once the source is done and m_raw is empty.
    if (m_utf16 || m_sourceDone)
        return 0;
    // The rest passes straight through; only carriage returns alone are mapped.
    const ptrdiff_t got = m_source.read(into, size);
    if (got < 0)
        return -1;
    m_taken += std::size_t(got);
    if (got == 0)
        m_sourceDone = true;
    if (m_carriageReturns)
        mapCarriageReturns(into, into + got);
    return got;
}
