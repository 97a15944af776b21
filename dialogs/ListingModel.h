#pragma once

// The grid of the visible-data window as a model: one grid row per listed table row, one grid
// column per table column. The cells are read from the table when the view asks for them, so a
// listing costs the list of its rows and nothing per cell; only the cells the user edited are
// kept, as the texts typed into them.
//
// A listing of rows given as values (setValues) serves callers without a table.

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class Table;

class ListingModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ListingModel(QObject* parent = nullptr);

    // Lists the given rows of table (indices into it, in the order to list them) with all its
    // columns, headed by the rows' names and the columns' labels. The table must stay unchanged
    // until the next listing or clear().
    void listRows(const Table& table, std::vector<int> rows);
    // Lists rows given as values: as many grid columns as the first row has values (no rows give
    // no columns); a row with fewer values leaves its last cells empty. Headers are the grid's
    // numbers until setLabels().
    void setValues(const std::vector<std::vector<double>>& rows);
    // Header labels of a listing of values; labels beyond the grid are ignored.
    void setLabels(const QStringList& rowLabels, const QStringList& columnLabels);
    // No rows and no columns; lets go of the table.
    void clear();

    // The text of a cell: the edited text, or the field as the table shows it (a number as the
    // shortest text that reads back as it). Allocates nothing beyond the text.
    QString cellText(int row, int column) const;
    // The grid as a saved file holds it (SavedRows.h): the labels line and the row names first
    // when the listed table has labels, then one line per grid row; edited cells as typed, the
    // others as the bytes of the table's fields.
    std::size_t savedLineCount() const;
    void appendSavedLine(QByteArray& line, std::size_t i) const;
    // The table row listed in grid row i, or -1 in a listing of values.
    int tableRow(int i) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // Drops the previous listing; called between beginResetModel() and endResetModel().
    void drop();
    bool savedHeader() const;
    void appendSavedCell(QByteArray& line, int row, int column, bool alone, bool first) const;
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    int m_rowCount = 0;
    int m_columnCount = 0;
    // A listing of table rows.
    const Table* m_table = nullptr;
    std::vector<int> m_rows;
    // A listing of values.
    std::vector<std::vector<double>> m_values;
    QStringList m_rowLabels;
    QStringList m_columnLabels;
    // The texts of edited cells.
    QHash<quint64, QString> m_edits;
};
