// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"
#include "LoopSystem.h"

#include <vector>

// Late-time apparent resistivity of the central-loop sounding (ohm-m): the
// resistivity of the half-space whose late-time response gives the measured
// voltage. From the late-time limit of the central-loop response (Ward &
// Hohmann 1988, eq. 4.98 for theta a -> 0; Spies & Frischknecht 1991):
//     V = A_rx mu0^(5/2) M / (20 pi^(3/2) rho^(3/2) t^(5/2)),   M = I N side width,
//     rho_a(t) = (mu0 / (4 pi t)) (2 mu0 M A_rx / (5 t V))^(2/3).
// Exact for a half-space at late times; early times read too high.
struct ApparentResistivity
{
    // From the voltage V (volts, positive) averaged over gate: the gate's mean
    // of t^(-5/2) stands for t^(-5/2) (an instant gate uses its time). NaN
    // when the system, the gate or V is not usable.
    static double lateTime(const LoopSystem &system, const Gate &gate, double voltageV);

    // The start model's half-space: the geometric mean of lateTime over the
    // later half of the gates that have a finite positive voltage (at least
    // one gate). NaN when there is none.
    static double halfSpaceEstimate(const LoopSystem &system, const std::vector<Gate> &gates,
                                    const std::vector<double> &voltagesV);
};
