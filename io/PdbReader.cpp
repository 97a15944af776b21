#include "io/PdbReader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "io/ColumnBuilder.h"
#include "io/LineCursor.h"
#include "io/NumberField.h"
#include "io/ProgressReports.h"
#include "io/ReadEnd.h"

namespace {

// Where a field stands in an atom record, as byte offsets [first, last) from the line start.
struct RecordColumns
{
    ptrdiff_t first;
    ptrdiff_t last;
};

enum class Kind
{
    Value, // one of the first five: 0 when it is no number
    Number, // missing when it is no number
    Text,
};

struct Column
{
    const char* label;
    RecordColumns at;
    Kind kind;
};

constexpr Column kColumns[] = {
    { "1", { 6, 11 }, Kind::Value }, // serial number
    { "2", { 22, 26 }, Kind::Value }, // residue sequence number
    { "3", { 30, 38 }, Kind::Value }, // x
    { "4", { 38, 46 }, Kind::Value }, // y
    { "5", { 46, 54 }, Kind::Value }, // z
    { "name", { 12, 16 }, Kind::Text },
    { "altloc", { 16, 17 }, Kind::Text },
    { "resname", { 17, 20 }, Kind::Text },
    { "chain", { 21, 22 }, Kind::Text },
    { "icode", { 26, 27 }, Kind::Text },
    { "occupancy", { 54, 60 }, Kind::Number },
    { "bfactor", { 60, 66 }, Kind::Number },
    { "element", { 76, 78 }, Kind::Text },
    { "charge", { 78, 80 }, Kind::Text },
};
constexpr int kColumnCount = int(sizeof kColumns / sizeof kColumns[0]);
constexpr int kFirstFive = 5;
// A record at least this long holds the first five; a shorter one is split at spaces.
constexpr ptrdiff_t kPdbRecordLength = 54;
// Fields of a space-separated record that fill the first five: serial number, residue
// sequence number and the x, y, z coordinates of a record with chain identifier.
constexpr int kPdbFields[kFirstFive] = { 1, 5, 6, 7, 8 };
// An atom record with its line end takes 81 bytes: room for the rows of a file of atoms.
constexpr size_t kRecordBytes = 81;

// The bytes of the field at `at` within the line, without the blanks around them.
void fieldOf(const Line& line, const RecordColumns& at, const char*& b, const char*& e)
{
    const ptrdiff_t length = line.end - line.begin;
    b = line.begin + std::min(at.first, length);
    e = line.begin + std::min(at.last, length);
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
}

TableReadResult readPdb(const char* begin, const char* end, ReadProgress* progress)
{
    ProgressReports reports(progress, ReadProgress::Stage::Table, begin, end);
    TableReadResult result;
    result.separator = ' ';
    result.labelled = true;
    result.colCount = kColumnCount;
    result.data.resize(kColumnCount);
    for (const Column& column : kColumns)
        result.colNames.emplace_back(column.label);
    for (NumberColumn& column : result.data)
        column.reserve(size_t(end - begin) / kRecordBytes + 1);
    ColumnBuilder builders[kColumnCount];

    LineCursor lines(skipByteOrderMark(begin, end), end);
    while (reports.readOn(lines.pos())) {
        const Line line = lines.next();
        if (line.end - line.begin < 4 || std::memcmp(line.begin, "ATOM", 4) != 0)
            continue;

        if (line.end - line.begin >= kPdbRecordLength) {
            for (int c = 0; c < kColumnCount; ++c) {
                NumberColumn& values = result.data[size_t(c)];
                const char* b;
                const char* e;
                fieldOf(line, kColumns[c].at, b, e);
                FieldNumber number;
                switch (kColumns[c].kind) {
                case Kind::Value:
                    parseNumberField(b, e, number); // a field that is no number stays 0
                    values.append(number);
                    break;
                case Kind::Number:
                    if (parseNumberField(b, e, number))
                        values.append(number);
                    else
                        values.appendMissing();
                    break;
                case Kind::Text:
                    if (b == e)
                        builders[c].addMissing(values);
                    else
                        builders[c].addText(values, b, e);
                    break;
                }
            }
            continue;
        }
        // Fields the record lacks stay 0, like fields that are no number.
        FieldNumber values[kFirstFive];
        FieldCursor fields(line, ' ');
        const char* b;
        const char* e;
        int field = 0;
        int next = 0;
        while (next < kFirstFive && fields.next(b, e)) {
            if (field == kPdbFields[next]) {
                parseNumberField(b, e, values[next]);
                ++next;
            }
            ++field;
        }
        for (int c = 0; c < kColumnCount; ++c) {
            if (c < kFirstFive)
                result.data[size_t(c)].append(values[c]);
            else
                builders[c].addMissing(result.data[size_t(c)]);
        }
    }
    if (reports.stopped())
        return failedRead(TableReadError::Cancelled);

    ColumnKind kinds[kColumnCount];
    std::vector<ColumnTexts> texts(kColumnCount);
    bool anyText = false;
    for (int c = 0; c < kColumnCount; ++c) {
        builders[c].finish(result.data[size_t(c)], texts[size_t(c)], kinds[c]);
        anyText = anyText || kinds[c] != ColumnKind::Numbers;
    }
    if (anyText) {
        result.kinds.assign(kinds, kinds + kColumnCount);
        result.texts = std::move(texts);
    }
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
