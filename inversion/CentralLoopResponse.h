// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"
#include "LayeredEarth.h"
#include "LoopSystem.h"

#include <Eigen/Core>

#include <memory>
#include <vector>

// Central-loop step-off TEM response of a 1D layered earth, averaged over
// gate windows. Built once per loop and gate set (the filter abscissae and the
// wavenumber/frequency grids are precomputed); the const methods are
// thread-safe and may be called from several threads at once.
class CentralLoopResponse
{
public:
    CentralLoopResponse(const LoopSystem &system, std::vector<Gate> gates);
    ~CentralLoopResponse();
    CentralLoopResponse(const CentralLoopResponse &);
    CentralLoopResponse &operator=(const CentralLoopResponse &);

    const LoopSystem &system() const;
    const std::vector<Gate> &gates() const;

    // Receiver voltage V_i = A_rx * mu0 * |dh_z/dt| (volts, positive) averaged
    // over gate i, for the loop's turns and current. One value per gate.
    std::vector<double> voltages(const LayeredEarth &earth) const;

    // The same plus the analytic Jacobian J(i, j) = dV_i / d ln(rho_j)
    // (volts; gates x layers), resized by the call.
    std::vector<double> voltages(const LayeredEarth &earth, Eigen::MatrixXd &jacobianLnRho) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};
