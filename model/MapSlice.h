// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QString>
#include <QVector>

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

    // A list of slices of one reference as a user types it: numbers in m
    // (a decimal point, no grouping) separated by commas, semicolons or
    // spaces, "10, 30, 60, 100". False with the reason (and *slices
    // untouched) for an empty list, a word, a value that is not finite, a
    // negative depth or a value given twice.
    static bool parseList(const QString &text, Reference reference, QVector<MapSlice> *slices, QString *error);
};
