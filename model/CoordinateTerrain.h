// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InvParam.h"

#include <QPointF>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The terrain of one line from the elevations imported with its stations'
// coordinates, in the form of the topography file's points: x = mileage
// (the station number, where the section places the station), y = ground
// elevation in m, sorted by mileage. A station without an elevation takes
// the linear interpolation between its nearest neighbours along the line
// that have one; beyond the first or the last such station it takes that
// station's elevation. With fewer than two elevations along the line there
// is no terrain (an error, never a flat line).
class CoordinateTerrain
{
public:
    struct Station {
        double mileage = 0.0;
        double elevationM = 0.0; // NaN when the station has none
    };

    // The terrain of these stations (any order). False with a reason when
    // fewer than two have a finite elevation, or when one mileage carries
    // two different elevations. *filled counts the stations that had no
    // elevation of their own.
    static bool fromStations(QVector<Station> stations, QVector<QPointF> *points, int *filled,
                             QString *error);

    // The terrain of the line with this ID from the project's stored
    // coordinates (every station of the line, used or not).
    static bool forLine(const QSqlDatabase &db, int lineId, QVector<QPointF> *points, int *filled,
                        QString *error);

    // Fills the record's terrain for this line when it asks for the
    // stations' elevations (true and nothing changed otherwise). Without a
    // terrain the correction is switched off (TopoUsed false, no points) and
    // false comes back with the reason, for the caller to show.
    static bool apply(const QSqlDatabase &db, int lineId, InvParam *param, QString *error);
};
