// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopSystem.h"

#include <vector>

// The loop geometry folded into weights on a fixed wavenumber grid: the
// secondary field per ampere of one turn, at the receiver (central, offset)
// or averaged over the loop (coincident), is sum_k weight_k r_TE(lambda_k)
// for any layered earth, r_TE the TE reflection coefficient at the surface.
//
// Central and offset (the wire integral of the loop's vertical dipoles,
// Ward & Hohmann 1988, eq. 4.44 with Green's theorem over the loop's area):
//     H_z(r) = (1/4pi) oint (n' . (r' - r) / rho) K1(rho) dl',
//     K1(rho) = int_0^inf r_TE(l) l J1(l rho) dl,   rho = |r' - r|,
// n' the wire's outward normal; each side by composite Gauss-Legendre
// panels graded towards the receiver's foot on it.
// Coincident (the mutual impedance of two wire loops, Neumann's double line
// integral with the layered kernel K0(rho) = int r_TE J0(l rho) dl): for the
// rectangle L x W only parallel sides couple, and the double integrals of a
// function of x - x' reduce to single ones:
//     Phi / I = (1/pi) [int_0^L (L - d) (K0(d) - K0(sqrt(d^2 + W^2))) dd + (L <-> W)],
// divided by the area for the mean; below d = 1e-3 min(L, W) the kernel is
// taken as K0 at that distance (the wire's own neighbourhood).
// K0 and K1 by Key's (2009) 201-point filters; the filters' wavenumbers
// b_i / rho of every quadrature node are interpolated from the grid by a
// natural cubic spline in ln l at the filter's own spacing.
struct LoopKernelWeights
{
    std::vector<double> lambda;          // 1/m, uniform in ln
    std::vector<double> weight;          // the system's geometry, per ampere
    std::vector<double> referenceWeight; // the centre of the circle of radius referenceRadiusM
    double primary = 0;                  // the free-space (DC) field per ampere at the receiver by
                                         // the same wire quadrature (Biot-Savart); 0 for a coincident
                                         // loop (a thin wire's own flux is not finite)
    bool valid = false;                  // false: the offset receiver lies on the wire

    // The transmitter of system (loopSideM x loopWidthM, x along the side, or the
    // circle of radius referenceRadiusM when circular) with its receiver layout,
    // and the circle's centre (Ward & Hohmann 1988, eq. 4.86:
    // H_z = (a/2) int r_TE l J1(l a) dl) on the same grid.
    static LoopKernelWeights build(const LoopSystem &system, double referenceRadiusM, bool circular);
};
