// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeoPackageExport.h"

#include "CoordinateSystem.h"
#include "MapStations.h"

#include <QCoreApplication>
#include <QFile>

#include "GdalApi.h"
#include "GdalLibrary.h"

#include <cmath>
#include <type_traits>

namespace
{

// The turn-off ramp of a model, when the model record has one (a newer
// record does): read through a trait so this compiles with and without it.
template <typename T, typename = void> struct HasRampUs : std::false_type {
};
// Chosen when T has a member rampUs: void_t then forms a valid type, and this specialization wins
// over the primary template's false_type.
template <typename T>
struct HasRampUs<T, std::void_t<decltype(std::declval<const T &>().rampUs)>> : std::true_type {
};

// A model type without rampUs reads as NaN, which the export treats as no ramp: there is no
// ramp_us field unless some station has a finite value.
template <typename T> double rampOf(const T &model)
{
    if constexpr (HasRampUs<T>::value)
        return double(model.rampUs);
    else
        return std::nan("");
}

// Owns one GDAL dataset handle and closes it when it goes out of scope, so each early return in
// write() releases the file.
class Dataset
{
public:
    Dataset(const GdalApi &gdal, GDALDatasetH h) : gdal(gdal), m_h(h) {}
    ~Dataset()
    {
        if (m_h)
            gdal.GDALClose(m_h);
    }
    GDALDatasetH get() const { return m_h; }
    // Closes now: the file is complete only after this.
    bool close()
    {
        if (!m_h)
            return false;
        // GDALClose reports a failed flush only through the error state.
        gdal.CPLErrorReset();
        gdal.GDALClose(m_h);
        m_h = nullptr;
        // CE_None, CE_Debug and CE_Warning order below CE_Failure, so only failures and fatal
        // errors count as a failed close.
        return gdal.CPLGetLastErrorType() < CE_Failure;
    }

private:
    const GdalApi &gdal;
    GDALDatasetH m_h;
};

bool addField(const GdalApi &gdal, OGRLayerH layer, const char *name, OGRFieldType type)
{
    OGRFieldDefnH field = gdal.OGR_Fld_Create(name, type);
    // TRUE lets the driver adapt the field definition when it cannot take it exactly; the
    // definition is destroyed whether or not creation worked.
    const bool ok = gdal.OGR_L_CreateField(layer, field, TRUE) == OGRERR_NONE;
    gdal.OGR_Fld_Destroy(field);
    return ok;
}

void setReal(const GdalApi &gdal, OGRFeatureH feature, const char *name, double value)
{
    const int index = gdal.OGR_F_GetFieldIndex(feature, name);
    // A field that does not exist on the feature is skipped without an error.
    if (index < 0)
        return;
    // Non-finite values are stored as null, so a station without a model shows empty cells rather
    // than NaN.
    if (std::isfinite(value))
        gdal.OGR_F_SetFieldDouble(feature, index, value);
    else
        gdal.OGR_F_SetFieldNull(feature, index);
}

QString gdalError(const GdalApi &gdal, const QString &what)
{
    const QString detail = QString::fromUtf8(gdal.CPLGetLastErrorMsg()).simplified();
    return detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
}

} // namespace

// Writes one point per station to the layer stations and one line string per run of stations
// sharing a line to the layer lines, then closes the file. On failure *error gets the reason, so
// error must point to a string.
bool GeoPackageExport::write(const MapStations &stations, const QString &fileName, QString *error)
{
    const GdalApi *api = GdalLibrary::api(error);
    if (!api)
        return false;
    const GdalApi &gdal = *api;
    gdal.GDALAllRegister();
    GDALDriverH driver = gdal.GDALGetDriverByName("GPKG");
    if (!driver) {
        *error = QCoreApplication::translate("GeoPackageExport", "GDAL 没有 GeoPackage 驱动");
        return false;
    }
    const QByteArray wkt = CoordinateSystem::wkt(stations.epsg());
    if (wkt.isEmpty()) {
        *error = QCoreApplication::translate("GeoPackageExport", "EPSG:%1 不是已知的坐标系").arg(stations.epsg());
        return false;
    }
    // An existing file is removed first so GDALCreate starts from no file; a removal that fails
    // stops the export before anything is written.
    if (QFile::exists(fileName) && !QFile::remove(fileName)) {
        *error = QCoreApplication::translate("GeoPackageExport", "无法替换 %1").arg(fileName);
        return false;
    }
    // The quiet handler keeps GDAL from printing during creation; the message stays in the error
    // state for gdalError to read.
    gdal.CPLPushErrorHandler(gdal.CPLQuietErrorHandler);
    gdal.CPLErrorReset();
    Dataset ds(gdal, gdal.GDALCreate(driver, fileName.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    gdal.CPLPopErrorHandler();
    if (!ds.get()) {
        *error = gdalError(gdal, QCoreApplication::translate("GeoPackageExport", "无法创建 %1").arg(fileName));
        return false;
    }
    OGRSpatialReferenceH srs = gdal.OSRNewSpatialReference(wkt.constData());
    // Traditional GIS order makes x easting and y northing, the order in which points are set
    // below, whatever axis order the EPSG definition states.
    gdal.OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayerH points = gdal.GDALDatasetCreateLayer(ds.get(), "stations", srs, wkbPoint, nullptr);
    OGRLayerH lines = gdal.GDALDatasetCreateLayer(ds.get(), "lines", srs, wkbLineString, nullptr);
    gdal.OSRDestroySpatialReference(srs);
    if (!points || !lines) {
        *error = gdalError(gdal, QCoreApplication::translate("GeoPackageExport", "无法创建 %1 的图层").arg(fileName));
        return false;
    }

    // The widest model sets how many res_ fields exist: models of 3 and 5 layers give res_1 to
    // res_5, and the 3-layer station gets null in res_4 and res_5.
    int maxLayers = 0;
    bool anyRamp = false;
    for (const MapStations::Station &s : stations.stations()) {
        maxLayers = std::max(maxLayers, s.model.isValid() ? s.model.layerCount() : 0);
        anyRamp = anyRamp || (s.model.isValid() && std::isfinite(rampOf(s.model)));
    }
    // The && chain stops at the first field that fails, and every later addField is then skipped.
    bool fields = addField(gdal, points, "line", OFTReal) && addField(gdal, points, "station", OFTReal) &&
                  addField(gdal, points, "elevation_m", OFTReal) && addField(gdal, points, "doi_m", OFTReal) &&
                  addField(gdal, points, "misfit", OFTReal) && addField(gdal, points, "layers", OFTInteger) &&
                  (!anyRamp || addField(gdal, points, "ramp_us", OFTReal));
    for (int k = 1; fields && k <= maxLayers; ++k)
        fields = addField(gdal, points, QStringLiteral("res_%1").arg(k).toLatin1().constData(), OFTReal);
    fields = fields && addField(gdal, lines, "line", OFTReal) && addField(gdal, lines, "stations", OFTInteger);
    if (!fields) {
        *error = gdalError(gdal, QCoreApplication::translate("GeoPackageExport", "无法定义 %1 的字段").arg(fileName));
        return false;
    }

    // All features go into one transaction, committed only after both loops.
    gdal.GDALDatasetStartTransaction(ds.get(), FALSE);
    bool ok = true;
    const QVector<MapStations::Station> &all = stations.stations();
    for (const MapStations::Station &s : all) {
        OGRFeatureH f = gdal.OGR_F_Create(gdal.OGR_L_GetLayerDefn(points));
        setReal(gdal, f, "line", s.lineName);
        setReal(gdal, f, "station", s.stationName);
        setReal(gdal, f, "elevation_m", s.coordinate.elevationM);
        const bool model = s.model.isValid();
        setReal(gdal, f, "doi_m", model ? s.model.doiM : std::nan(""));
        setReal(gdal, f, "misfit", model ? s.model.misfit : std::nan(""));
        if (model)
            gdal.OGR_F_SetFieldInteger(f, gdal.OGR_F_GetFieldIndex(f, "layers"), s.model.layerCount());
        else
            gdal.OGR_F_SetFieldNull(f, gdal.OGR_F_GetFieldIndex(f, "layers"));
        if (anyRamp)
            setReal(gdal, f, "ramp_us", model ? rampOf(s.model) : std::nan(""));
        for (int k = 0; k < maxLayers; ++k)
            setReal(gdal, f, QStringLiteral("res_%1").arg(k + 1).toLatin1().constData(),
                    model && k < s.model.layerCount() ? s.model.resistivityOhmM.at(k) : std::nan(""));
        OGRGeometryH point = gdal.OGR_G_CreateGeometry(wkbPoint);
        gdal.OGR_G_SetPoint_2D(point, 0, s.coordinate.eastingM, s.coordinate.northingM);
        gdal.OGR_F_SetGeometryDirectly(f, point);
        // Once one feature fails, the short-circuit skips CreateFeature for every later one, while
        // the loop still builds and frees them.
        ok = ok && gdal.OGR_L_CreateFeature(points, f) == OGRERR_NONE;
        gdal.OGR_F_Destroy(f);
    }
    // One line string per survey line, through its stations in the survey's order.
    for (int first = 0; first < all.size();) {
        int last = first;
        while (last + 1 < all.size() && all.at(last + 1).lineId == all.at(first).lineId)
            ++last;
        if (last == first) { // a line string needs two points
            first = last + 1;
            continue;
        }
        OGRFeatureH f = gdal.OGR_F_Create(gdal.OGR_L_GetLayerDefn(lines));
        setReal(gdal, f, "line", all.at(first).lineName);
        gdal.OGR_F_SetFieldInteger(f, gdal.OGR_F_GetFieldIndex(f, "stations"), last - first + 1);
        OGRGeometryH path = gdal.OGR_G_CreateGeometry(wkbLineString);
        for (int k = first; k <= last; ++k)
            gdal.OGR_G_AddPoint_2D(path, all.at(k).coordinate.eastingM, all.at(k).coordinate.northingM);
        gdal.OGR_F_SetGeometryDirectly(f, path);
        ok = ok && gdal.OGR_L_CreateFeature(lines, f) == OGRERR_NONE;
        gdal.OGR_F_Destroy(f);
        first = last + 1;
    }
    // The commit sits on the left so it runs even when a feature failed; close() likewise runs
    // before ok is tested.
    ok = gdal.GDALDatasetCommitTransaction(ds.get()) == OGRERR_NONE && ok;
    if (!ds.close() || !ok) {
        *error = gdalError(gdal, QCoreApplication::translate("GeoPackageExport", "无法写入 %1").arg(fileName));
        // A failed write leaves no partial file behind.
        QFile::remove(fileName);
        return false;
    }
    return true;
}
