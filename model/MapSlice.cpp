// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapSlice.h"

#include <cmath>
#include <limits>

double MapSlice::depthBelow(double surfaceElevationM) const
{
    if (reference == BelowSurface)
        return valueM;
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
    const QString number = QString::number(valueM, 'g', 10);
    return reference == BelowSurface ? QStringLiteral("depth_%1m").arg(number)
                                     : QStringLiteral("elevation_%1m").arg(number);
}
