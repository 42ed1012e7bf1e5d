// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeItem.h"

TreeItem::TreeItem(const QVector<QVariant> &data, TreeItem *parent)
    : itemData(data)
    , parentItem(parent)
{
}

TreeItem::~TreeItem()
{
    // Deleting a node deletes its whole subtree, since each child's destructor does the same.
    qDeleteAll(childItems);
}

TreeItem *TreeItem::child(int number)
{
    // Out-of-range rows give null, which TreeModel::index() relies on to refuse them.
    if (number < 0 || number >= childItems.size())
        return nullptr;
    return childItems.at(number);
}

int TreeItem::childCount() const
{
    return childItems.count();
}

int TreeItem::childNumber() const
{
    // indexOf scans the siblings one by one; a node without a parent counts as row 0.
    if (parentItem)
        return parentItem->childItems.indexOf(const_cast<TreeItem *>(this));
    return 0;
}

int TreeItem::columnCount() const
{
    return itemData.count();
}

QVariant TreeItem::data(int column) const
{
    if (column < 0 || column >= itemData.size())
        return QVariant();
    return itemData.at(column);
}

bool TreeItem::insertChildren(int position, int count, int columns)
{
    // Nodes are only ever appended; a position past the end would index
    // outside the list, so it is refused as well.
    if (position < 0 || position != childItems.size() || count < 0 || columns < 0)
        return false;

    for (int row = 0; row < count; ++row) {
        QVector<QVariant> data(columns);
        // Each new node gets columns empty values and this node as parent; since position is the
        // end, all land after the existing children.
        childItems.insert(position, new TreeItem(data, this));
    }
    return true;
}

bool TreeItem::insertColumns(int position, int columns)
{
    if (position < 0 || position > itemData.size() || columns < 0)
        return false;

    for (int column = 0; column < columns; ++column)
        itemData.insert(position, QVariant());

    // Every descendant gets the same columns, keeping one column count throughout the tree.
    for (TreeItem *child : qAsConst(childItems))
        child->insertColumns(position, columns);

    return true;
}

TreeItem *TreeItem::parent()
{
    return parentItem;
}

bool TreeItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > childItems.size())
        return false;

    // takeAt at a fixed position works because later children shift down after each removal:
    // removing 2 from position 1 of [a, b, c, d] takes b, then c.
    for (int row = 0; row < count; ++row)
        delete childItems.takeAt(position);

    return true;
}

bool TreeItem::removeColumns(int position, int columns)
{
    if (position < 0 || columns < 0 || position + columns > itemData.size())
        return false;

    for (int column = 0; column < columns; ++column)
        itemData.remove(position);

    for (TreeItem *child : qAsConst(childItems))
        child->removeColumns(position, columns);

    return true;
}

bool TreeItem::setData(int column, const QVariant &value)
{
    // Out-of-range columns are refused rather than grown, so a node's column count changes only
    // through insertColumns and removeColumns.
    if (column < 0 || column >= itemData.size())
        return false;

    itemData[column] = value;
    return true;
}
