// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TreeModel.h"

#include <QString>

class Data_Line;
class Data_Point;
template <class T>
class KIVO_Collection;

// The project index tree over the lines the survey document loaded: one row
// per line (its number), one child row per station (its name, or the local
// time of a time-series station). It reads the entities to label its rows
// and changes nothing in them; what a click means is decided elsewhere.
// GUI thread.
class DataModel_Index : public TreeModel
{
    Q_OBJECT

public:
    explicit DataModel_Index(QObject *parent = nullptr);
    ~DataModel_Index() override;

    // Rows for the loaded lines (null: none), replacing any shown; tells the
    // views with one reset and modelChange(). The lines must outlive the
    // rows (clear() before they go).
    void setLines(KIVO_Collection<Data_Line> *lines);
    // Empties the tree.
    void clear();

    // The label of a station's row.
    static QString pointLabel(const Data_Line &line, const Data_Point &point);

public slots:
    // A station was renamed: its row shows the new name.
    void getChangedNameID(int iLine, int iPoint, double staName);

signals:
    // New rows were shown for a project.
    void modelChange();

private:
    void addLineNode(double lineName);
    void addPointNode(int lineRow, const QString &label);
};
