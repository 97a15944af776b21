#include "window/ColumnNameModel.h"

#include <algorithm>
#include <climits>

#include "io/FieldText.h"

ColumnNameModel::ColumnNameModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

void ColumnNameModel::setNames(const std::vector<std::string>* names, std::function<QString(int)> describer)
{
    beginResetModel();
    m_names = names;
    m_describer = names ? std::move(describer) : std::function<QString(int)>();
    // A combo box counts its items in an int; the table's column count is an int too.
    m_count = names ? int(std::min<size_t>(names->size(), size_t(INT_MAX))) : 0;
    endResetModel();
}

void ColumnNameModel::clear()
{
    setNames(nullptr);
}

QString ColumnNameModel::name(int row) const
{
    // The count is checked against the vector too: it must never be read past its end,
    // even when its owner shrank it and has not told the model yet.
    if (!m_names || row < 0 || row >= m_count || size_t(row) >= m_names->size())
        return QString();
    if (m_describer)
        return m_describer(row);
    return fieldText((*m_names)[size_t(row)]);
}

int ColumnNameModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ColumnNameModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return name(index.row());
}
