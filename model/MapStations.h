// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationCoordinate.h"
#include "StationModel.h"

#include <QString>
#include <QVector>

class LibKIVO;

// The stations that have map coordinates, in the survey's order (lines, then
// stations, as the index tree lists them), each with its line and station
// numbers and its stored model of one time-window table (invalid when the
// station has none). What the GIS export and the map view place on the map.
class MapStations
{
public:
    struct Station {
        int pointId = -1;
        int lineId = -1;
        double lineName = 0.0;
        double stationName = 0.0;
        StationCoordinate coordinate;
        StationModel model;
    };

    // Reads coordinates, survey and models; false with a reason when the
    // project cannot be read. A project without coordinates loads as empty.
    bool load(LibKIVO *kivo, int mode, QString *error);

    const QVector<Station> &stations() const { return m_stations; }
    int epsg() const { return m_epsg; }
    bool isEmpty() const { return m_stations.isEmpty(); }
    int modelCount() const;
    // True when every station has a ground elevation.
    bool allHaveElevation() const;
    bool anyHasElevation() const;

private:
    QVector<Station> m_stations;
    int m_epsg = 0;
};
