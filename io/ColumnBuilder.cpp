/*
 * Gathers the fields of one column and settles whether it holds numbers, dates or text. While it
 * holds numbers, the values sit in the caller's NumberColumn; the first other field moves them
 * aside, and from then on each row is a code, the index of its text in a list of distinct names.
 * After that the kind changes only from dates to text. Rows that were numbers stay pending until
 * setPendingText() supplies their text or finish() writes one from the value. finish() comes last
 * and turns the codes back into values, dates by time and texts by sorted order.
 */
#include "io/ColumnBuilder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string_view>
#include <utility>

#include "io/DateField.h"
#include "io/NumberText.h"

namespace {

// The first eight bytes of a text, for the recent texts' slots.
inline std::uint64_t firstBytes(const char* begin, std::size_t size)
{
    // Bytes past a short text stay zero, so "a" and "a" followed by a zero byte give the same
    // result; sizes must be compared too.
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, begin, std::min<std::size_t>(size, sizeof bytes));
    return bytes;
}

} // namespace

void ColumnBuilder::addMissing(NumberColumn& values)
{
    if (m_kind == ColumnKind::Numbers)
        values.appendMissing();
    else
        m_texts->codes.push_back(kMissingCode);
}

void ColumnBuilder::addOther(NumberColumn& values, const char* begin, const char* end)
{
    DateTime moment;
    const bool isDate = m_kind != ColumnKind::Text && parseDateField(begin, end, moment);
    // The column becomes dates only if m_sawNumber is not set. This runs before addField(), which
    // needs the m_texts made here.
    if (m_kind == ColumnKind::Numbers)
        leaveNumbers(values, isDate && !m_sawNumber);
    addField(begin, end, isDate, moment);
}

void ColumnBuilder::addText(NumberColumn& values, const char* begin, const char* end)
{
    if (m_kind == ColumnKind::Numbers)
        leaveNumbers(values, false);
    addField(begin, end, false);
}

uint32_t ColumnBuilder::intern(const char* begin, const char* end)
{
    Texts& t = *m_texts;
    const std::size_t size = std::size_t(end - begin);
    const std::uint64_t head = firstBytes(begin, size);
    Texts::Recent& slot = t.recent[(head * 0x9E3779B97F4A7C15ull >> 58) % Texts::kRecent];
    // Up to eight bytes, equal size and head already prove the texts equal; only longer ones need
    // the full comparison.
    if (slot.size == size && slot.bytes == head
        && (size <= sizeof head || std::memcmp(t.names[slot.code].data(), begin, size) == 0))
        return slot.code;
    const std::string_view text(begin, size);
    const std::size_t hash = std::hash<std::string_view>()(text);
    uint32_t code = uint32_t(t.names.size());
    // Different texts may share a hash, so each candidate's name is compared.
    for (auto [at, last] = t.index.equal_range(hash); at != last; ++at) {
        if (t.names[at->second] == text) {
            code = at->second;
            break;
        }
    }
    if (code == t.names.size()) {
        t.names.emplace_back(text);
        t.index.emplace(hash, code);
    }
    if (size < UINT32_MAX)
        slot = { head, std::uint32_t(size), code };
    return code;
}

void ColumnBuilder::becomeText()
{
    // The names are the fields as read, so the codes hold.
    m_kind = ColumnKind::Text;
    m_texts->moments.clear();
    m_texts->moments.shrink_to_fit();
}

void ColumnBuilder::addField(const char* begin, const char* end, bool isDate, DateTime moment)
{
    if (m_kind == ColumnKind::Dates && !isDate)
        becomeText();
    const std::size_t before = m_texts->names.size();
    const uint32_t code = intern(begin, end);
    // Only a new name adds a moment, which keeps moments[i] belonging to names[i].
    if (m_kind == ColumnKind::Dates && m_texts->names.size() > before)
        m_texts->moments.push_back(moment);
    m_texts->codes.push_back(code);
}

void ColumnBuilder::leaveNumbers(NumberColumn& values, bool toDates)
{
    m_texts = std::make_unique<Texts>();
    m_kind = toDates ? ColumnKind::Dates : ColumnKind::Text;
    m_pendingRows = values.size();
    m_texts->codes.reserve(std::max(values.capacity(), values.size() + 1));
    // Values 1, NaN, 3 become pending, missing, pending; the numbers themselves are kept for
    // finish().
    for (std::size_t r = 0; r < values.size(); ++r)
        m_texts->codes.push_back(std::isnan(values[r]) ? kMissingCode : kPendingCode);
    m_texts->numbers = std::move(values);
    values = NumberColumn();
}

void ColumnBuilder::setPendingText(std::size_t row, const char* begin, const char* end)
{
    if (!pending(row))
        return;
    if (m_kind == ColumnKind::Dates)
        becomeText(); // a number among dates: the column holds text
    m_texts->codes[row] = intern(begin, end);
}

void ColumnBuilder::finish(NumberColumn& values, ColumnTexts& texts, ColumnKind& kind)
{
    texts = ColumnTexts();
    kind = m_kind;
    if (m_kind == ColumnKind::Numbers)
        return;

    // Pending rows whose fields were not read again: the text of their number.
    for (std::size_t r = 0; r < m_pendingRows; ++r) {
        if (m_texts->codes[r] == kPendingCode) {
            char text[kNumberTextSize];
            const char* end = writeNumberText(text, m_texts->numbers[r]);
            if (m_kind == ColumnKind::Dates)
                becomeText();
            m_texts->codes[r] = intern(text, end);
        }
    }
    // Read again, since a pending row may just have turned dates into text.
    kind = m_kind;

    values = NumberColumn();
    values.reserve(m_texts->codes.size());
    if (m_kind == ColumnKind::Text) {
        std::vector<uint32_t> order(m_texts->names.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
            [this](uint32_t a, uint32_t b) { return m_texts->names[a] < m_texts->names[b]; });
        // The inverse of order: names "b", "a" give order 1, 0, so code 0 ("b") gets the value 1
        // and code 1 ("a") the value 0.
        std::vector<uint32_t> rank(m_texts->names.size());
        texts.names.reserve(m_texts->names.size());
        for (uint32_t i = 0; i < order.size(); ++i) {
            rank[order[i]] = i;
            texts.names.push_back(std::move(m_texts->names[order[i]]));
        }
        for (const uint32_t code : m_texts->codes) {
            if (code == kMissingCode)
                values.appendMissing();
            else
                values.appendValue(double(rank[code]));
        }
    } else {
        // Each distinct moment its value, seconds after the earliest; every row its moment's.
        std::vector<DateTime> ascending = m_texts->moments;
        std::sort(ascending.begin(), ascending.end());
        ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
        const std::vector<double> momentValue = momentValues(ascending);
        // Two spellings of one moment are separate names but get the same value. The search always
        // finds its moment, as ascending holds each one.
        std::vector<double> nameValue(m_texts->moments.size());
        for (std::size_t i = 0; i < nameValue.size(); ++i) {
            const auto at = std::lower_bound(ascending.begin(), ascending.end(), m_texts->moments[i]);
            nameValue[i] = momentValue[std::size_t(at - ascending.begin())];
        }
        const DateTime origin = ascending.empty() ? DateTime() : ascending.front();
        for (const uint32_t code : m_texts->codes) {
            if (code == kMissingCode)
                values.appendMissing();
            else
                values.appendValue(nameValue[code]);
        }
        texts.origin = origin;
        // Moved only now, after the loops above have read the moments and codes.
        texts.names = std::move(m_texts->names);
        texts.moments = std::move(m_texts->moments);
        texts.codes = std::move(m_texts->codes);
    }
    *this = ColumnBuilder();
}
