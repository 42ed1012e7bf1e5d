// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopSystem.h"
#include "PhysicalInversionSettings.h"

#include <QHash>
#include <QString>

class Data_Point;
class LibKIVO;

// The loop geometry and receiver gain of a station: from the work set its
// used samples name (Data_WorkSetID), without one the first work set, then
// the project row; the settings' overrides win. A gain <= 0 counts as 1.
// Reads the work sets and the project row once. Caller's thread only.
class LoopGeometryLookup
{
public:
    LoopGeometryLookup(LibKIVO *kivo, const PhysicalInversionSettings &settings);

    // Geometry without the current. False when a side, the turns or the
    // receiver area is missing (<= 0); error then names the missing fields.
    bool resolve(Data_Point *point, LoopSystem *loop, double *gain, QString *error) const;

    // As stored (m, m, turns, m^2, gain), before the settings' overrides.
    struct Row
    {
        double len = 0, width = 0, turns = 0, area = 0, gain = 0;
    };
    // The geometry the project holds for all its stations: the first work
    // set, else the project row. False when it has neither; source names
    // the row ("work set N", "project row").
    bool projectGeometry(Row *row, QString *source) const { return pick(-1, row, source); }

private:
    bool pick(int workSetId, Row *row, QString *source) const;

    PhysicalInversionSettings m_settings;
    QHash<int, Row> m_workSets;
    int m_firstWorkSet = -1;
    bool m_hasProject = false;
    Row m_project;
};
