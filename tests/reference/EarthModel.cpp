// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarthModel.h"

#include <cmath>

// One layer and no thicknesses, so isValid holds for any finite positive resistivity.
EarthModel EarthModel::halfSpace(double resistivity)
{
    EarthModel model;
    model.resistivities.append(resistivity);
    return model;
}

bool EarthModel::isValid() const
{
    // Thickness count must be exactly one fewer than layers: three layers need two thicknesses.
    if (resistivities.isEmpty() || thicknesses.size() != resistivities.size() - 1)
        return false;
    for (double rho : resistivities) {
        if (!std::isfinite(rho) || rho <= 0.0)
            return false;
    }
    for (double h : thicknesses) {
        if (!std::isfinite(h) || h <= 0.0)
            return false;
    }
    return true;
}

double EarthModel::maxConductivity() const
{
    // Starting at 0 means an empty model returns 0.
    double sigma = 0.0;
    for (double rho : resistivities)
        sigma = std::max(sigma, 1.0 / rho);
    return sigma;
}
