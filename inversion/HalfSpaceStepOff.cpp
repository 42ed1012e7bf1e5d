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

// g(x) = 3 exp(-x^2) / (sqrt(pi) x) + (1 - 3/(2x^2)) erf(x) and g'(x). At late
// times (small x) the terms cancel; the Taylor series there is
// g = (8/sqrt(pi)) sum_{m>=1} (-1)^(m+1) m x^(2m+1) / (m! (2m+1) (2m+3)).
double fieldBracket(double x, double *derivative)
{
    if (x < 1.0) {
        const double x2 = x * x;
        double power = 1.0; // x^(2m) after the step
        double factorial = 1.0;
        double sum = 0.0, dsum = 0.0;
        for (int m = 1; m < 60; ++m) {
            factorial *= m;
            power *= x2; // x^(2m)
            const double dterm = m * power / (factorial * (2 * m + 3));
            const double term = dterm * x / (2 * m + 1);
            sum += (m % 2 == 1) ? term : -term;
            dsum += (m % 2 == 1) ? dterm : -dterm;
            if (term < 1e-18 * std::fabs(sum))
                break;
        }
        if (derivative)
            *derivative = 4.0 * kTwoOverSqrtPi * dsum;
        return 4.0 * kTwoOverSqrtPi * sum;
    }
    const double e = std::exp(-x * x);
    if (derivative)
        *derivative = 3.0 * std::erf(x) / (x * x * x) - kTwoOverSqrtPi * e * (2.0 + 3.0 / (x * x));
    return 1.5 * kTwoOverSqrtPi * e / x + (1.0 - 1.5 / (x * x)) * std::erf(x);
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

double HalfSpaceStepOff::field(double sigma, double radiusM, double t, double *dSigma)
{
    const double x = radiusM * std::sqrt(EmConstants::kMu0 * sigma / (4.0 * t));
    double dg = 0;
    const double g = fieldBracket(x, dSigma ? &dg : nullptr);
    if (dSigma)
        *dSigma = dg * x / (2.0 * sigma) / (2.0 * radiusM);
    return g / (2.0 * radiusM);
}
