#pragma once

// The labels of the loaded table as one list model, shared by the six column choosers.
// It shows the table's own label strings and copies none of them: a table of a million
// columns costs the choosers a pointer, not a million items.

#include <QAbstractListModel>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class ColumnNameModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ColumnNameModel(QObject* parent = nullptr);

    // Lists the labels (Latin-1 bytes) of names, which the caller keeps alive and unchanged
    // until the next setNames() or clear(). Views are reset, not told row by row.
    // A describer, when given, gives the text of a column in place of its bare label (what the
    // column holds, for columns of text or dates).
    void setNames(const std::vector<std::string>* names, std::function<QString(int)> describer = {});
    // Lists nothing.
    void clear();

    // The label of row, or an empty text for a row the list does not have.
    QString name(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::vector<std::string>* m_names = nullptr;
    std::function<QString(int)> m_describer;
    int m_count = 0;
};
