#pragma once

// One column of a table while it is read: its kind follows the fields as they come, so that the
// kinds are known when the last line is read, without a second look at the file. A column of
// numbers stores its values and nothing else; a column of dates or text stores one code per row
// and each distinct text once, as the bytes of its field.
//
// A column that holds numbers first and words later turns into text: the numbers before the
// turn become texts as well, each the bytes of its field (00123 stays 00123), which the reader
// gives with setPendingText() when it can read those fields again. numbers()/pendingRows() say
// which fields it wants.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/TableReadResult.h"

class ColumnBuilder
{
public:
    bool numbers() const { return m_kind == ColumnKind::Numbers; }

    // A field that converted to number; [begin, end) are its bytes (white space around them and
    // quotes taken off). A column of dates or text keeps those bytes as the row's text.
    void addNumber(NumberColumn& values, const FieldNumber& number, const char* begin, const char* end)
    {
        if (m_kind == ColumnKind::Numbers) {
            values.append(number);
            m_sawNumber = true;
        } else {
            addField(begin, end, false);
        }
    }

    // A missing field: not a number in a column of numbers, kMissingCode in the others.
    void addMissing(NumberColumn& values);

    // A field that is neither a number nor missing: a date or a text.
    void addOther(NumberColumn& values, const char* begin, const char* end);
    // A field that is a text whatever it holds (the name of an atom, a chain); a column of such
    // fields that are all missing stays a column of numbers, like one of a table.
    void addText(NumberColumn& values, const char* begin, const char* end);

    // The rows [0, pendingRows()) whose numbers came before the column turned to text, and which
    // of them wait for their field's bytes.
    std::size_t pendingRows() const { return m_pendingRows; }
    bool pending(std::size_t row) const { return m_texts && m_texts->codes[row] == kPendingCode; }
    // The number of a pending row.
    double pendingValue(std::size_t row) const { return m_texts->numbers[row]; }
    // The bytes of the field of a pending row.
    void setPendingText(std::size_t row, const char* begin, const char* end);

    // Ends the column: a column of numbers keeps its values; the values of a text column become
    // the numbers of its categories in byte order, those of a date column seconds after its
    // earliest moment. A pending row whose field was not given again gets the text of its
    // number. Leaves the builder empty. Throws std::bad_alloc when memory runs out.
    void finish(NumberColumn& values, ColumnTexts& texts, ColumnKind& kind);

private:
    static constexpr uint32_t kPendingCode = kMissingCode - 1;

    void addField(const char* begin, const char* end, bool isDate, DateTime moment = {});
    // A column of numbers becomes one of dates (when it held nothing but missing values and a date
    // comes) or of text; its numbers wait for their texts.
    void leaveNumbers(NumberColumn& values, bool toDates);
    void becomeText();
    uint32_t intern(const char* begin, const char* end);

    // What a column of dates or text holds while it is read; made when the column leaves
    // numbers, so that a wide table of numbers spends nothing on it.
    struct Texts
    {
        // The places in names of the texts of each hash: a text is held once, in names, however
        // long it is.
        std::unordered_multimap<std::size_t, uint32_t> index;
        std::vector<std::string> names; // distinct texts in the order they came
        std::vector<DateTime> moments; // dates: the moment of each of names
        std::vector<uint32_t> codes; // one per row
        NumberColumn numbers; // the numbers of the pending rows
        // The last texts looked up, by their first bytes: most columns of categories repeat a
        // few short texts, which are then found without the map.
        struct Recent
        {
            std::uint64_t bytes = 0;
            std::uint32_t size = UINT32_MAX;
            std::uint32_t code = 0;
        };
        static constexpr std::size_t kRecent = 64;
        Recent recent[kRecent];
    };

    ColumnKind m_kind = ColumnKind::Numbers;
    bool m_sawNumber = false; // a field that is no missing value was read as a number
    std::size_t m_pendingRows = 0;
    std::unique_ptr<Texts> m_texts;
};
