#pragma once

// One column of a delimited table while it is read: its kind follows the fields as they
// come, so that the kinds are known when the last line is read, without a second look at the
// file. A column of numbers stores its values and nothing else; a column of dates or text
// stores one code per row and each distinct text once.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/TableReadResult.h"

class ColumnBuilder
{
public:
    bool numbers() const { return m_kind == ColumnKind::Numbers; }

    // A field that converted to value. A column of dates or text keeps the number as the
    // shortest text that reads back as it, as it does for the numbers read before the column
    // turned out to hold words (their fields are not kept), so that one number is one category.
    void addNumber(std::vector<float>& values, float value)
    {
        if (m_kind == ColumnKind::Numbers) {
            values.push_back(value);
            m_sawNumber = true;
        } else {
            addNumberText(value);
        }
    }

    // A missing field: not a number in a column of numbers, kMissingCode in the others.
    void addMissing(std::vector<float>& values);

    // A field that is neither a number nor missing: a date or a text.
    void addOther(std::vector<float>& values, const char* begin, const char* end);

    // Ends the column: a column of numbers keeps its values; the values of a text column
    // become the numbers of its categories in byte order, those of a date column seconds
    // after its earliest date. Leaves the builder empty.
    void finish(std::vector<float>& values, ColumnTexts& texts, ColumnKind& kind);

private:
    // Adds a field to a column of dates or text; isDate with its seconds when it is a date.
    void addText(
        std::vector<float>& values, const char* begin, const char* end, bool isDate, double seconds = 0);
    // A column of numbers becomes one of dates (when it held nothing but missing values and
    // a date comes) or of text: its numbers become the texts they read as.
    void leaveNumbers(std::vector<float>& values, bool toDates);
    void addNumberText(float value);
    uint32_t intern(const char* begin, const char* end, bool& added);

    // What a column of dates or text holds while it is read; made when the column leaves
    // numbers, so that a wide table of numbers spends nothing on it.
    struct Texts
    {
        std::unordered_map<std::string, uint32_t> index; // a text's place in names
        std::vector<std::string> names; // distinct texts in the order they came
        std::vector<double> seconds; // dates: the time of each of names
        std::vector<uint32_t> codes; // one per row
        std::string key; // reused for looking texts up
    };

    ColumnKind m_kind = ColumnKind::Numbers;
    bool m_sawNumber = false; // a field that is no missing value was read as a number
    std::unique_ptr<Texts> m_texts;
};
