#include "io/ColumnBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "io/DateField.h"

namespace {

// The largest count of categories whose numbers a float holds exactly.
constexpr size_t kExactFloatCodes = size_t(1) << 24;

} // namespace

void ColumnBuilder::addMissing(std::vector<float>& values)
{
    if (m_kind == ColumnKind::Numbers)
        values.push_back(std::numeric_limits<float>::quiet_NaN());
    else
        m_texts->codes.push_back(kMissingCode);
}

void ColumnBuilder::addOther(std::vector<float>& values, const char* begin, const char* end)
{
    double seconds = 0;
    const bool isDate = m_kind != ColumnKind::Text && parseDateField(begin, end, seconds);
    if (m_kind == ColumnKind::Numbers)
        leaveNumbers(values, isDate && !m_sawNumber);
    addText(values, begin, end, isDate, seconds);
}

uint32_t ColumnBuilder::intern(const char* begin, const char* end, bool& added)
{
    m_texts->key.assign(begin, end);
    const auto found = m_texts->index.find(m_texts->key);
    if (found != m_texts->index.end()) {
        added = false;
        return found->second;
    }
    const auto code = uint32_t(m_texts->names.size());
    m_texts->index.emplace(m_texts->key, code);
    m_texts->names.push_back(m_texts->key);
    added = true;
    return code;
}

void ColumnBuilder::addText(
    std::vector<float>&, const char* begin, const char* end, bool isDate, double seconds)
{
    if (m_kind == ColumnKind::Dates && !isDate) {
        // Stays text from here on: the names are the fields as read, so the codes hold.
        m_kind = ColumnKind::Text;
        m_texts->seconds.clear();
        m_texts->seconds.shrink_to_fit();
    }
    bool added = false;
    const uint32_t code = intern(begin, end, added);
    if (added && m_kind == ColumnKind::Dates)
        m_texts->seconds.push_back(seconds);
    m_texts->codes.push_back(code);
}

void ColumnBuilder::addNumberText(float value)
{
    if (m_kind == ColumnKind::Dates) {
        m_kind = ColumnKind::Text;
        m_texts->seconds.clear();
        m_texts->seconds.shrink_to_fit();
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    bool added = false;
    m_texts->codes.push_back(intern(text, written.ptr, added));
}

void ColumnBuilder::leaveNumbers(std::vector<float>& values, bool toDates)
{
    m_texts = std::make_unique<Texts>();
    m_kind = toDates ? ColumnKind::Dates : ColumnKind::Text;
    m_texts->codes.reserve(values.capacity());
    for (const float value : values) {
        if (std::isnan(value))
            m_texts->codes.push_back(kMissingCode);
        else
            addNumberText(value);
    }
    std::vector<float>().swap(values);
}

void ColumnBuilder::finish(std::vector<float>& values, ColumnTexts& texts, ColumnKind& kind)
{
    kind = m_kind;
    texts = ColumnTexts();
    if (m_kind == ColumnKind::Numbers)
        return;

    values.resize(m_texts->codes.size());
    if (m_kind == ColumnKind::Text) {
        std::vector<uint32_t> order(m_texts->names.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
            [this](uint32_t a, uint32_t b) { return m_texts->names[a] < m_texts->names[b]; });
        std::vector<uint32_t> rank(m_texts->names.size());
        texts.names.reserve(m_texts->names.size());
        for (uint32_t i = 0; i < order.size(); ++i) {
            rank[order[i]] = i;
            texts.names.push_back(std::move(m_texts->names[order[i]]));
        }
        const bool keepCodes = texts.names.size() > kExactFloatCodes;
        for (size_t r = 0; r < m_texts->codes.size(); ++r) {
            const uint32_t code = m_texts->codes[r];
            if (code == kMissingCode) {
                values[r] = std::numeric_limits<float>::quiet_NaN();
            } else {
                values[r] = float(rank[code]);
                if (keepCodes)
                    m_texts->codes[r] = rank[code];
            }
        }
        if (keepCodes)
            texts.codes = std::move(m_texts->codes);
    } else {
        const double origin = m_texts->seconds.empty()
            ? 0.0
            : *std::min_element(m_texts->seconds.begin(), m_texts->seconds.end());
        for (size_t r = 0; r < m_texts->codes.size(); ++r) {
            const uint32_t code = m_texts->codes[r];
            values[r] = code == kMissingCode ? std::numeric_limits<float>::quiet_NaN()
                                             : float(m_texts->seconds[code] - origin);
        }
        texts.origin = origin;
        texts.names = std::move(m_texts->names);
        texts.seconds = std::move(m_texts->seconds);
        texts.codes = std::move(m_texts->codes);
    }
    *this = ColumnBuilder();
}
