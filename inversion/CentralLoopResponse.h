// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"
#include "LayeredEarth.h"
#include "LoopSystem.h"

#include <Eigen/Core>

#include <memory>
#include <vector>

// Central-loop step-off TEM response of a 1D layered earth, averaged over
// gate windows. The transmitter is modelled as the circle of the loop's area
// (radius sqrt(side * width / pi)), the receiver as a point dipole at its
// centre; quasi-static, non-magnetic earth, free space above.
// Built once per loop and gate set (the filter abscissae, the wavenumber and
// frequency grids and the frequency-to-gate matrix are precomputed); the const
// methods are thread-safe and may be called from several threads at once.
// Copies share the precomputed tables.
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
    // current 0) or a gate is not 0 < startS <= endS; every call then
    // returns NaN.
    bool isValid() const;
    // At least one layer, n - 1 thicknesses, all finite and positive.
    static bool isValidEarth(const LayeredEarth &earth);

    // Receiver voltage V_i = A_rx * mu0 * |dh_z/dt| (volts, positive) averaged
    // over gate i, for the loop's turns and current. One value per gate.
    // NaN for every gate when the response or the earth is not valid.
    std::vector<double> voltages(const LayeredEarth &earth) const;

    // The same plus the analytic Jacobian J(i, j) = dV_i / d ln(rho_j)
    // (volts; gates x layers), resized by the call (NaN when not valid).
    std::vector<double> voltages(const LayeredEarth &earth, Eigen::MatrixXd &jacobianLnRho) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};
