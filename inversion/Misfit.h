// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

// The data misfit of the solvers.
class Misfit
{
public:
    // chi = sqrt( (1/N) sum_i ((observed_i - predicted_i) / stdError_i)^2 ),
    // the RMS of error-normalised residuals over the N data that carry weight
    // (finite observed value, finite stdError > 0). A predicted value that is
    // not finite where the datum carries weight gives +infinity (a failed
    // model, for the solvers' comparisons; never stored). No weighted data,
    // or mismatched sizes, give 0 and +infinity respectively.
    static double chi(const Eigen::VectorXd &observed, const Eigen::VectorXd &predicted,
                      const Eigen::VectorXd &stdError);

    // 1/stdError where the datum carries weight, else 0.
    static Eigen::VectorXd weights(const Eigen::VectorXd &observed, const Eigen::VectorXd &stdError);
};
