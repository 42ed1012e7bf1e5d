// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Closed-form step-off response at the centre of a circular loop of radius a
// (m) on a homogeneous half-space of conductivity sigma (S/m), per ampere of
// loop current: Ward & Hohmann (1988), eq. 4.98,
//     dh_z/dt = -(1 / (mu0 sigma a^3)) [3 erf(x) - (2/sqrt(pi)) x (3 + 2x^2) exp(-x^2)],
//     x = a sqrt(mu0 sigma / (4 t)),
// in A/m/s (negative: the field decays). Quasi-static, non-magnetic.
struct HalfSpaceStepOff
{
    // t in seconds (> 0). With dSigma, also d(dh_z/dt)/d sigma.
    static double dhdt(double sigma, double radiusM, double t, double *dSigma = nullptr);
    // Ward & Hohmann (1988), eq. 4.97: the field itself after the step-off,
    //     h_z = (1 / (2a)) [3 exp(-x^2) / (sqrt(pi) x) + (1 - 3 / (2x^2)) erf(x)]
    // per ampere (A/m, positive, I/(2a) at t = 0+). With dSigma, d h_z / d sigma.
    static double field(double sigma, double radiusM, double t, double *dSigma = nullptr);
};
