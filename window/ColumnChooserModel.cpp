#include "window/ColumnChooserModel.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>

#include "window/ColumnNameModel.h"

namespace {
// The width a chooser asks for, in characters: room for "none" and a short label; a
// longer label is cut in the closed chooser and shown whole in its list.
constexpr int kChooserCharacters = 10;
// Completions shown at once; the list scrolls for more.
constexpr int kVisibleCompletions = 12;
} // namespace

ColumnChooserModel::ColumnChooserModel(ColumnNameModel* names, QObject* parent)
    : ColumnChooserModel(names, QString(), parent)
{ }

ColumnChooserModel::ColumnChooserModel(ColumnNameModel* names, const QString& leadingItem, QObject* parent)
    : QAbstractListModel(parent)
    , m_names(names)
    , m_leadingItem(leadingItem)
    , m_leading(leadingItem.isNull() ? 0 : 1)
{
    // The labels only ever change as a whole.
    connect(m_names, &QAbstractItemModel::modelAboutToBeReset, this, [this]() {
        beginResetModel();
        m_replaced.clear();
    });
    connect(m_names, &QAbstractItemModel::modelReset, this, [this]() { endResetModel(); });
}

int ColumnChooserModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_leading + m_names->rowCount();
}

QString ColumnChooserModel::baseText(int row) const
{
    if (row < m_leading)
        return m_leadingItem;
    return m_names->name(row - m_leading);
}

QVariant ColumnChooserModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const auto replaced = m_replaced.constFind(index.row());
    if (replaced != m_replaced.constEnd())
        return *replaced;
    return baseText(index.row());
}

bool ColumnChooserModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const QString text = value.toString();
    if (text == baseText(index.row()))
        m_replaced.remove(index.row());
    else
        m_replaced.insert(index.row(), text);
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}

Qt::ItemFlags ColumnChooserModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void installColumnChooser(QComboBox* chooser, ColumnNameModel* names, const QString& leadingItem)
{
    auto* model = leadingItem.isNull() ? new ColumnChooserModel(names, chooser)
                                       : new ColumnChooserModel(names, leadingItem, chooser);
    chooser->setModel(model);
    if (auto* list = qobject_cast<QListView*>(chooser->view()))
        list->setUniformItemSizes(true);
    chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chooser->setMinimumContentsLength(kChooserCharacters);

    // Typed text only searches: it never becomes an item of its own.
    chooser->setEditable(true);
    chooser->setInsertPolicy(QComboBox::NoInsert);
    auto* completer = new QCompleter(model, chooser);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setMaxVisibleItems(kVisibleCompletions);
    if (auto* list = qobject_cast<QListView*>(completer->popup()))
        list->setUniformItemSizes(true);
    chooser->setCompleter(completer);

    // Text that names no item chooses nothing; once the user is done with it, the chooser
    // shows its chosen item again. An open list of completions still has its say.
    QLineEdit* edit = chooser->lineEdit();
    QObject::connect(edit, &QLineEdit::editingFinished, chooser, [chooser, completer]() {
        if (completer->popup()->isVisible())
            return;
        const QString chosen = chooser->itemText(chooser->currentIndex());
        if (chooser->lineEdit()->text() != chosen)
            chooser->setEditText(chosen);
    });
}
