// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class MapStations;

// Writes the stations and the survey lines to a GeoPackage through GDAL/OGR,
// in the project's coordinate system:
//  layer "stations" (points): line, station, elevation_m, doi_m, misfit,
//    ramp_us (when models carry a turn-off ramp), layers, and res_1 .. res_N
//    (ohm-m, top down); model fields are null for a station without a model;
//  layer "lines" (line strings through each line's stations in order, for
//    every line with at least two stations on the map): line, stations.
// An existing file of that name is replaced.
class GeoPackageExport
{
public:
    static bool write(const MapStations &stations, const QString &fileName, QString *error);
};
