// SPDX-License-Identifier: GPL-3.0-or-later
#include "DepthOfInvestigation.h"

#include <algorithm>
#include <cmath>

Eigen::VectorXd DepthOfInvestigation::layerSensitivity(const Eigen::MatrixXd &jacobianLnRho,
                                                       const Eigen::VectorXd &stdError)
{
    if (jacobianLnRho.rows() != stdError.size())
        return {};
    // Christiansen & Auken (2012): the Jacobian of the final model weighted
    // by the data's standard errors, summed in absolute value over the data.
    Eigen::VectorXd s = Eigen::VectorXd::Zero(jacobianLnRho.cols());
    for (Eigen::Index i = 0; i < jacobianLnRho.rows(); ++i) {
        const double e = stdError[i];
        if (!std::isfinite(e) || e <= 0)
            continue;
        for (Eigen::Index j = 0; j < jacobianLnRho.cols(); ++j) {
            const double v = std::abs(jacobianLnRho(i, j)) / e;
            if (std::isfinite(v))
                s[j] += v;
        }
    }
    return s;
}

Eigen::VectorXd DepthOfInvestigation::cumulativeFromBottom(const Eigen::VectorXd &layerSensitivity)
{
    Eigen::VectorXd c(layerSensitivity.size());
    double sum = 0;
    for (Eigen::Index j = layerSensitivity.size() - 1; j >= 0; --j) {
        sum += layerSensitivity[j];
        c[j] = sum;
    }
    return c;
}

double DepthOfInvestigation::depthM(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError,
                                    const std::vector<double> &thicknessM, double threshold)
{
    const Eigen::Index n = jacobianLnRho.cols();
    if (n == 0 || thicknessM.size() + 1 != std::size_t(n) || jacobianLnRho.rows() != stdError.size())
        return 0;
    std::vector<double> top(std::size_t(n), 0.0); // depth of each layer's top
    for (Eigen::Index j = 1; j < n; ++j) {
        const double t = thicknessM[std::size_t(j - 1)];
        top[std::size_t(j)] = top[std::size_t(j - 1)] + (std::isfinite(t) && t > 0 ? t : 0.0);
    }
    const Eigen::VectorXd s = layerSensitivity(jacobianLnRho, stdError);
    // The half-space: if it alone reaches the threshold, the model is
    // trusted down to its top (nothing is known of depths inside it).
    double below = s[n - 1];
    if (below >= threshold)
        return top[std::size_t(n - 1)];
    // Walk up through the finite layers; in the layer where the cumulative
    // sensitivity crosses the threshold, interpolate linearly in depth (its
    // sensitivity spread evenly over its thickness).
    for (Eigen::Index j = n - 2; j >= 0; --j) {
        const double above = below + s[j];
        if (above >= threshold && s[j] > 0) {
            const double fraction = (threshold - below) / s[j]; // of the layer, measured from its bottom
            const double bottom = top[std::size_t(j + 1)];
            const double depth = bottom - fraction * (bottom - top[std::size_t(j)]);
            return std::isfinite(depth) ? std::max(depth, 0.0) : 0.0;
        }
        below = above;
    }
    return 0;
}
