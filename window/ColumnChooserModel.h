#pragma once

// The item list of one column chooser: the table's labels from the shared ColumnNameModel,
// behind an optional leading item ("none" in the five dimension choosers), so that column
// c sits at row c + 1 with a leading item and at row c without one.
//
// An item's text can be replaced through setData() (QComboBox::setItemText), for this
// chooser only: the range filter marks narrowed columns so. Replaced texts are kept per
// row and dropped when the labels change.

#include <QAbstractListModel>
#include <QHash>
#include <QString>

class QComboBox;
class ColumnNameModel;

class ColumnChooserModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Without a leading item.
    ColumnChooserModel(ColumnNameModel* names, QObject* parent);
    ColumnChooserModel(ColumnNameModel* names, const QString& leadingItem, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString baseText(int row) const;

    ColumnNameModel* m_names;
    QString m_leadingItem;
    int m_leading = 0; // 1 with a leading item
    QHash<int, QString> m_replaced;
};

// Makes chooser show the labels of names through a ColumnChooserModel of its own (with
// leadingItem first unless it is null) and lets the user find a column by typing any
// part of its label. Nothing measures all labels: the list has items of uniform size and
// the chooser's width does not follow its contents. Choosing a completion selects that
// item and emits activated(int), as choosing it from the list does.
void installColumnChooser(QComboBox* chooser, ColumnNameModel* names, const QString& leadingItem = QString());
