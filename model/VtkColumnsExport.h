// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QString>

class MapStations;

// Writes each station's model as a column of hexahedra, one per layer, to a
// VTK XML unstructured grid (.vtu, ASCII) that ParaView opens: a square of
// side widthM around the station, from the top to the bottom of the layer
// (the half-space drawn as thick as the layer above it, at least down to the
// DOI). z is the elevation (the ground's minus the depth) when every station
// has a ground elevation, otherwise minus the depth below the surface.
// Cell data: resistivity_ohm_m, log10_resistivity, below_doi (0/1), line,
// station. Written by hand rather than through VTK's library: the format is
// a few tags, and the build stays free of VTK's large dependency tree (the
// tests read the file back with VTK's own reader).
class VtkColumnsExport
{
public:
    static bool write(const MapStations &stations, double widthM, const QString &fileName, QString *error,
                      int *cells = nullptr);
    // Bottom of layer k of a model as drawn (m below the surface).
    static double drawnBottomM(const StationModel &model, int k);
};
