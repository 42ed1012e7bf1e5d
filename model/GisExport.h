// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MapSlice.h"
#include "MapSliceGrid.h"

#include <QString>
#include <QStringList>
#include <QVector>

class MapStations;

// The survey for GIS and 3D viewers, from the stations with coordinates and
// their stored models: PREFIX.gpkg (stations and lines, GeoPackageExport),
// one GeoTIFF per slice PREFIX.<slice>.tif (GeoTiffExport) and PREFIX.vtu
// (VtkColumnsExport). A slice's raster holds the model resistivity (ohm-m)
// interpolated between the stations in log10 (MapSliceGrid), masked beyond
// the mask distance from the nearest station and below the DOI.
class GisExport
{
public:
    struct Options {
        QVector<MapSlice> slices;  // empty: depths 10, 30, 60 and 100 m
        double cellM = 0.0;        // raster cell; 0: about a quarter of the station spacing (1, 2, 2.5, 5 x 10^k m)
        double maxDistanceM = 0.0; // mask distance; 0: MapSliceGrid::suggestedMaxDistance
    };

    // The values of a slice at the stations (log10 ohm-m; NaN where a station
    // has none) in the order of stations.stations().
    static QVector<double> sliceValues(const MapStations &stations, const MapSlice &slice);
    // The grid over the stations for a cell size (0: from the spacing).
    static MapSliceGrid::Geometry geometry(const MapStations &stations, double cellM);
    static double maxDistance(const MapStations &stations);
    // The slice as a raster of resistivity (ohm-m, NaN where masked).
    static QVector<double> sliceGrid(const MapStations &stations, const MapSlice &slice,
                                     const MapSliceGrid::Geometry &geometry, double maxDistanceM);

    // Writes every file; false with a one-line reason (files written before
    // the failure stay and are listed).
    static bool write(const MapStations &stations, const QString &prefix, const Options &options,
                      QStringList *files, QString *error);
};
