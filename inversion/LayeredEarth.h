// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// A 1D layered earth, top down: n resistivities (ohm-m) and n - 1 thicknesses
// (m); the last layer is a half-space. Free space above the surface.
struct LayeredEarth
{
    std::vector<double> resistivityOhmM; // n layers, top down
    std::vector<double> thicknessM;      // n - 1 thicknesses; the last layer is a half-space

    // The earth of a solver's model vector, ln(rho / ohm-m) per layer top
    // down, on the given layers.
    template <class LogVector>
    static LayeredEarth fromLogResistivity(const LogVector &lnRho, const std::vector<double> &thicknessM)
    {
        LayeredEarth earth;
        earth.thicknessM = thicknessM;
        earth.resistivityOhmM.resize(std::size_t(lnRho.size()));
        for (std::size_t j = 0; j < earth.resistivityOhmM.size(); ++j)
            earth.resistivityOhmM[j] = std::exp(lnRho[j]);
        return earth;
    }
};
