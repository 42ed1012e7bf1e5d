// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FitStatus.h"

#include <Eigen/Core>

#include <limits>
#include <string>

// The result of inverting one sounding (alone or as part of a line). The
// status says how the run ended. With a model (hasModel()) every number is
// finite: the best model seen, its response, Jacobian and misfit. A Failed
// fit has no model, no response and a NaN chi, and message gives the
// reason; a Canceled one keeps the best model up to the cancel, which is
// not a result to store.
struct SoundingFit
{
    FitStatus status = FitStatus::Failed;
    Eigen::VectorXd model;     // ln(rho / ohm-m) per layer, top down
    Eigen::VectorXd predicted; // forward response of model, same space as the data
    Eigen::MatrixXd jacobian;  // d(predicted)/d(model) at model, data x layers (for the DOI)
    // RMS of error-normalised residuals of the weighted data (least squares),
    // also when the run minimised the robust misfit.
    double chi = std::numeric_limits<double>::quiet_NaN();
    // sqrt(phi / N) of the data misfit the run minimised (DataMisfit); equal
    // to chi for least squares.
    double misfitChi = std::numeric_limits<double>::quiet_NaN();
    int iterations = 0;        // iterations taken (of the line, for a line inversion)
    bool converged = false;    // reached the target misfit (and kept it); status == Converged

    // Beside the agreed fields:
    double lambda = 0;         // regularisation weight of the kept model
    double roughness = 0;      // sum of squared vertical first differences of model
    bool canceled = false;     // the run was canceled; model is the best one up to then
    int forwardCalls = 0;      // forward evaluations without a Jacobian
    int jacobianCalls = 0;     // forward evaluations with a Jacobian
    std::string message;       // why it did not converge (English, for logs), empty otherwise

    bool hasModel() const { return fitHasModel(status); }
};
