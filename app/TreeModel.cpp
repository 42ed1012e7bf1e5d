// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeModel.h"

#include "TreeItem.h"

TreeModel::TreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

TreeModel::~TreeModel()
{
    // Deleting the root deletes every node through TreeItem's destructor.
    delete rootItem;
}

TreeItem *TreeModel::getItem(const QModelIndex &index) const
{
    if (index.isValid()) {
        // An index whose pointer is null also falls back to the root.
        if (auto *item = static_cast<TreeItem *>(index.internalPointer()))
            return item;
    }
    return rootItem;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, matching parent(), which reports column 0.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    // Indexes outside the model's columns would be handed to views as if
    // they existed.
    if (column < 0 || column >= columnCount())
        return QModelIndex();

    TreeItem *parentItem = getItem(parent);
    if (!parentItem)
        return QModelIndex();

    // child() returns null for a row out of range, so no separate row check is needed.
    if (TreeItem *childItem = parentItem->child(row))
        return createIndex(row, column, childItem);
    return QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();

    TreeItem *childItem = getItem(index);
    TreeItem *parentItem = childItem ? childItem->parent() : nullptr;
    // Top-level rows report an invalid parent: the root is never exposed as an index.
    if (!parentItem || parentItem == rootItem)
        return QModelIndex();

    // The parent's row is its position among its own siblings; its column is 0, matching index().
    return createIndex(parentItem->childNumber(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    const TreeItem *parentItem = getItem(parent);
    // Without a root the model has no rows and no columns.
    return parentItem ? parentItem->childCount() : 0;
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return rootItem ? rootItem->columnCount() : 0;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();

    TreeItem *item = getItem(index);
    // For a line row the point count is appended in every column and for EditRole as well as
    // DisplayRole.
    const QVariant value = item->data(index.column());

    // A line row reads "3 (25点)": its number and its point count.
    if (!index.parent().isValid())
        return value.toString() + tr(" (%1点)").arg(item->childCount());

    return value;
}

bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;

    TreeItem *item = getItem(index);
    const bool result = item->setData(index.column(), value);
    // Views are told only when the node accepted the value.
    if (result)
        emit dataChanged(index, index);
    return result;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections index the root's values; a section past the last column gives an empty QVariant.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && rootItem)
        return rootItem->data(section);
    return QVariant();
}

bool TreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (role != Qt::EditRole || orientation != Qt::Horizontal || !rootItem)
        return false;

    // Header texts are the root's own values, so changing one edits the root node.
    const bool result = rootItem->setData(section, value);
    if (result)
        emit headerDataChanged(orientation, section, section);
    return result;
}

bool TreeModel::insertRows(int position, int rows, const QModelIndex &parent)
{
    TreeItem *parentItem = getItem(parent);
    // Announce only what the node will accept: a refused insertion must not
    // leave the views believing in rows that do not exist.
    if (!parentItem || rows < 1 || position != parentItem->childCount())
        return false;

    // Refused calls return before this, so begin and end bracket only a real append: adding 2 rows
    // to a line with 25 points announces rows 25 to 26.
    beginInsertRows(parent, position, position + rows - 1);
    // New rows get the root's column count so they line up with the header.
    const bool success = parentItem->insertChildren(position, rows, rootItem->columnCount());
    endInsertRows();
    return success;
}

bool TreeModel::insertColumns(int position, int columns, const QModelIndex &parent)
{
    if (!rootItem || columns < 1 || position < 0 || position > rootItem->columnCount())
        return false;

    beginInsertColumns(parent, position, position + columns - 1);
    // Columns are changed at the root and, recursively, in every node, whatever parent is given.
    const bool success = rootItem->insertColumns(position, columns);
    endInsertColumns();
    return success;
}

bool TreeModel::removeRows(int position, int rows, const QModelIndex &parent)
{
    TreeItem *parentItem = getItem(parent);
    // The same range check as TreeItem::removeChildren, made before beginRemoveRows so a refused
    // removal is never announced.
    if (!parentItem || rows < 1 || position < 0 || position + rows > parentItem->childCount())
        return false;

    beginRemoveRows(parent, position, position + rows - 1);
    const bool success = parentItem->removeChildren(position, rows);
    endRemoveRows();
    return success;
}

bool TreeModel::removeColumns(int position, int columns, const QModelIndex &parent)
{
    if (!rootItem || columns < 1 || position < 0 || position + columns > rootItem->columnCount())
        return false;

    beginRemoveColumns(parent, position, position + columns - 1);
    const bool success = rootItem->removeColumns(position, columns);
    endRemoveColumns();

    // With no columns left no row can be shown, so all top-level rows, and with them every node
    // below the root, are removed.
    if (rootItem->columnCount() == 0 && rowCount() > 0)
        removeRows(0, rowCount());

    return success;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The base flags make an item selectable and enabled but not editable, so views do not start
    // edits on this model.
    return QAbstractItemModel::flags(index);
}
