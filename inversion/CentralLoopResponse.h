// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"
#include "LayeredEarth.h"
#include "LoopSystem.h"

#include <Eigen/Core>

#include <memory>
#include <vector>

// The TEM response of a 1D layered earth for the instrument of a LoopSystem,
// averaged over gate windows: the rectangle of wire (side x width, x along
// the side; or the circle of its area when circularLoop), a central, offset
// or coincident receiver, the turn-off waveform, the bipolar repetition and a
// first-order receiver low-pass; quasi-static, non-magnetic earth, free space
// above. The name stays from when the receiver was always central.
//
// Time: gate times count from 0 on the turn-off clock of LoopSystem::turnOff
// (the detected turn-off time); the current is 1 before the waveform's first
// time, falls along it and is 0 after its last (a step at 0 when empty). With
// a base frequency f the current is the bipolar square wave of equal on and
// off times: it switches on, as a step, at t = -1/(4f) on the gates' clock,
// stays on until the fall, is off until +1/(4f), and the half-cycles before
// repeat it with alternating sign every 1/(2f) (each turn-off with the same
// fall); the fall must start after -1/(4f) and the gates end before +1/(4f).
// The datum is the total dB_z/dt: during the fall it includes the primary
// field's change (and the low-pass carries that into the first gates); for a
// coincident loop the thin wire's own flux is not finite and is left out,
// with the secondary response of the first few nanoseconds after each drop.
//
// Built once per system and gate set (the wire quadrature on a fixed
// wavenumber grid, the frequency and time grids and the matrices from the
// kernel to the gates are precomputed); the const methods are thread-safe and
// may be called from several threads at once. Copies share the precomputed
// tables. Accuracy (tests/inversion): a few 1e-3 against an independent
// Laplace-domain solution, better than 3e-3 against the closed-form
// half-space at late times, 1e-4 against independent quadratures of the loop
// geometry and the waveform; cost about that of the step-off response of the
// circle per response (see BENCHMARKS.md), 1.5 times that with the Jacobian.
class CentralLoopResponse
{
public:
    CentralLoopResponse(const LoopSystem &system, std::vector<Gate> gates);
    ~CentralLoopResponse();
    CentralLoopResponse(const CentralLoopResponse &);
    CentralLoopResponse &operator=(const CentralLoopResponse &);

    const LoopSystem &system() const;
    const std::vector<Gate> &gates() const;
    // False when the loop has no usable geometry (a side, turns or area <= 0,
    // current 0, an offset receiver on the wire, circularLoop with another
    // layout), the waveform is malformed (sizes differ, times decrease, not
    // finite), the base frequency or the cut-off is negative, the fall starts
    // before the turn-on or a gate ends after the next one, there is no gate
    // or a gate is not 0 < startS <= endS; every call then returns NaN.
    bool isValid() const;
    // The free-space field of the transmitter per ampere of one turn at the
    // receiver (A/m; the DC primary field) by the same wire quadrature as the
    // response; 0 for a coincident loop, NaN when not valid.
    double primaryFieldPerAmpere() const;
    // At least one layer, n - 1 thicknesses, all finite and positive.
    static bool isValidEarth(const LayeredEarth &earth);

    // Receiver voltage V_i = A_rx * mu0 * |dh_z/dt| (volts, positive) averaged
    // over gate i, for the loop's turns and current (dh_z/dt averaged over the
    // loop for a coincident receiver). One value per gate.
    // NaN for every gate when the response or the earth is not valid.
    std::vector<double> voltages(const LayeredEarth &earth) const;

    // The same plus the analytic Jacobian J(i, j) = dV_i / d ln(rho_j)
    // (volts; gates x layers), resized by the call (NaN when not valid).
    std::vector<double> voltages(const LayeredEarth &earth, Eigen::MatrixXd &jacobianLnRho) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};
