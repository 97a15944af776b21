/*
 * Builds a table from a reader's result and translates between its numbers and the texts a user
 * sees or types. fromRead() computes statistics and normalised values, builds a sorted scale of
 * moments for each date column, and then takes over the read's storage. Later lookups rest on
 * that: a text column's values index its sorted names, and a date column's values are offsets from
 * its origin. valueText() checks its answer with valueOfText(), so a change to one must suit the
 * other. m_kinds, m_texts and m_dates are filled together or stay empty, so the kind is tested
 * before the others are indexed.
 */
#include "table/Table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "io/DateField.h"
#include "io/FieldText.h"
#include "io/NumberField.h"
#include "io/NumberText.h"
#include "io/TableReadResult.h"
#include "table/CalendarTicks.h"

namespace {

// The category of a text column that reads as `text`, or -1: its bytes looked up as UTF-8, as
// Latin-1, and last as the texts show.
qsizetype findCategory(const std::vector<std::string>& names, const QString& text)
{
    // A binary search, which needs the names in ascending byte order.
    const auto find = [&](const QByteArray& bytes) -> qsizetype {
        const std::string_view key(bytes.constData(), std::size_t(bytes.size()));
        const auto at = std::lower_bound(names.begin(), names.end(), key,
            [](const std::string& name, std::string_view k) { return std::string_view(name) < k; });
        return at != names.end() && *at == key ? qsizetype(at - names.begin()) : -1;
    };
    qsizetype found = find(text.toUtf8());
    // A character above 0xff has no Latin-1 byte; converting it would lose it and might match
    // another name.
    if (found < 0 && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() <= 0xff; }))
        found = find(text.toLatin1());
    // A name that mixes UTF-8 with stray Latin-1 bytes equals neither conversion as a whole, so
    // the shown texts are compared one by one; the lowest category number wins.
    for (std::size_t i = 0; found < 0 && i < names.size(); ++i) {
        if (fieldText(names[i]) == text)
            found = qsizetype(i);
    }
    return found;
}

} // namespace

Table Table::fromRead(TableReadResult&& read)
{
    Table table;
    const std::size_t columns = std::size_t(read.colCount);
    table.m_stats.reserve(columns);
    table.m_normalised.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const NumberColumn& values = read.data[c];
        table.m_stats.push_back(ColumnStats::compute(values));
        table.m_stats.back().normaliseColumn(values, table.m_normalised[c]);
    }
    // Nothing below allocates but the scales of date columns: the read gives up its columns and
    // names only after them, when nothing can fail any more.
    table.m_rowCount = read.rowCount;
    table.m_labelled = read.labelled;
    table.m_values = std::move(read.data);
    table.m_labels = std::move(read.colNames);
    table.m_rowNames = std::move(read.rowNames);
    if (std::any_of(
            read.kinds.begin(), read.kinds.end(), [](ColumnKind k) { return k != ColumnKind::Numbers; })) {
        std::vector<DateScale> dates(read.kinds.size());
        for (std::size_t c = 0; c < dates.size(); ++c) {
            if (read.kinds[c] != ColumnKind::Dates)
                continue;
            DateScale& scale = dates[c];
            // Copied rather than moved: the codes of the rows index texts[c].moments in its
            // present order, which sorting would break for dateSeconds().
            scale.moments = read.texts[c].moments;
            std::sort(scale.moments.begin(), scale.moments.end());
            // Different fields can spell the same moment. The scale keeps it once, so that moments
            // and values stay parallel with one value per moment.
            scale.moments.erase(std::unique(scale.moments.begin(), scale.moments.end()), scale.moments.end());
            scale.values = momentValues(scale.moments);
        }
        table.m_dates = std::move(dates);
        // Moved only now, because the loop above still reads the kinds and texts.
        table.m_kinds = std::move(read.kinds);
        table.m_texts = std::move(read.texts);
    }
    return table;
}

QString Table::labelText(int c) const
{
    return fieldText(label(c));
}

bool Table::onlyNumbers() const
{
    // An empty m_kinds skips the loop and gives true, in line with kind().
    for (const ColumnKind k : m_kinds)
        if (k != ColumnKind::Numbers)
            return false;
    return true;
}

QString Table::valueText(int c, double value) const
{
    QString text;
    if (kind(c) == ColumnKind::Text) {
        const std::vector<std::string>& names = categories(c);
        // The value must be a whole number below the count before it may serve as an index. With
        // three categories, 2 gives the last name, while 3, 1.5, -1 and NaN leave the text empty
        // and are shown as numbers.
        if (value >= 0.0 && value < double(names.size()) && value == std::floor(value))
            return fieldText(names[std::size_t(value)]);
    } else if (kind(c) == ColumnKind::Dates && std::isfinite(value)) {
        // A value that a moment of the column holds shows as that moment; others as the moment
        // that many seconds after the origin.
        const DateScale& scale = m_dates[std::size_t(c)];
        // Needs the scale's values in ascending order, parallel to its moments.
        const auto at = std::lower_bound(scale.values.begin(), scale.values.end(), value);
        const DateTime moment = at != scale.values.end() && *at == value
            ? scale.moments[std::size_t(at - scale.values.begin())]
            : dateTimeAfter(m_texts[std::size_t(c)].origin, value);
        text = kestrov::dateText(moment.seconds, moment.nanoseconds);
    }
    if (kind(c) == ColumnKind::Numbers)
        return numberText(value);
    // What is shown must read back as the same value: a moment that its date does not give
    // shows as its seconds after the column's origin, and so does a number that a category's
    // name spells (a number in a text column is named by the text of its field).
    double back = 0.0;
    if (!text.isEmpty() && valueOfText(c, text, back) && back == value)
        return text;
    text = numberText(value);
    // Suppose category 0 of three is named "7". The value 7 then gives the text "7", which reads
    // back as 0, so the exponent form below is used; its 17 significant digits give back any
    // double.
    if (valueOfText(c, text, back) && back == value)
        return text;
    // The name of a category spells this number: the exponent form, which reads as the same
    // double, is no such field's text (a field of that text would be a number).
    return QString::number(value, 'e', 16);
}

bool Table::valueOfText(int c, const QString& text, double& value) const
{
    // Names and dates are tried before numbers, so in a text column a category called "10" yields
    // its category number, not 10. Text that is neither falls through to the number parser, and
    // `value` stays untouched when the result is false.
    if (kind(c) == ColumnKind::Text) {
        const qsizetype found = findCategory(categories(c), text);
        if (found >= 0) {
            value = double(found);
            return true;
        }
    } else if (kind(c) == ColumnKind::Dates) {
        const QByteArray bytes = text.toUtf8();
        DateTime moment;
        if (parseDateField(bytes.constData(), bytes.constData() + bytes.size(), moment)) {
            value = valueOfMoment(c, moment);
            return true;
        }
    }
    const QByteArray bytes = text.toUtf8();
    FieldNumber number;
    if (!parseNumberField(bytes.constData(), bytes.constData() + bytes.size(), number)
        || std::isnan(number.value))
        return false;
    value = number.value;
    return true;
}

double Table::valueOfMoment(int c, const DateTime& moment) const
{
    const DateScale& scale = m_dates[std::size_t(c)];
    const auto at = std::lower_bound(scale.moments.begin(), scale.moments.end(), moment);
    // Handing out the stored value makes a typed date compare equal to the rows that hold it,
    // which the filter's exact bounds depend on.
    if (at != scale.moments.end() && *at == moment)
        return scale.values[std::size_t(at - scale.moments.begin())];
    return secondsBetween(m_texts[std::size_t(c)].origin, moment);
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
    // Without stored names the vector is empty, so each row falls through to its number; row 0 is
    // "1".
    if (std::size_t(row) < m_rowNames.size())
        return m_rowNames[std::size_t(row)];
    return numberName(std::size_t(row) + 1);
}

QString Table::rowNameText(int row) const
{
    if (std::size_t(row) < m_rowNames.size())
        return fieldText(m_rowNames[std::size_t(row)]);
    // Widened before 1 is added, so the largest int cannot overflow.
    return QString::number(qlonglong(row) + 1);
}

int Table::findColumn(const QString& given) const
{
    // Labels come before numbers: with columns labelled "3", "1", "2", the text "1" finds the
    // second column, not the first.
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
    // The function returns a reference, so the empty case needs an object that outlives the call.
    static const std::vector<std::string> kNone;
    return m_texts.empty() ? kNone : m_texts[std::size_t(c)].names;
}

double Table::dateOrigin(int c) const
{
    if (kind(c) != ColumnKind::Dates)
        return 0.0;
    const DateTime& origin = m_texts[std::size_t(c)].origin;
    // Near 1.5e9 seconds neighbouring doubles lie about 2.4e-7 apart, so finer fractions are
    // rounded here.
    return double(origin.seconds) + double(origin.nanoseconds) * 1e-9;
}

double Table::dateSeconds(int c, qsizetype row) const
{
    if (kind(c) != ColumnKind::Dates)
        return std::numeric_limits<double>::quiet_NaN();
    const ColumnTexts& texts = m_texts[std::size_t(c)];
    const uint32_t code = texts.codes[std::size_t(row)];
    // The code for a missing field is no index and must be caught before moments is read.
    if (code == kMissingCode)
        return std::numeric_limits<double>::quiet_NaN();
    return double(texts.moments[code].seconds) + double(texts.moments[code].nanoseconds) * 1e-9;
}

const std::string* Table::fieldBytes(int c, qsizetype row) const
{
    // A text column's value is itself the index of its name. A date's value is a number of
    // seconds, so the row's code leads to its field instead. The pointer aims into this table's
    // own storage and must not be kept longer than the table.
    switch (kind(c)) {
    case ColumnKind::Numbers:
        return nullptr;
    case ColumnKind::Text: {
        const double v = value(c, int(row));
        if (std::isnan(v))
            return nullptr;
        return &m_texts[std::size_t(c)].names[std::size_t(v)];
    }
    case ColumnKind::Dates: {
        const ColumnTexts& texts = m_texts[std::size_t(c)];
        const uint32_t code = texts.codes[std::size_t(row)];
        return code == kMissingCode ? nullptr : &texts.names[code];
    }
    }
    return nullptr;
}

QString Table::cellText(int c, qsizetype row) const
{
    // The bytes are decoded for display here, whereas SavedRows::appendCell() passes the same
    // bytes on undecoded.
    if (const std::string* bytes = fieldBytes(c, row))
        return fieldText(*bytes);
    return numberText(value(c, int(row)));
}
