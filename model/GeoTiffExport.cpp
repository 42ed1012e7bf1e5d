// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeoTiffExport.h"

#include "CoordinateSystem.h"

#include <QCoreApplication>
#include <QFile>

#include "GdalApi.h"
#include "GdalLibrary.h"

#include <cmath>
#include <vector>

// Returns false with *error set for each failure. Every check that can fail without touching the
// disk (the grid, the GDAL library, the EPSG code, the driver) runs before the existing file is
// removed.
bool GeoTiffExport::write(const QString &fileName, const MapSliceGrid::Geometry &geometry,
                          const QVector<double> &values, int epsg, const QString &description, QString *error)
{
    // values hold the grid nodes row by row from the south: node (i, j) is at index j * columns +
    // i, which is how the write loop below reads them.
    if (!geometry.isValid() || values.size() != geometry.columns * geometry.rows) {
        *error = QCoreApplication::translate("GeoTiffExport", "%1：没有可写入的网格").arg(fileName);
        return false;
    }
    const GdalApi *api = GdalLibrary::api(error);
    if (!api)
        return false;
    const GdalApi &gdal = *api;
    const QByteArray wkt = CoordinateSystem::wkt(epsg);
    if (wkt.isEmpty()) {
        *error = QCoreApplication::translate("GeoTiffExport", "EPSG:%1 不是已知的坐标系").arg(epsg);
        return false;
    }
    gdal.GDALAllRegister();
    GDALDriverH driver = gdal.GDALGetDriverByName("GTiff");
    if (!driver) {
        *error = QCoreApplication::translate("GeoTiffExport", "GDAL 没有 GeoTIFF 驱动");
        return false;
    }
    // Failing to remove the old file stops the write before GDAL creates anything.
    if (QFile::exists(fileName) && !QFile::remove(fileName)) {
        *error = QCoreApplication::translate("GeoTiffExport", "无法替换 %1").arg(fileName);
        return false;
    }
    char **options = nullptr;
    options = gdal.CSLSetNameValue(options, "COMPRESS", "DEFLATE");
    // From here on, GDAL errors go to the quiet handler and are only recorded. Every path after
    // this line reaches the CPLPopErrorHandler below, so the push and the pop stay paired.
    gdal.CPLPushErrorHandler(gdal.CPLQuietErrorHandler);
    gdal.CPLErrorReset();
    GDALDatasetH ds = gdal.GDALCreate(driver, fileName.toUtf8().constData(), geometry.columns, geometry.rows, 1,
                                 GDT_Float32, options);
    gdal.CSLDestroy(options);
    bool ok = ds != nullptr;
    if (ok) {
        // Pixel (i, r) with r counted from the north: its centre is node
        // (i, rows - 1 - r).
        const double c = geometry.cellM;
        // The origin is the north-west corner of the north-west pixel, half a cell beyond the
        // outermost nodes. The pixel height is negative, so rows run south. Example: xMinM 1000
        // and cellM 10 put the west edge at 995.
        double transform[6] = {
            geometry.xMinM - 0.5 * c, c, 0.0, geometry.y(geometry.rows - 1) + 0.5 * c, 0.0, -c};
        ok = gdal.GDALSetGeoTransform(ds, transform) == CE_None &&
             gdal.GDALSetProjection(ds, wkt.constData()) == CE_None;
        GDALRasterBandH band = gdal.GDALGetRasterBand(ds, 1);
        ok = ok && band && gdal.GDALSetRasterNoDataValue(band, kNoData) == CE_None;
        if (ok) {
            gdal.GDALSetDescription(band, description.toUtf8().constData());
            std::vector<float> row(size_t(geometry.columns));
            for (int r = 0; ok && r < geometry.rows; ++r) {
                // File row r is grid row j = rows - 1 - r. With 3 rows, file row 0 reads grid row
                // 2, the northernmost.
                const int j = geometry.rows - 1 - r;
                for (int i = 0; i < geometry.columns; ++i) {
                    const double v = values.at(j * geometry.columns + i);
                    row[size_t(i)] = std::isfinite(v) ? float(v) : float(kNoData);
                }
                // One raster row per call. The loop condition stops at the first row that fails.
                ok = gdal.GDALRasterIO(band, GF_Write, 0, r, geometry.columns, 1, row.data(), geometry.columns, 1,
                                  GDT_Float32, 0, 0) == CE_None;
            }
        }
        // GDALClose reports a failed flush only through the error state.
        if (ok)
            gdal.CPLErrorReset();
        // The error state is cleared only if every step succeeded. After an earlier failure, its
        // message is kept for the detail below.
        gdal.GDALClose(ds);
        ok = ok && gdal.CPLGetLastErrorType() < CE_Failure;
    }
    // The message is read before the handler is popped, so it is still the one recorded by the
    // quiet handler.
    const QString detail = QString::fromUtf8(gdal.CPLGetLastErrorMsg()).simplified();
    gdal.CPLPopErrorHandler();
    if (!ok) {
        *error =
            QCoreApplication::translate("GeoTiffExport", "无法写入 %1%2").arg(fileName, detail.isEmpty() ? QString() : ": " + detail);
        // A failed write leaves no partial file behind.
        QFile::remove(fileName);
        return false;
    }
    return true;
}
