/*
 * Serves a grid of cells to a Qt view and to the file writer from one of two sources: rows of a
 * table, read on demand, or a copied block of numbers. m_table tells which one is in force.
 * Starting a listing or clearing it runs drop() inside a model reset, so nothing of the previous
 * source remains. Edited texts lie over either source, keyed by grid position, and are looked up
 * first both for display and for saving.
 */
#include "dialogs/ListingModel.h"

#include "io/NumberText.h"
#include "io/VisibleDataWriter.h"
#include "table/SavedRows.h"
#include "table/Table.h"

ListingModel::ListingModel(QObject* parent)
    : QAbstractTableModel(parent)
{ }

void ListingModel::drop()
{
    m_rowCount = 0;
    m_columnCount = 0;
    m_table = nullptr;
    // The previous listing's memory goes back now, not at the next one of its size.
    std::vector<int>().swap(m_rows);
    // Swapping with an empty temporary frees the storage, where clear() would keep the capacity.
    std::vector<std::vector<double>>().swap(m_values);
    m_rowLabels.clear();
    m_columnLabels.clear();
    // Edits are keyed by grid position, so any left over would show up in the cells of the next
    // listing.
    m_edits = QHash<quint64, QString>();
}

// Keeps the table's address, not a copy, so the table must outlive the listing as well.
void ListingModel::listRows(const Table& table, std::vector<int> rows)
{
    beginResetModel();
    drop();
    m_table = &table;
    m_rows = std::move(rows);
    m_rowCount = int(m_rows.size());
    m_columnCount = m_rows.empty() ? 0 : table.columnCount();
    endResetModel();
}

// The first row sets the width: rows of 3, 2 and 4 values give 3 columns, an empty last cell in
// the second row, and a fourth value in the third that is not shown.
void ListingModel::setValues(const std::vector<std::vector<double>>& rows)
{
    beginResetModel();
    drop();
    m_values = rows;
    m_rowCount = int(m_values.size());
    m_columnCount = m_values.empty() ? 0 : int(m_values.front().size());
    endResetModel();
}

// Call this after setValues(), which drops earlier labels and sets the counts that the lists are
// cut to.
void ListingModel::setLabels(const QStringList& rowLabels, const QStringList& columnLabels)
{
    if (m_table)
        return; // a listing of table rows is headed by the table's names
    m_rowLabels = rowLabels.mid(0, m_rowCount);
    m_columnLabels = columnLabels.mid(0, m_columnCount);
    // An empty grid has no valid section range to announce.
    if (m_rowCount > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rowCount - 1);
    if (m_columnCount > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
}

void ListingModel::clear()
{
    beginResetModel();
    drop();
    endResetModel();
}

// A position outside the grid gives an empty text.
QString ListingModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return QString();
    if (!m_edits.isEmpty()) {
        const auto edited = m_edits.constFind(key(row, column));
        if (edited != m_edits.cend())
            return *edited;
    }
    if (m_table) // texts and dates as read, numbers as their shortest text
        return m_table->cellText(column, m_rows[std::size_t(row)]);
    const std::vector<double>& values = m_values[std::size_t(row)];
    return std::size_t(column) < values.size() ? numberText(values[std::size_t(column)]) : QString();
}

bool ListingModel::savedHeader() const
{
    return m_table && m_rowCount > 0 && SavedRows::hasHeader(*m_table);
}

// Three listed rows make 3 lines, or 4 with the labels line.
std::size_t ListingModel::savedLineCount() const
{
    return std::size_t(m_rowCount) + (savedHeader() ? 1 : 0);
}

// alone marks the only cell of its line, first the very first cell of the file; both are handed on
// to the text writers. An edited cell is written as text even over a number.
void ListingModel::appendSavedCell(QByteArray& line, int row, int column, bool alone, bool first) const
{
    if (!m_edits.isEmpty()) {
        const auto edited = m_edits.constFind(key(row, column));
        if (edited != m_edits.cend()) {
            VisibleDataWriter::appendText(line, *edited, alone, first);
            return;
        }
    }
    if (m_table) {
        SavedRows::appendCell(line, *m_table, column, m_rows[std::size_t(row)], alone, first);
        return;
    }
    const std::vector<double>& values = m_values[std::size_t(row)];
    if (std::size_t(column) < values.size())
        VisibleDataWriter::appendNumber(line, values[std::size_t(column)]);
    else
        VisibleDataWriter::appendText(line, QString(), alone, first);
}

void ListingModel::appendSavedLine(QByteArray& line, std::size_t i) const
{
    if (savedHeader()) {
        if (i == 0) {
            for (int j = 0; j < m_columnCount; ++j) {
                if (j > 0)
                    line.append('\t');
                const std::string& label = m_table->label(j);
                // The labels line has no field above the row names: with 3 columns it has 3
                // fields, and each row line has 4.
                VisibleDataWriter::appendText(line, label.data(), label.data() + label.size(), false, j == 0);
            }
            return;
        }
        const int row = int(i - 1);
        const std::string name = m_table->rowName(m_rows[std::size_t(row)]);
        VisibleDataWriter::appendText(line, name.data(), name.data() + name.size());
        for (int j = 0; j < m_columnCount; ++j) {
            line.append('\t');
            // The row name comes before these cells, so none is alone in its line or first in the
            // file.
            appendSavedCell(line, row, j, false, false);
        }
        return;
    }
    for (int j = 0; j < m_columnCount; ++j) {
        if (j > 0)
            line.append('\t');
        // Without row names, a one-column grid has lines of a single cell.
        appendSavedCell(line, int(i), j, m_columnCount == 1, i == 0 && j == 0);
    }
}

int ListingModel::tableRow(int i) const
{
    return m_table && i >= 0 && i < m_rowCount ? m_rows[std::size_t(i)] : -1;
}

// A table model is flat: a valid parent is a cell, and cells have no children.
int ListingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ListingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

// The edit role gets the displayed text, so an editor opens with what the cell shows.
QVariant ListingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cellText(index.row(), index.column());
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Vertical && section >= 0 && section < m_rowCount) {
            if (m_table)
                return m_table->rowNameText(m_rows[std::size_t(section)]);
            if (section < m_rowLabels.size())
                return m_rowLabels[section];
        } else if (orientation == Qt::Horizontal && section >= 0 && section < m_columnCount) {
            if (m_table)
                return m_table->labelText(section);
            if (section < m_columnLabels.size())
                return m_columnLabels[section];
        }
    }
    // Sections without a label fall through to Qt's default, the section number counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListingModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool ListingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_rowCount
        || index.column() >= m_columnCount)
        return false;
    // Only the overlay changes, never the table; a second edit of the cell replaces the first. Row
    // 1, column 2 has the key 4294967298 (2^32 + 2).
    m_edits.insert(key(index.row(), index.column()), value.toString());
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}
