// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

// A horizontally layered earth: one resistivity (ohm-m) per layer, top first,
// and one thickness (m) per layer except the last, which is a half-space.
struct EarthModel
{
    QVector<double> resistivities;
    QVector<double> thicknesses;

    static EarthModel halfSpace(double resistivity);

    bool isHalfSpace() const { return resistivities.size() == 1; }
    // At least one layer, one thickness fewer than layers, all values finite and positive.
    bool isValid() const;
    // Largest conductivity of the model (S/m); sets the scale of the induced currents.
    double maxConductivity() const;
};
