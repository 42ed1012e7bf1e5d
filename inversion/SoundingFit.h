// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

#include <string>

// The result of inverting one sounding (alone or as part of a line). All
// numbers are finite: a run that fails keeps the best model it saw (at worst
// the start model clamped to the bounds) with its misfit and converged false.
// Only when the forward call never succeeded (it threw or returned
// non-finite values even for the start model and a uniform half-space) are
// predicted and jacobian empty and chi -1; message then says so.
struct SoundingFit
{
    Eigen::VectorXd model;     // ln(rho / ohm-m) per layer, top down
    Eigen::VectorXd predicted; // forward response of model, same space as the data
    Eigen::MatrixXd jacobian;  // d(predicted)/d(model) at model, data x layers (for the DOI)
    double chi = 0;            // RMS of error-normalised residuals of the weighted data
    int iterations = 0;        // iterations taken (of the line, for a line inversion)
    bool converged = false;    // reached the target misfit (and kept it)

    // Beside the agreed fields:
    double lambda = 0;         // regularisation weight of the kept model
    double roughness = 0;      // sum of squared vertical first differences of model
    bool canceled = false;     // the run was canceled; model is the best one up to then
    int forwardCalls = 0;      // forward evaluations without a Jacobian
    int jacobianCalls = 0;     // forward evaluations with a Jacobian
    std::string message;       // why it did not converge (English, for logs), empty otherwise
};
