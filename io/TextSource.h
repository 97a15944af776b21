#pragma once

// The bytes of a text file as the readers take them: UTF-8 (or Latin-1), lines ending in a line
// feed. Two other kinds of text are turned into that as they are read:
//  - a file that starts with a UTF-16 byte-order mark (FF FE or FE FF, as spreadsheets save
//    "Unicode Text") is decoded from UTF-16 to UTF-8, the mark left out; an unpaired surrogate
//    becomes U+FFFD. A file that starts with a UTF-32 mark is refused (UnknownEncoding).
//  - a file whose first block holds a carriage return and no line feed ends its lines with
//    carriage returns alone (old Mac files): every carriage return is read as a line feed, also
//    inside quoted fields.
// Any other file passes unchanged, without a copy of its bytes.

#include <cstddef>
#include <vector>

#include "io/TextBlocks.h"

class TextSource : public ByteSource
{
public:
    // The bytes at the start that decide: the first block of a table's layout (and its
    // byte-order mark).
    static constexpr std::size_t kFirstBlock = std::size_t(64) * 1024 + 4;

    explicit TextSource(ByteSource& source) noexcept
        : m_source(source)
    { }

    // Reads the first block and finds out what the text is; false when it cannot be read or is
    // refused (failure() says why).
    bool start() noexcept;
    // Whether the text is changed as it is read (UTF-16, or carriage returns alone).
    bool converts() const noexcept { return m_utf16 || m_carriageReturns; }

    // Whether the bytes [begin, end) at the start of a file would be changed (a UTF-16 or
    // UTF-32 mark, or carriage returns alone in the first block).
    static bool wouldConvert(const char* begin, const char* end) noexcept;

    ptrdiff_t read(char* into, std::size_t size) noexcept override;
    TableReadError failure() const noexcept override
    {
        return m_error != TableReadError::None ? m_error : m_source.failure();
    }
    bool restart() noexcept override;
    ReadProgress::Stage stage() const noexcept override { return m_source.stage(); }
    std::size_t progressTotal(std::size_t size) const noexcept override
    {
        return m_source.progressTotal(size);
    }
    std::size_t progressAt(std::size_t) const noexcept override { return m_source.progressAt(m_taken); }

private:
    // Reads raw bytes of the source into `into`; false on a failure.
    bool take(std::size_t size) noexcept;
    // Decodes the raw bytes held (whole code units, and a surrogate pair only whole) into m_out.
    void decode(bool atEnd);

    ByteSource& m_source;
    TableReadError m_error = TableReadError::None;
    bool m_started = false;
    bool m_utf16 = false;
    bool m_bigEndian = false;
    bool m_carriageReturns = false;
    bool m_sourceDone = false;
    std::size_t m_taken = 0; // bytes taken from the source
    std::vector<char> m_raw; // bytes of the source not decoded yet
    std::vector<char> m_out; // text not handed out yet, from m_outPos on
    std::size_t m_outPos = 0;
};
