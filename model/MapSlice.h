// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QString>

// A horizontal slice through the station models: a depth below each
// station's surface, or an elevation (m above the datum of the coordinates).
// Knows where a model meets it and whether the model is trusted there.
struct MapSlice {
    enum Reference { BelowSurface, Elevation };
    Reference reference = BelowSurface;
    double valueM = 0.0; // depth (positive down) or elevation

    static MapSlice depth(double depthM) { return {BelowSurface, depthM}; }
    static MapSlice elevation(double elevationM) { return {Elevation, elevationM}; }

    // Depth below the surface of a station whose ground is at
    // surfaceElevationM; NaN when an elevation slice meets a station without
    // an elevation.
    double depthBelow(double surfaceElevationM) const;

    // log10 of the model's resistivity at the slice; false (and *value
    // untouched) when the station has no value there: no model, the slice
    // above the surface, or below the depth of investigation.
    bool log10ResistivityAt(const StationModel &model, double surfaceElevationM, double *value) const;

    // A file-name part: "depth_30m", "elevation_-120.5m".
    QString name() const;
};
