// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationCoordinate.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// Keeps the stations' map coordinates in the project file, in two extra
// tables created on demand (the survey tables keep their schema):
//  Data_StationCoordinate  one row per station, keyed by Data_PointID
//                          (EASTING, NORTHING in m; ELEVATION in m or NULL);
//  Data_CoordinateSystem   one row: the EPSG code of the coordinates.
// A project without these tables has no coordinates and behaves as before.
// Every value travels as a bound parameter. Caller's thread only.
class StationCoordinateStore
{
public:
    // The stored coordinates keyed by point ID, and their EPSG code. True
    // with an empty hash (and *epsg 0) when the project has no coordinates;
    // false with a reason only when the database cannot be read. Rows with a
    // non-finite easting or northing are left out.
    static bool load(const QSqlDatabase &db, QHash<int, StationCoordinate> *byPointId, int *epsg,
                     QString *error);

    // Replaces every stored coordinate and the EPSG code with these, in one
    // transaction (inside the caller's when one is open): all or nothing.
    // Refuses a non-positive EPSG code, a non-finite easting or northing, a
    // point ID < 0 and a point given twice.
    static bool replace(QSqlDatabase db, const QVector<StationCoordinate> &coordinates, int epsg,
                        QString *error);

    // Removes all coordinates (the tables stay). True when there were none.
    static bool clear(QSqlDatabase db, QString *error);

    // True when the project holds at least one station coordinate.
    static bool hasCoordinates(const QSqlDatabase &db);

    static QString coordinateTable();
    static QString systemTable();

private:
    static bool ensureTables(QSqlDatabase &db, QString *error);
};
