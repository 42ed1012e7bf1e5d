// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// A 1D layered earth, top down: n resistivities (ohm-m) and n - 1 thicknesses
// (m); the last layer is a half-space. Free space above the surface.
struct LayeredEarth
{
    std::vector<double> resistivityOhmM; // n layers, top down
    std::vector<double> thicknessM;      // n - 1 thicknesses; the last layer is a half-space
};
