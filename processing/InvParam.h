// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TransformMethod.h"

#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QVector>

// Where the terrain of the correction comes from: the topography file
// (mileage, elevation) or the elevations imported with the stations'
// coordinates (mileage = the station number, as the section places it).
enum class TerrainSource { TopographyFile, StationElevations };

// Inversion parameters; a plain value record, every owner keeps its own copy.
// Times in microseconds, depths in metres (MinTopo is a positive depth).
struct InvParam
{
    double ConstraintParam = 0.0;  // depth scale factor C
    double SmoothParam = 0.0;      // horizontal smoothing of the section grid
    double MinTopo = 0.0;          // target depth Td
    bool TopoUsed = false;         // topography loaded: terrain correction on
    QString TopoFile;              // last chosen topography file
    QVector<QPointF> TopoPoints;   // x = mileage, y = elevation, sorted by x
    TerrainSource Terrain = TerrainSource::TopographyFile; // what fills TopoPoints
    TransformMethod InvMethod = TransformMethod::TransientRelaxation;
    double CurOffTime = 0.0;       // turn-off time of the station in work + 5 us; 0 until set
    double BaseResistivity = 0.0;  // surface resistivity B
    double startTime = 0.0;        // earliest channel time used
    double endTime = 0.0;          // carried along only
    int LevelingMethod = 0;        // 0 Akima, 1 linear, 2 spline (carried along only)
    bool LevelingUsed = false;     // carried along only
    double startPoint = -1.0;      // first station of the range, -1 = no limit
    double endPoint = -1.0;        // last station of the range, -1 = no limit
};

// The copy rule of the slots that take a record from a dialog or from the
// main window: every field except the receiver's CurOffTime.
inline void assignKeepingOffTime(InvParam &to, const InvParam &from)
{
    const double offTime = to.CurOffTime;
    to = from;
    to.CurOffTime = offTime;
}

Q_DECLARE_METATYPE(InvParam)
