#include "table/Table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "io/DateField.h"
#include "io/TableReadResult.h"
#include "table/CalendarTicks.h"

namespace {

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

Table Table::fromRead(TableReadResult&& read)
{
    Table table;
    const std::size_t columns = std::size_t(read.colCount);
    table.m_stats.reserve(columns);
    table.m_normalised.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const std::vector<float>& values = read.data[c];
        table.m_stats.push_back(ColumnStats::compute(values.data(), values.size()));
        table.m_stats.back().normaliseColumn(values.data(), values.size(), table.m_normalised[c]);
    }
    // Nothing below allocates: the read gives up its columns and names only now, when nothing
    // can fail any more.
    table.m_rowCount = read.rowCount;
    table.m_values = std::move(read.data);
    table.m_labels = std::move(read.colNames);
    table.m_rowNames = std::move(read.rowNames);
    if (std::any_of(
            read.kinds.begin(), read.kinds.end(), [](ColumnKind k) { return k != ColumnKind::Numbers; })) {
        table.m_kinds = std::move(read.kinds);
        table.m_texts = std::move(read.texts);
    }
    return table;
}

QString Table::labelText(int c) const
{
    return latin1(label(c));
}

bool Table::onlyNumbers() const
{
    for (const ColumnKind k : m_kinds)
        if (k != ColumnKind::Numbers)
            return false;
    return true;
}

QString Table::valueText(int c, double value, int digits) const
{
    QString text;
    if (kind(c) == ColumnKind::Text) {
        const std::vector<std::string>& names = categories(c);
        if (value >= 0.0 && value < double(names.size()) && value == std::floor(value))
            return latin1(names[std::size_t(value)]);
    } else if (kind(c) == ColumnKind::Dates && std::isfinite(value)) {
        text = kestrov::dateText(dateOrigin(c) + value);
    }
    if (kind(c) == ColumnKind::Numbers)
        return QString::number(value, 'g', digits);
    // What is shown must read back as the same value: a date between whole seconds shows as
    // its seconds after the column's origin, and a number that a category's name spells (a
    // number in a text column is named by its shortest form) in the exponent form, which no
    // name has.
    float back = 0.0f;
    if (!text.isEmpty() && valueOfText(c, text, back) && back == float(value))
        return text;
    text = QString::number(value, 'g', digits);
    if (valueOfText(c, text, back) && back == float(value))
        return text;
    return QString::number(value, 'e', digits);
}

bool Table::valueOfText(int c, const QString& text, float& value) const
{
    if (kind(c) == ColumnKind::Text) {
        const QByteArray bytes = text.toLatin1();
        const std::vector<std::string>& names = categories(c);
        const auto at
            = std::lower_bound(names.begin(), names.end(), std::string(bytes.constData(), bytes.size()));
        if (at != names.end() && *at == std::string_view(bytes.constData(), std::size_t(bytes.size()))) {
            value = float(at - names.begin());
            return true;
        }
    } else if (kind(c) == ColumnKind::Dates) {
        const QByteArray bytes = text.toLatin1();
        double seconds = 0.0;
        if (parseDateField(bytes.constData(), bytes.constData() + bytes.size(), seconds)) {
            const double offset = seconds - dateOrigin(c);
            if (std::abs(offset) > double(std::numeric_limits<float>::max()))
                return false;
            value = float(offset);
            return true;
        }
    }
    bool ok = false;
    const float x = text.toFloat(&ok);
    if (!ok || std::isnan(x))
        return false;
    value = x;
    return true;
}

QString Table::chooserText(int c) const
{
    switch (kind(c)) {
    case ColumnKind::Numbers:
        break;
    case ColumnKind::Text:
        return QStringLiteral("%1 (text, %2)").arg(labelText(c)).arg(categories(c).size());
    case ColumnKind::Dates:
        return QStringLiteral("%1 (dates)").arg(labelText(c));
    }
    return labelText(c);
}

std::string Table::rowName(int row) const
{
    if (std::size_t(row) < m_rowNames.size())
        return m_rowNames[std::size_t(row)];
    return numberName(std::size_t(row) + 1);
}

QString Table::rowNameText(int row) const
{
    return latin1(rowName(row));
}

int Table::findColumn(const QString& given) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (labelText(c) == given)
            return c;
    }
    bool isNumber = false;
    const int number = given.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= columnCount())
        return number - 1;
    return -1;
}

const std::vector<std::string>& Table::categories(int c) const
{
    static const std::vector<std::string> kNone;
    return m_texts.empty() ? kNone : m_texts[std::size_t(c)].names;
}

double Table::dateOrigin(int c) const
{
    return kind(c) == ColumnKind::Dates ? m_texts[std::size_t(c)].origin : 0.0;
}

double Table::dateSeconds(int c, qsizetype row) const
{
    if (kind(c) != ColumnKind::Dates)
        return std::numeric_limits<double>::quiet_NaN();
    const ColumnTexts& texts = m_texts[std::size_t(c)];
    const uint32_t code = texts.codes[std::size_t(row)];
    return code == kMissingCode ? std::numeric_limits<double>::quiet_NaN() : texts.seconds[code];
}

QString Table::cellText(int c, qsizetype row) const
{
    const float value = m_values[std::size_t(c)][std::size_t(row)];
    switch (kind(c)) {
    case ColumnKind::Numbers:
        break;
    case ColumnKind::Text: {
        if (std::isnan(value))
            break;
        const ColumnTexts& texts = m_texts[std::size_t(c)];
        const std::size_t code = texts.codes.empty() ? std::size_t(value) : texts.codes[std::size_t(row)];
        return latin1(texts.names[code]);
    }
    case ColumnKind::Dates: {
        const ColumnTexts& texts = m_texts[std::size_t(c)];
        const uint32_t code = texts.codes[std::size_t(row)];
        if (code == kMissingCode)
            break;
        return latin1(texts.names[code]);
    }
    }
    return QString::number(value, 'g', 6);
}
