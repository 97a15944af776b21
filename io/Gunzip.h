#pragma once

// Decompression of gzip files (name.ext.gz), which are then read as name.ext.

#include <cstddef>

#include "io/ByteBuffer.h"
#include "io/TableReadResult.h"

class ReadProgress;

// Decompresses the gzip data [begin, end) into out, replacing what it held. The data may
// be several gzip members one after the other (as concatenated .gz files are); zero bytes
// after the last member are padding. No input gives no output.
// Returns None; BadCompression when the stream is corrupt, cut short, or followed by
// bytes that are neither a member nor padding; TooLarge when the output would exceed
// limit bytes or memory runs out. After a failure out is empty. A member that does not
// fit the output is decompressed again into a larger one; the first output is as large
// as the last member says it is. Allocates only out's bytes and the decompressor's state;
// never throws.
// With progress, the compressed bytes taken are reported to it as the Decompression stage
// after each member (a member is decompressed in one piece), and a cancelled decompression
// ends with Cancelled.
TableReadError gunzip(const char* begin, const char* end, ByteBuffer& out, size_t limit,
    ReadProgress* progress = nullptr) noexcept;
