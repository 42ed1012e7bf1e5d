// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundingProblem.h"
#include "StationSounding.h"

#include <vector>

// Turns a station's sounding into the solvers' problem: data ln V (volts, from
// the channel values by V = 11 v / G), standard errors relative (se / v, the
// standard error of ln V to first order), the central-loop forward response
// of the station's loop and gates, and the start model (the half-space of
// startResistivityOhmM). The forward is safe for concurrent calls.
class StationForward
{
public:
    static SoundingProblem problem(const StationSounding &sounding, const std::vector<double> &thicknessM,
                                   double startResistivityOhmM);

};
