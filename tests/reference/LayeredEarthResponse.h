// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EarthModel.h"

#include <QVector>

// Step-off response of a layered earth at the centre of a circular transmitter
// loop on its surface: dBz/dt in T/s (positive magnitude), times in seconds.
// The reference's chain for the circle (LoopWire::circleCentre): the
// closed-form half-space of the top layer plus the layered remainder by
// Gauss panels in the Laplace domain (LoopLaplaceField), inverted on the
// fixed Talbot contour (StepOffDecay). It replaces a Gaver-Stehfest inversion
// of the same Laplace-domain field, which rang around sharp turns of the
// decay and lost the times after about 2 ms.
class LayeredEarthResponse
{
public:
    LayeredEarthResponse(const EarthModel &model, double loopRadius, double current);

    bool isValid() const;

    // Direct inversion at t (> 0); NaN when not valid.
    double dBzdt(double t) const;
    // Many times at once: one table over their range (StepOffDecay), interpolated.
    QVector<double> dBzdt(const QVector<double> &times) const;

private:
    EarthModel m_model;
    double m_radius;
    double m_current;
};
