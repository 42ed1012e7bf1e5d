// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataModel_Index.h"

#include "Data_Line.h"
#include "Data_Point.h"
#include "KIVO_Collection.h"
#include "TreeItem.h"

#include <QDateTime>
#include <QtMath>

#include <limits>

DataModel_Index::DataModel_Index(QObject *parent)
    : TreeModel(parent)
{
    // The root holds the one column header; lines are its children.
    rootItem = new TreeItem({tr("工程")});
}

DataModel_Index::~DataModel_Index() = default;

void DataModel_Index::addLineNode(double lineName)
{
    // Appends at the end, so rows keep the order in which lines are added.
    const int row = rootItem->childCount();
    rootItem->insertChildren(row, 1, 1);
    rootItem->child(row)->setData(0, lineName);
}

void DataModel_Index::addPointNode(int lineRow, const QString &label)
{
    TreeItem *lineItem = rootItem->child(lineRow);
    // A lineRow with no line item adds nothing.
    if (!lineItem)
        return;
    const int row = lineItem->childCount();
    lineItem->insertChildren(row, 1, 1);
    lineItem->child(row)->setData(0, label);
}

QString DataModel_Index::pointLabel(const Data_Line &line, const Data_Point &point)
{
    const double name = point.name();
    // Lines of TYPE 1 are time series: the point name is a millisecond
    // timestamp. A name that is no such number keeps the plain label.
    if (line.kind() == StationKind::TimeSeries && qIsFinite(name)
        && qAbs(name) < double(std::numeric_limits<qint64>::max())) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(name), Qt::LocalTime)
            .toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz"));
    }
    // The plain label has one decimal place: a station named 105 shows "105.0".
    return QString::number(name, 'f', 1);
}

void DataModel_Index::setLines(KIVO_Collection<Data_Line> *lines)
{
    // Old rows are removed with removeRows, which notifies the views itself, before the reset
    // begins. A null collection therefore leaves the tree empty.
    clear();
    if (!lines)
        return;
    // The nodes are added directly; one reset tells the views.
    beginResetModel();
    for (Data_Line *line : *lines) {
        addLineNode(line->name());
        // The row of the line just appended, which is always the last one.
        const int lineRow = rootItem->childCount() - 1;
        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        // A line without a point collection keeps its row with no children.
        if (!points)
            continue;
        for (const Data_Point *point : *points)
            addPointNode(lineRow, pointLabel(*line, *point));
    }
    endResetModel();
    emit modelChange();
}

void DataModel_Index::clear()
{
    if (rowCount() > 0)
        removeRows(0, rowCount());
}

void DataModel_Index::getChangedNameID(int iLine, int iPoint, double staName)
{
    TreeItem *lineItem = rootItem->child(iLine);
    TreeItem *pointItem = lineItem ? lineItem->child(iPoint) : nullptr;
    if (!pointItem)
        return;
    // The row text is rewritten with one decimal place, and dataChanged covers only that one cell.
    // Indices that name no row do nothing.
    pointItem->setData(0, QString::number(staName, 'f', 1));
    const QModelIndex changed = index(iPoint, 0, index(iLine, 0));
    emit dataChanged(changed, changed);
}
