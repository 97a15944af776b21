#pragma once

// Decompression of gzip files (name.ext.gz), which are then read as name.ext.

#include <cstddef>

#include "io/ByteBuffer.h"
#include "io/TableReadResult.h"

class ReadProgress;

// Decompresses the gzip data [begin, end) into out, replacing what it held. The data may
// be several gzip members one after the other (as concatenated .gz files are); zero bytes
// after the last member are padding. No input gives no output.
// Returns None; BadCompression when the stream is corrupt, cut short, fails its check sum
// or length, or is followed by bytes that are neither a member nor padding; TooLarge when
// the output would exceed limit bytes or memory runs out. After a failure out is empty.
// The output grows as it is filled, whatever sizes the members' trailers state (a damaged or
// made-up trailer may claim gigabytes), and ends no larger than the bytes it holds.
// Allocates only out's bytes and the decompressor's state; never throws.
// The data is decompressed in steps of at most ReadProgress::reportInterval bytes taken and
// given, however far a member expands. With progress, the compressed bytes taken are
// reported to it as the Decompression stage after every step, and a cancelled decompression
// ends with Cancelled at the next one.
TableReadError gunzip(const char* begin, const char* end, ByteBuffer& out, size_t limit,
    ReadProgress* progress = nullptr) noexcept;
