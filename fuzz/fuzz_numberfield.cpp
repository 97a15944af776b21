// The number conversion of a field against QString::toDouble(), which defines it but for the
// words it adds ("infinity", a signed "nan"): the same ok flag and the same bits for every byte
// string. The readers' fast path must agree with the full conversion on the plain number it
// takes, and a column that stores the number must give back the same bits.

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ReferenceReaders.h"
#include "io/NumberColumn.h"
#include "io/NumberField.h"

namespace {

uint64_t bitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool sameValue(double a, double b)
{
    return bitsOf(a) == bitsOf(b) || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(bytes);
    const char* end = begin + size;

    double expected = 0;
    const bool expectedOk = reference::toNumber(QByteArray(begin, qsizetype(size)), expected);
    FieldNumber number;
    const bool ok = parseNumberField(begin, end, number);
    FUZZ_CHECK(ok == expectedOk);
    if (ok) {
        FUZZ_CHECK(sameValue(number.value, expected));
        // Stored after numbers of other forms, it comes back as it was.
        NumberColumn column;
        column.append(FieldNumber { 1.5, 15, -1, false, true });
        column.append(number);
        column.appendValue(size % 2 ? 123456789.0 : 0.25);
        FUZZ_CHECK(sameValue(column[1], number.value));
    }

    FieldNumber plain;
    const char* stop = parsePlainNumber(begin, end, plain);
    if (stop) {
        FUZZ_CHECK(stop > begin && stop <= end);
        FieldNumber whole;
        FUZZ_CHECK(parseNumberField(begin, stop, whole));
        FUZZ_CHECK(bitsOf(whole.value) == bitsOf(plain.value));
    }
    return 0;
}
