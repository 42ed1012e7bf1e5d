// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <cmath>
#include <limits>

class LibKIVO;

// The stations of a survey on the map with their stored models, and the
// value of a model at a depth slice or an elevation slice: what the map view
// draws, free of widgets. Coordinates in m of the project's projected system,
// resistivity in ohm-m; a slice value is log10(rho), or NaN where the slice
// has no value (no model, below the DOI, above the ground, no elevation).
class SurveyMap
{
public:
    enum SliceKind { DepthBelowSurface, Elevation };

    struct Station
    {
        int pointId = -1;
        int lineId = -1;
        double lineName = 0.0;
        double stationName = 0.0;
        double eastingM = 0.0;
        double northingM = 0.0;
        double elevationM = std::numeric_limits<double>::quiet_NaN();
        StationModel model; // invalid when the station has none
    };

    // Reads the stations that have coordinates and their newest stored
    // model of any time-window table. False with a reason when the file
    // cannot be read; true with no stations when it holds no coordinates.
    bool load(LibKIVO *kivo, QString *error);
    void setStations(const QVector<Station> &stations) { m_stations = stations; }

    const QVector<Station> &stations() const { return m_stations; }
    int epsg() const { return m_epsg; }

    // log10(rho) of a model at the slice: depth below the station's surface
    // (m, >= 0), or elevation (m) with the station's ground elevation.
    static double sliceValue(const StationModel &model, SliceKind kind, double level, double groundElevationM);
    // The values of all stations at the slice (NaN where none).
    QVector<double> sliceValues(SliceKind kind, double level) const;
    // The range of a slider: depths 0 .. the deepest DOI; elevations from
    // the lowest ground minus the deepest DOI to the highest ground.
    bool levelRange(SliceKind kind, double *from, double *to) const;
    // Resistivity range (ohm-m) of all models above their DOI.
    bool resistivityRange(double *minOhmM, double *maxOhmM) const;

private:
    QVector<Station> m_stations;
    int m_epsg = 0;
};
