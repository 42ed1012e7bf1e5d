// SPDX-License-Identifier: GPL-3.0-or-later
#include "Misfit.h"

#include <cmath>
#include <limits>

Eigen::VectorXd Misfit::weights(const Eigen::VectorXd &observed, const Eigen::VectorXd &stdError)
{
    // Mismatched sizes return all zeros, so every datum is left without weight.
    Eigen::VectorXd w = Eigen::VectorXd::Zero(observed.size());
    if (stdError.size() != observed.size())
        return w;
    for (Eigen::Index i = 0; i < observed.size(); ++i) {
        if (std::isfinite(observed[i]) && std::isfinite(stdError[i]) && stdError[i] > 0) {
            const double wi = 1.0 / stdError[i];
            // A tiny positive stdError such as 1e-320 makes 1/stdError overflow to infinity. That
            // datum stays unweighted.
            if (std::isfinite(wi))
                w[i] = wi;
        }
    }
    return w;
}

double Misfit::chi(const Eigen::VectorXd &observed, const Eigen::VectorXd &predicted, const Eigen::VectorXd &stdError)
{
    const double inf = std::numeric_limits<double>::infinity();
    if (predicted.size() != observed.size() || stdError.size() != observed.size())
        return inf;
    const Eigen::VectorXd w = weights(observed, stdError);
    double sum = 0;
    int count = 0;
    for (Eigen::Index i = 0; i < observed.size(); ++i) {
        // Unweighted data are skipped before their prediction is checked, so a NaN there does no
        // harm.
        if (w[i] == 0)
            continue;
        if (!std::isfinite(predicted[i]))
            return inf;
        const double r = (observed[i] - predicted[i]) * w[i];
        sum += r * r;
        ++count;
    }
    if (count == 0)
        return 0;
    const double chi = std::sqrt(sum / count);
    // The sum can overflow to infinity for huge residuals, which reports as a failed model.
    return std::isfinite(chi) ? chi : inf;
}
