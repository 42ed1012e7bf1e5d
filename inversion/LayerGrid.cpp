// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerGrid.h"

#include "EmConstants.h"

#include <cmath>

namespace {

bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

// h1 (r^n - 1) / (r - 1) for r != 1, n h1 for r == 1.
double geometricSum(double h1, double r, int n)
{
    if (std::fabs(r - 1.0) < 1e-12)
        return h1 * n;
    return h1 * (std::pow(r, n) - 1.0) / (r - 1.0);
}

} // namespace

std::vector<double> LayerGrid::thicknesses(int layers, double maxDepthM, double firstThicknessM)
{
    const int n = layers - 1;
    if (n < 1 || !positive(maxDepthM) || !positive(firstThicknessM))
        return {};
    if (n == 1)
        return {maxDepthM};
    if (maxDepthM <= n * firstThicknessM)
        return std::vector<double>(n, maxDepthM / n);

    // The sum grows monotonically with r: bisection between 1 and a ratio
    // whose first step alone reaches the depth.
    double lo = 1.0, hi = std::max(2.0, maxDepthM / firstThicknessM);
    for (int iter = 0; iter < 200 && hi - lo > 1e-15 * hi; ++iter) {
        const double mid = 0.5 * (lo + hi);
        (geometricSum(firstThicknessM, mid, n) < maxDepthM ? lo : hi) = mid;
    }
    const double r = 0.5 * (lo + hi);
    std::vector<double> h(n);
    double t = firstThicknessM;
    double sum = 0;
    for (int i = 0; i < n; ++i, t *= r) {
        h[i] = t;
        sum += t;
    }
    // Remove the bisection's last rounding so that the tops end exactly at maxDepthM.
    for (double &v : h)
        v *= maxDepthM / sum;
    return h;
}

std::vector<double> LayerGrid::tops(const std::vector<double> &thicknessesM)
{
    std::vector<double> t(thicknessesM.size() + 1, 0.0);
    for (std::size_t i = 0; i < thicknessesM.size(); ++i)
        t[i + 1] = t[i] + thicknessesM[i];
    return t;
}

double LayerGrid::diffusionDepthM(double timeS, double resistivityOhmM)
{
    if (!positive(timeS) || !positive(resistivityOhmM))
        return std::nan("");
    return std::sqrt(2.0 * timeS * resistivityOhmM / EmConstants::kMu0);
}
