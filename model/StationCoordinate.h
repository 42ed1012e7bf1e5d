// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <limits>

// A station's place on the map, in the project's projected coordinate system
// (its EPSG code is stored once per project): easting and northing in m, the
// ground elevation in m when the coordinates file gave one (NaN otherwise).
struct StationCoordinate {
    int pointId = -1;
    double eastingM = 0, northingM = 0;
    double elevationM = std::numeric_limits<double>::quiet_NaN(); // absent
    bool hasElevation() const { return std::isfinite(elevationM); }
};
