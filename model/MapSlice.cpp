// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapSlice.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

double MapSlice::depthBelow(double surfaceElevationM) const
{
    // A depth slice lies at the same depth at every station, whatever the station's elevation.
    if (reference == BelowSurface)
        return valueM;
    // Example: ground at 350 m and a slice at elevation 200 m give a depth of 150 m; a slice at
    // 400 m gives -50, which log10ResistivityAt rejects as above the surface.
    return std::isfinite(surfaceElevationM) ? surfaceElevationM - valueM
                                            : std::numeric_limits<double>::quiet_NaN();
}

bool MapSlice::log10ResistivityAt(const StationModel &model, double surfaceElevationM, double *value) const
{
    const double depthM = depthBelow(surfaceElevationM);
    if (!model.isValid() || !std::isfinite(depthM) || depthM < 0.0)
        return false;
    // Below the DOI the model shows what the smoothness made up, not the data.
    if (std::isfinite(model.doiM) && model.doiM > 0.0 && depthM > model.doiM)
        return false;
    const double rho = model.resistivityAt(depthM);
    if (!std::isfinite(rho) || rho <= 0.0)
        return false;
    *value = std::log10(rho);
    return true;
}

QString MapSlice::name() const
{
    // Up to ten significant digits with no trailing zeros: 30 gives "30", -120.5 gives "-120.5".
    const QString number = QString::number(valueM, 'g', 10);
    return reference == BelowSurface ? QStringLiteral("depth_%1m").arg(number)
                                     : QStringLiteral("elevation_%1m").arg(number);
}

bool MapSlice::parseList(const QString &text, Reference reference, QVector<MapSlice> *slices, QString *error)
{
    // Besides ASCII commas, semicolons and whitespace, three non-ASCII punctuation characters also
    // separate; a run of separators counts as one and empty parts are skipped.
    static const QRegularExpression separators(QStringLiteral("[,;\\s\\x{ff0c}\\x{ff1b}\\x{3001}]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        *error = QCoreApplication::translate("MapSlice", "请至少给出一个切片（米，用逗号分隔）");
        return false;
    }
    QVector<MapSlice> parsed;
    for (const QString &part : parts) {
        bool ok = false;
        // The C locale reads a decimal point and rejects group separators whatever the user's
        // locale is.
        const double v = QLocale::c().toDouble(part, &ok);
        if (!ok || !std::isfinite(v)) {
            *error = QCoreApplication::translate("MapSlice", "“%1”不是数值").arg(part);
            return false;
        }
        if (reference == BelowSurface && v < 0.0) {
            *error = QCoreApplication::translate("MapSlice", "深度 %1 米小于 0").arg(part);
            return false;
        }
        const MapSlice slice{reference, v};
        for (const MapSlice &earlier : parsed) {
            // Duplicates compare the parsed numbers, so "10" and "10.0" clash.
            if (earlier.valueM == v) {
                *error = QCoreApplication::translate("MapSlice", "%1 米给出了两次").arg(part);
                return false;
            }
        }
        parsed.append(slice);
    }
    *slices = parsed;
    return true;
}
