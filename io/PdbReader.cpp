#include "io/PdbReader.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "io/LineCursor.h"
#include "io/NumberField.h"
#include "io/ProgressReports.h"
#include "io/ReadEnd.h"

namespace {

constexpr int kPdbColumns = 5;

// Where the five values stand in an atom record, as byte offsets [first, last) from the
// line start: serial number (columns 7-11), residue sequence number (23-26) and the x, y,
// z coordinates (31-38, 39-46, 47-54).
struct RecordColumns
{
    ptrdiff_t first;
    ptrdiff_t last;
};
constexpr RecordColumns kPdbRecordColumns[kPdbColumns]
    = { { 6, 11 }, { 22, 26 }, { 30, 38 }, { 38, 46 }, { 46, 54 } };
// A record at least this long holds all five; a shorter one is split at spaces.
constexpr ptrdiff_t kPdbRecordLength = 54;
// Fields of a space-separated record that fill the five columns: serial number, residue
// sequence number and the x, y, z coordinates of a record with chain identifier.
constexpr int kPdbFields[kPdbColumns] = { 1, 5, 6, 7, 8 };

TableReadResult readPdb(const char* begin, const char* end, ReadProgress* progress)
{
    ProgressReports reports(progress, ReadProgress::Stage::Table, begin, end);
    TableReadResult result;
    result.separator = ' ';
    result.colCount = kPdbColumns;
    result.data.resize(kPdbColumns);

    LineCursor lines(skipByteOrderMark(begin, end), end);
    while (reports.readOn(lines.pos())) {
        const Line line = lines.next();
        if (line.end - line.begin < 4 || std::memcmp(line.begin, "ATOM", 4) != 0)
            continue;

        // Fields the record lacks stay 0, like fields that are no number.
        float values[kPdbColumns] = {};
        if (line.end - line.begin >= kPdbRecordLength) {
            for (int c = 0; c < kPdbColumns; ++c) {
                const RecordColumns& at = kPdbRecordColumns[c];
                parseFloatField(line.begin + at.first, line.begin + at.last, values[c]);
            }
        } else {
            FieldCursor fields(line, ' ');
            const char* b;
            const char* e;
            int field = 0;
            int next = 0;
            while (next < kPdbColumns && fields.next(b, e)) {
                if (field == kPdbFields[next]) {
                    parseFloatField(b, e, values[next]);
                    ++next;
                }
                ++field;
            }
        }
        for (int c = 0; c < kPdbColumns; ++c)
            result.data[size_t(c)].push_back(values[c]);
    }
    if (reports.stopped())
        return failedRead(TableReadError::Cancelled);

    return finishRead(std::move(result), kAtomRows);
}

} // namespace

TableReadResult readPdbAtoms(const char* begin, const char* end, ReadProgress* progress) noexcept
{
    try {
        return readPdb(begin, end, progress);
    } catch (...) {
        return failedRead(TableReadError::TooLarge);
    }
}
