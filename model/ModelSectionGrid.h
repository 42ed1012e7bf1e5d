// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

class ModelSectionData;
class QIODevice;

// The model section sampled on a regular grid, for other programs: nodes at
// whole multiples of the spacing in position and elevation, each with the
// resistivity of the layer it falls in. Nodes above the terrain, below the
// section's bottom or outside every station's column have no value and are
// left out, so every row holds a finite resistivity.
class ModelSectionGrid
{
public:
    struct Node
    {
        double x;
        double elevationM;
        double resistivityOhmM;
        bool belowDoi; // below the station's depth of investigation
    };

    // Rows ordered by elevation from the top down, then by position.
    static QVector<Node> sample(const ModelSectionData &data, double spacingM);
    // Writes "x,elevation_m,resistivity_ohm_m,below_doi" and one line per
    // node (6 significant digits at least; below_doi 1 where the data no
    // longer constrain the model, else 0). False when the device refused a
    // write.
    static bool write(QIODevice *out, const ModelSectionData &data, double spacingM);
};
