// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoordinateSystem.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "GdalApi.h"
#include "GdalLibrary.h"

#include <memory>

namespace
{

// Owns an OSR handle held as void*. The deleter destroys it through the same GdalApi table that
// created it, so that table must outlive every Srs. unique_ptr never calls the deleter on a null
// pointer, so an empty Srs frees nothing.
struct SrsDeleter {
    const GdalApi *gdal;
    void operator()(void *srs) const { gdal->OSRDestroySpatialReference(static_cast<OGRSpatialReferenceH>(srs)); }
};
using Srs = std::unique_ptr<void, SrsDeleter>;

// The system of the code, or null (PROJ's message silenced: the caller words
// the error).
Srs fromEpsg(const GdalApi &gdal, int epsg)
{
    // Zero and negative codes never reach GDAL. The caller gets an empty Srs, which it treats the
    // same as an unknown code.
    if (epsg <= 0)
        return Srs(nullptr, SrsDeleter{&gdal});
    Srs srs(gdal.OSRNewSpatialReference(nullptr), SrsDeleter{&gdal});
    // The quiet handler is pushed only around the import and popped before anything else runs.
    // GDAL's handler for every other call therefore stays as it was.
    gdal.CPLPushErrorHandler(gdal.CPLQuietErrorHandler);
    const OGRErr status = gdal.OSRImportFromEPSG(static_cast<OGRSpatialReferenceH>(srs.get()), epsg);
    gdal.CPLPopErrorHandler();
    // On failure the handle that was created is released when the local srs goes out of scope with
    // its deleter.
    return status == OGRERR_NONE ? std::move(srs) : Srs(nullptr, SrsDeleter{&gdal});
}

} // namespace

bool CoordinateSystem::parseEpsg(const QString &text, int *code)
{
    // Accepts an optional "EPSG:" prefix, in any case and with spaces around the colon, then one
    // to nine digits. Nine digits keep every match within int range, so toInt cannot overflow. "
    // epsg : 32615 " gives 32615, while "32615x" and a bare "EPSG:" do not match.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(?:EPSG\\s*:\\s*)?(\\d{1,9})\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    bool ok = false;
    const int value = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    // A match of zero, such as "000", is refused here. On any false return *code is left
    // untouched.
    if (!ok || value <= 0)
        return false;
    *code = value;
    return true;
}

bool CoordinateSystem::validate(int epsg, QString *name, QString *error)
{
    // When GDAL cannot be loaded, GdalLibrary::api writes its own reason into *error.
    const GdalApi *gdal = GdalLibrary::api(error);
    if (!gdal)
        return false;
    const Srs srs = fromEpsg(*gdal, epsg);
    const auto h = static_cast<OGRSpatialReferenceH>(srs.get());
    if (!h) {
        if (error)
            *error = QCoreApplication::translate("CoordinateSystem", "EPSG:%1 不是已知的坐标系").arg(epsg);
        return false;
    }
    // The name is read before the checks so that both refusal messages can quote it.
    const QString label = QString::fromUtf8(gdal->OSRGetName(h));
    if (!gdal->OSRIsProjected(h)) {
        if (error)
            *error = QCoreApplication::translate(
                         "CoordinateSystem", "EPSG:%1（%2）不是投影坐标系（东坐标和北坐标以米计）")
                         .arg(epsg)
                         .arg(label);
        return false;
    }
    // OSRGetLinearUnits returns the factor that converts the axis unit to metres. Only exactly 1.0
    // passes, so a system in feet (0.3048) is refused.
    if (gdal->OSRGetLinearUnits(h, nullptr) != 1.0) {
        if (error)
            *error = QCoreApplication::translate("CoordinateSystem", "EPSG:%1（%2）的单位不是米").arg(epsg).arg(label);
        return false;
    }
    if (name)
        *name = label;
    return true;
}

QByteArray CoordinateSystem::wkt(int epsg)
{
    const GdalApi *gdal = GdalLibrary::api(nullptr);
    if (!gdal)
        return QByteArray();
    const Srs srs = fromEpsg(*gdal, epsg);
    if (!srs)
        return QByteArray();
    char *text = nullptr;
    // The buffer is handed to CPLFree on the failure path too, in case the export allocated it.
    if (gdal->OSRExportToWkt(static_cast<OGRSpatialReferenceH>(srs.get()), &text) != OGRERR_NONE) {
        gdal->CPLFree(text);
        return QByteArray();
    }
    // The WKT is copied into the QByteArray before GDAL's buffer is freed on the next line.
    const QByteArray result(text);
    gdal->CPLFree(text);
    return result;
}
