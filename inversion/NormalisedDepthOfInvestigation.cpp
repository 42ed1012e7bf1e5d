// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormalisedDepthOfInvestigation.h"

#include "DepthOfInvestigation.h"

#include <algorithm>
#include <cmath>

double NormalisedDepthOfInvestigation::depthM(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError,
                                              const std::vector<double> &thicknessM, double threshold)
{
    const Eigen::Index n = jacobianLnRho.cols();
    // The thicknesses must number one fewer than the layers, and the standard errors must match
    // the Jacobian's rows.
    if (n < 2 || thicknessM.size() + 1 != std::size_t(n) || jacobianLnRho.rows() != stdError.size())
        return 0.0;
    const Eigen::VectorXd s = DepthOfInvestigation::layerSensitivity(jacobianLnRho, stdError);
    if (s.size() != n)
        return 0.0;
    // The top of the half-space. Only finite positive thicknesses count.
    double bottom = 0.0;
    for (double t : thicknessM)
        bottom += std::isfinite(t) && t > 0.0 ? t : 0.0;
    double below = 0.0;
    // Starts above the half-space's column n - 1, which adds nothing.
    for (Eigen::Index j = n - 2; j >= 0; --j) {
        const double t = thicknessM[std::size_t(j)];
        if (!(std::isfinite(t) && t > 0.0))
            continue;
        const double density = s[j] / t; // sensitivity per metre of the layer
        const double above = below + density;
        if (above >= threshold && density > 0.0) {
            // Linear within the crossing layer. For example, threshold 0.8, below 0.5, density
            // 0.6, t 10 and bottom 50 give 50 - 0.3 / 0.6 * 10 = 45 m.
            const double depth = bottom - (threshold - below) / density * t;
            return std::isfinite(depth) ? std::max(depth, 0.0) : 0.0;
        }
        below = above;
        bottom -= t;
    }
    return 0.0;
}
