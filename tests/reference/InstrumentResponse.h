// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EarthModel.h"

#include <utility>
#include <vector>

// The sounding instrument the reference models: a rectangular transmitter
// loop on the surface (or the circle of radiusM with a central receiver), a
// point receiver, the current's linear fall and its bipolar repetition.
// SI units; times in seconds on the clock of the receiver's windows.
struct ReferenceInstrument
{
    double sideXM = 0, sideYM = 0;  // rectangle centred on the origin
    double circleRadiusM = 0;       // > 0: a circle with the receiver at its centre instead
    double rxXM = 0, rxYM = 0;      // receiver position (rectangle only)
    double ampereTurns = 0;         // current before the fall times the turns
    // The current falls linearly from full at fallStartS to 0 at fallEndS
    // (equal: a step at that time).
    double fallStartS = 0, fallEndS = 0;
    // Bipolar square wave of equal on and off times (+I, off, -I, off, each
    // 1/(4f)), each half-cycle switching on as a step 1/(4f) before its fall;
    // 0: one fall after a long on-time.
    double baseFrequencyHz = 0;
};

// The mean of dB_z/dt (T/s, positive for a decaying field at a receiver
// inside the loop) over receiver windows, for a layered earth:
// 1. the step-off decay of the loop (StepOffDecay: the wire as a line of
//    dipoles, the reflection-coefficient recursion, Hankel panels, Talbot);
// 2. the linear fall by exact averaging of the step-off over it (superposition
//    of the steps the fall is made of): V(t) = (h(t - t_end) - h(t - t_start)) / tau
//    with h the step-off field, or for a fall short beside t - t_end the
//    Gauss-Legendre mean of S over [t - t_end, t - t_start] (the difference
//    would cancel);
// 3. repetition by superposition of the earlier half-cycles, each the
//    opposite of the next and switched on 1/(4f) before its fall:
//        V_rep(t) = sum_{n>=0} (-1)^n [V(t + n/(2f)) - S(t + n/(2f) + 1/(4f))],
//    the first term summed directly and the alternating rest (30 terms)
//    accelerated by Levin's u-transform (Levin 1973, Int. J. Comput. Math. B3, 371);
// 4. window means by Gauss-Legendre quadrature in ln t (one node per 0.05 in ln t).
// No receiver filter. Every window must open after the fall's end.
class InstrumentResponse
{
public:
    using Window = std::pair<double, double>; // [a, b]; a == b asks for the value at a

    explicit InstrumentResponse(const ReferenceInstrument &instrument);

    // One value per window; all NaN when the instrument, the earth or a window is not usable.
    std::vector<double> windowMeans(const EarthModel &earth, const std::vector<Window> &windows) const;

private:
    ReferenceInstrument m_instrument;
};
