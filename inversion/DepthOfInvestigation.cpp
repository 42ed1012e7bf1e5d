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

Eigen::VectorXd DepthOfInvestigation::perMetre(const Eigen::VectorXd &layerSensitivity,
                                               const std::vector<double> &thicknessM)
{
    if (layerSensitivity.size() == 0 || thicknessM.size() + 1 != std::size_t(layerSensitivity.size()))
        return {};
    Eigen::VectorXd d = Eigen::VectorXd::Zero(layerSensitivity.size());
    for (std::size_t j = 0; j < thicknessM.size(); ++j) {
        const double t = thicknessM[j];
        if (std::isfinite(t) && t > 0) {
            const double v = layerSensitivity[Eigen::Index(j)] / t;
            d[Eigen::Index(j)] = std::isfinite(v) ? v : 0.0;
        }
    }
    return d;
}

Eigen::VectorXd DepthOfInvestigation::cumulativeFromBottom(const Eigen::VectorXd &values)
{
    Eigen::VectorXd c(values.size());
    double sum = 0;
    for (Eigen::Index j = values.size() - 1; j >= 0; --j) {
        sum += values[j];
        c[j] = sum;
    }
    return c;
}

double DepthOfInvestigation::depthM(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError,
                                    const std::vector<double> &thicknessM, double threshold)
{
    const Eigen::VectorXd density = perMetre(layerSensitivity(jacobianLnRho, stdError), thicknessM);
    if (density.size() == 0 || !std::isfinite(threshold))
        return 0;
    const Eigen::Index n = density.size();
    std::vector<double> top(std::size_t(n), 0.0); // depth of each layer's top
    for (Eigen::Index j = 1; j < n; ++j) {
        const double t = thicknessM[std::size_t(j - 1)];
        top[std::size_t(j)] = top[std::size_t(j - 1)] + (std::isfinite(t) && t > 0 ? t : 0.0);
    }
    // Up from the deepest finite layer; in the layer where the cumulative
    // sensitivity crosses the threshold, interpolate linearly in depth.
    double below = 0;
    for (Eigen::Index j = n - 2; j >= 0; --j) {
        const double above = below + density[j];
        if (above >= threshold && density[j] > 0) {
            const double fraction = (threshold - below) / density[j]; // of the layer, from its bottom
            const double bottom = top[std::size_t(j + 1)];
            const double depth = bottom - std::clamp(fraction, 0.0, 1.0) * (bottom - top[std::size_t(j)]);
            return std::isfinite(depth) ? std::max(depth, 0.0) : 0.0;
        }
        below = above;
    }
    return 0;
}
