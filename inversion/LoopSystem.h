// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// Where the receiver sits relative to the transmitter loop.
enum class ReceiverLayout {
    Central,    // a coil at the loop's centre
    Offset,     // a coil at (rxXM, rxYM) from the centre, inside or outside the loop
    Coincident, // a loop laid on the transmitter wire; the datum is the flux through it
};

// The transmitter current's turn-off, normalised by its level before the fall:
// piecewise linear through (timesS[k], current[k]) on the gates' clock (gate
// times count from 0, the detected or nominal turn-off time). The current is 1
// before timesS.front() and 0 after timesS.back(). Empty: a step at t = 0.
struct TurnOffWaveform
{
    std::vector<double> timesS;
    std::vector<double> current;

    bool isStep() const { return timesS.empty(); }
    // A linear fall from 1 at -rampS to 0 at 0 (time zero is the end of the ramp).
    static TurnOffWaveform linearRamp(double rampS)
    {
        TurnOffWaveform w;
        if (rampS > 0.0) {
            w.timesS = {-rampS, 0.0};
            w.current = {1.0, 0.0};
        }
        return w;
    }
};

// The sounding system in SI units: a rectangular transmitter loop on the
// surface, the receiver, the current's turn-off and its repetition. The
// defaults are a central receiver, a step turn-off, one turn-off after a long
// on-time and no receiver filter.
struct LoopSystem
{
    double loopSideM = 0, loopWidthM = 0; // transmitter loop (rectangle side x width), m
    int turns = 1;                        // transmitter turns
    double rxAreaM2 = 0;                  // receiver effective area (area x turns), m^2;
                                          // coincident: loop area x receiver turns
    double currentA = 0;                  // current (A) before the turn-off

    ReceiverLayout layout = ReceiverLayout::Central;
    double rxXM = 0, rxYM = 0;            // offset receiver from the loop centre, m (x along the side)

    TurnOffWaveform turnOff;              // the fall of the current
    double baseFrequencyHz = 0;           // bipolar repetition (+I, off, -I, off, each 1/(4f)); 0 = one turn-off
    double lowpassHz = 0;                 // receiver first-order low-pass cut-off; 0 = none

    // The idealised transmitter of the closed forms: the circle of the loop's
    // area (radius sqrt(side x width / pi)) in place of the rectangle of wire.
    // Central layout only; for references and comparisons, not for field data.
    bool circularLoop = false;
};
