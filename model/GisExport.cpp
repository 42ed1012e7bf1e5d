// SPDX-License-Identifier: GPL-3.0-or-later
#include "GisExport.h"

#include "GeoPackageExport.h"
#include "GeoTiffExport.h"
#include "MapStations.h"
#include "VtkColumnsExport.h"

#include <QCoreApplication>

#include <cmath>

namespace
{

// The vectors are appended to, not cleared, in stations() order. Index k therefore matches the
// k-th value from sliceValues.
void positions(const MapStations &stations, QVector<double> *xs, QVector<double> *ys,
               QVector<int> *lines = nullptr)
{
    for (const MapStations::Station &s : stations.stations()) {
        xs->append(s.coordinate.eastingM);
        ys->append(s.coordinate.northingM);
        if (lines)
            lines->append(s.lineId);
    }
}

double spacing(const MapStations &stations)
{
    QVector<double> xs, ys;
    positions(stations, &xs, &ys);
    // Falls back to 10 m when MapSliceGrid::stationSpacing gives zero or less.
    const double d = MapSliceGrid::stationSpacing(xs, ys);
    return d > 0.0 ? d : 10.0; // one station, or all on one spot: a nominal 10 m
}

// The largest of 1, 2, 2.5 and 5 times a power of ten not above value: a
// raster cell a GIS user reads at a glance.
double roundCell(double value)
{
    // value must be positive. Example: 37 gives decade 10, then 20 and 25 are not above 37 but 50
    // is, so the cell is 25. 0.5 gives decade 0.1 and ends at 0.5.
    const double decade = std::pow(10.0, std::floor(std::log10(value)));
    double cell = decade;
    for (double step : {2.0, 2.5, 5.0}) {
        if (step * decade <= value)
            cell = step * decade;
    }
    return cell;
}

} // namespace

QVector<double> GisExport::sliceValues(const MapStations &stations, const MapSlice &slice)
{
    QVector<double> values;
    for (const MapStations::Station &s : stations.stations()) {
        // v starts as NaN and keeps that value unless log10ResistivityAt writes to it.
        double v = std::nan("");
        slice.log10ResistivityAt(s.model, s.coordinate.elevationM, &v);
        values.append(v);
    }
    return values;
}

MapSliceGrid::Geometry GisExport::geometry(const MapStations &stations, double cellM)
{
    QVector<double> xs, ys;
    positions(stations, &xs, &ys);
    // Example: a spacing of 50 m gives 12.5, rounded down to 10 m. A spacing of 1 m gives 0.25,
    // raised to 0.5 m by the max.
    const double cell = cellM > 0.0 ? cellM : roundCell(std::max(0.5, 0.25 * spacing(stations)));
    return MapSliceGrid::Geometry::covering(xs, ys, cell, maxDistance(stations));
}

double GisExport::maxDistance(const MapStations &stations)
{
    QVector<double> xs, ys;
    QVector<int> lines;
    positions(stations, &xs, &ys, &lines);
    const double d = MapSliceGrid::suggestedMaxDistance(xs, ys, lines);
    // When suggestedMaxDistance gives nothing positive, the mask is twice the station spacing.
    return d > 0.0 ? d : 2.0 * spacing(stations);
}

QVector<double> GisExport::sliceGrid(const MapStations &stations, const MapSlice &slice,
                                     const MapSliceGrid::Geometry &geometry, double maxDistanceM)
{
    QVector<double> xs, ys;
    positions(stations, &xs, &ys);
    MapSliceGrid::Options options;
    options.maxDistanceM = maxDistanceM;
    // Resistivity varies over decades: interpolate its logarithm.
    QVector<double> grid = MapSliceGrid::compute(xs, ys, sliceValues(stations, slice), geometry, options);
    // Interpolated log10 values go back to ohm-m. NaN nodes, which are masked, stay NaN.
    for (double &v : grid)
        v = std::isfinite(v) ? std::pow(10.0, v) : v;
    return grid;
}

bool GisExport::write(const MapStations &stations, const QString &prefix, const Options &options,
                      QStringList *files, QString *error)
{
    // Each precondition is checked before any file is written, so a refusal leaves nothing on
    // disk.
    if (stations.isEmpty()) {
        *error = QCoreApplication::translate("GisExport", "项目中没有测点坐标（请先导入坐标）");
        return false;
    }
    if (stations.modelCount() == 0) {
        *error = QCoreApplication::translate("GisExport", "地图上没有任何测点保存了模型（请先反演测线）");
        return false;
    }
    QVector<MapSlice> slices = options.slices;
    if (slices.isEmpty()) {
        for (double d : {10.0, 30.0, 60.0, 100.0})
            slices.append(MapSlice::depth(d));
    }
    // A single elevation slice without any station elevation refuses the whole export.
    for (const MapSlice &slice : slices) {
        if (slice.reference == MapSlice::Elevation && !stations.anyHasElevation()) {
            *error =
                QCoreApplication::translate("GisExport", "高程切片需要测点高程，而坐标中没有高程");
            return false;
        }
    }
    // One grid and one mask distance are computed once and shared by every slice's raster.
    const MapSliceGrid::Geometry grid = geometry(stations, options.cellM);
    if (!grid.isValid()) {
        *error = QCoreApplication::translate("GisExport", "覆盖测点的栅格过大，请选择更大的网格单元");
        return false;
    }
    const double mask = options.maxDistanceM > 0.0 ? options.maxDistanceM : maxDistance(stations);

    const QString gpkg = prefix + QStringLiteral(".gpkg");
    // Each name is appended only after its file is written, so on failure files lists just the
    // completed files.
    if (!GeoPackageExport::write(stations, gpkg, error))
        return false;
    files->append(gpkg);
    for (const MapSlice &slice : slices) {
        // With prefix "out", the file is "out.<slice name>.tif".
        const QString tif = prefix + QLatin1Char('.') + slice.name() + QStringLiteral(".tif");
        const QString description =
            slice.reference == MapSlice::BelowSurface
                ? QStringLiteral("resistivity (ohm-m) %1 m below the surface").arg(slice.valueM)
                : QStringLiteral("resistivity (ohm-m) at elevation %1 m").arg(slice.valueM);
        if (!GeoTiffExport::write(tif, grid, sliceGrid(stations, slice, grid, mask), stations.epsg(),
                                  description, error))
            return false;
        files->append(tif);
    }
    const QString vtu = prefix + QStringLiteral(".vtu");
    // The VTU export receives 0.8 times the station spacing.
    if (!VtkColumnsExport::write(stations, 0.8 * spacing(stations), vtu, error))
        return false;
    files->append(vtu);
    return true;
}
