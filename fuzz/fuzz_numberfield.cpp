// The number conversion of a field against QString::toFloat(), which defines it: the same
// ok flag and the same bits for every byte string. The readers' fast path must agree with
// the full conversion on the plain number it takes.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/NumberField.h"
#include "fuzz/FuzzCheck.h"

namespace {

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(bytes);
    const char* end = begin + size;

    bool qtOk = false;
    const float qtValue = QString::fromLatin1(begin, qsizetype(size)).toFloat(&qtOk);
    float value = 0;
    const bool ok = parseFloatField(begin, end, value);
    FUZZ_CHECK(ok == qtOk);
    if (ok)
        FUZZ_CHECK(bitsOf(value) == bitsOf(qtValue));

    float plain = 0;
    const char* stop = parsePlainFloat(begin, end, plain);
    if (stop) {
        FUZZ_CHECK(stop > begin && stop <= end);
        float whole = 0;
        FUZZ_CHECK(parseFloatField(begin, stop, whole));
        FUZZ_CHECK(bitsOf(whole) == bitsOf(plain));
    }
    return 0;
}
