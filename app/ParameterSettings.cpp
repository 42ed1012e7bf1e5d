// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterSettings.h"

#include "Dialog_InvParameters.h"

#include <QSettings>

// Only the six numeric keys and the terrain source come from the settings; every other field is
// fixed afresh on each load.
InvParam ParameterSettings::load(const QSettings &settings)
{
    InvParam p;
    p.ConstraintParam = settings.value(QStringLiteral("ConstraintParam")).toDouble();
    p.SmoothParam = settings.value(QStringLiteral("SmoothParam")).toDouble();
    p.BaseResistivity = settings.value(QStringLiteral("BaseResistivity")).toDouble();
    p.MinTopo = settings.value(QStringLiteral("MinTopo")).toDouble();
    p.startTime = settings.value(QStringLiteral("startTime")).toDouble();
    p.endTime = settings.value(QStringLiteral("endTime")).toDouble();
    p.TopoUsed = false;
    p.TopoFile.clear();
    p.TopoPoints.clear();
    // Terrain is read through Dialog_InvParameters' own helper, so it is the one value here
    // besides the six numeric keys that depends on the file.
    p.Terrain = Dialog_InvParameters::terrainSourceFromSettings(settings);
    p.InvMethod = TransformMethod::TransientRelaxation;
    p.LevelingMethod = 0;
    p.LevelingUsed = false;
    p.startPoint = -1.0;
    p.endPoint = -1.0;
    // No station has been processed yet: a defined, neutral turn-off time.
    p.CurOffTime = 0.0;
    return p;
}
