// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoordinateSystem.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_srs_api.h>

#include <memory>

namespace
{

struct SrsDeleter {
    void operator()(void *srs) const { OSRDestroySpatialReference(static_cast<OGRSpatialReferenceH>(srs)); }
};
using Srs = std::unique_ptr<void, SrsDeleter>;

// The system of the code, or null (PROJ's message silenced: the caller words
// the error).
Srs fromEpsg(int epsg)
{
    if (epsg <= 0)
        return Srs();
    Srs srs(OSRNewSpatialReference(nullptr));
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const OGRErr status = OSRImportFromEPSG(static_cast<OGRSpatialReferenceH>(srs.get()), epsg);
    CPLPopErrorHandler();
    return status == OGRERR_NONE ? std::move(srs) : Srs();
}

} // namespace

bool CoordinateSystem::parseEpsg(const QString &text, int *code)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(?:EPSG\\s*:\\s*)?(\\d{1,9})\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    bool ok = false;
    const int value = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok || value <= 0)
        return false;
    *code = value;
    return true;
}

bool CoordinateSystem::validate(int epsg, QString *name, QString *error)
{
    const Srs srs = fromEpsg(epsg);
    const auto h = static_cast<OGRSpatialReferenceH>(srs.get());
    if (!h) {
        if (error)
            *error = QCoreApplication::translate("CoordinateSystem", "EPSG:%1 不是已知的坐标系").arg(epsg);
        return false;
    }
    const QString label = QString::fromUtf8(OSRGetName(h));
    if (!OSRIsProjected(h)) {
        if (error)
            *error = QCoreApplication::translate(
                         "CoordinateSystem", "EPSG:%1（%2）不是投影坐标系（东坐标和北坐标以米计）")
                         .arg(epsg)
                         .arg(label);
        return false;
    }
    if (OSRGetLinearUnits(h, nullptr) != 1.0) {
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
    const Srs srs = fromEpsg(epsg);
    if (!srs)
        return QByteArray();
    char *text = nullptr;
    if (OSRExportToWkt(static_cast<OGRSpatialReferenceH>(srs.get()), &text) != OGRERR_NONE) {
        CPLFree(text);
        return QByteArray();
    }
    const QByteArray result(text);
    CPLFree(text);
    return result;
}
