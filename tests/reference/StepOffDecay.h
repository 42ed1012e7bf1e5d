// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopLaplaceField.h"

#include <memory>
#include <vector>

// The step-off response per ampere of a loop on a layered earth, in the time
// domain: the decay S(t) = -dh_z/dt (A/m/s) and the secondary field
// h(t) = int_t^inf S (A/m) after a current of 1 A switched off at t = 0, from
// the Laplace-domain field Hs(s) by the fixed Talbot contour:
//     S = L^-1[Hs],  h = L^-1[-Hs / s]   (t > 0; the jump of h at 0 is the primary field).
// Both come from the same evaluations of Hs. Evaluated on a logarithmic grid
// of times (16 a decade) over [tMin, tMax] and interpolated as natural cubic
// splines of ln S and ln h over ln t, which needs a decay that keeps its sign
// (a central or inside receiver); isValid() is false otherwise. Times in seconds.
class StepOffDecay
{
public:
    StepOffDecay(const LoopWire &wire, const EarthModel &earth, double tMinS, double tMaxS);
    ~StepOffDecay();
    StepOffDecay(const StepOffDecay &) = delete;
    StepOffDecay &operator=(const StepOffDecay &) = delete;

    bool isValid() const { return m_valid; }
    // Interpolated within [tMin, tMax]; NaN outside or when not valid.
    double decay(double t) const;
    double field(double t) const;

    // The same by a direct inversion at t (no grid), for checks and single values.
    static bool direct(const LoopLaplaceField &laplace, double t, double *decay, double *field);

private:
    struct Splines;
    std::unique_ptr<Splines> m_splines;
    double m_lnTMin = 0, m_lnTMax = 0;
    bool m_valid = false;
};
