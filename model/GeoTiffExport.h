// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MapSliceGrid.h"

#include <QString>
#include <QVector>

// Writes one map grid as a single-band Float32 GeoTIFF through GDAL: north
// up, each node the centre of its pixel, the coordinate system of the EPSG
// code, no-data (kNoData) where the grid is NaN. Replaces an existing file.
class GeoTiffExport
{
public:
    static constexpr double kNoData = -9999.0;
    static bool write(const QString &fileName, const MapSliceGrid::Geometry &geometry,
                      const QVector<double> &values, int epsg, const QString &description, QString *error);
};
