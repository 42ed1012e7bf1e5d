// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalfSpaceStepOff.h"

#include "EmConstants.h"

#include <cmath>

namespace {

constexpr double kTwoOverSqrtPi = 1.1283791670955126;

// f(x) = 3 erf(x) - (2/sqrt(pi)) x (3 + 2x^2) exp(-x^2). Its two terms cancel
// to O(x^5) at late times (small x), where the Taylor series
// (2/sqrt(pi)) sum_{n>=2} (-1)^n 4 n (n-1) x^(2n+1) / (n! (2n+1)) is used.
double bracket(double x)
{
    if (x < 1.0) {
        const double x2 = x * x;
        double power = x * x2 * x2; // x^5
        double factorial = 2.0;     // n!
        double sum = 0.0;
        for (int n = 2; n < 60; ++n) {
            if (n > 2) {
                power *= x2;
                factorial *= n;
            }
            const double term = 4.0 * n * (n - 1) * power / (factorial * (2 * n + 1));
            sum += (n % 2 == 0) ? term : -term;
            if (term < 1e-18 * std::fabs(sum))
                break;
        }
        return kTwoOverSqrtPi * sum;
    }
    return 3.0 * std::erf(x) - kTwoOverSqrtPi * x * (3.0 + 2.0 * x * x) * std::exp(-x * x);
}

} // namespace

double HalfSpaceStepOff::dhdt(double sigma, double radiusM, double t, double *dSigma)
{
    const double mu0 = EmConstants::kMu0;
    const double a3 = radiusM * radiusM * radiusM;
    const double x = radiusM * std::sqrt(mu0 * sigma / (4.0 * t));
    const double f = bracket(x);
    const double value = -f / (mu0 * sigma * a3);
    if (dSigma) {
        // f'(x) = (8/sqrt(pi)) x^4 exp(-x^2), dx/d sigma = x / (2 sigma).
        const double df = 4.0 * kTwoOverSqrtPi * x * x * x * x * std::exp(-x * x);
        *dSigma = f / (mu0 * sigma * sigma * a3) - df * x / (2.0 * sigma) / (mu0 * sigma * a3);
    }
    return value;
}
