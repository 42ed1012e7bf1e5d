// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalfSpaceResponse.h"

#include "PhysicalConstants.h"

#include <cmath>

namespace {

// f(x) = 3 erf(x) - (2/sqrt(pi)) x (3 + 2 x^2) exp(-x^2). The two terms cancel
// to O(x^5) for small x (late times), so there the Taylor series
// (2/sqrt(pi)) sum_{n>=2} (-1)^n 4 n (n-1) x^(2n+1) / (n! (2n+1)) is used.
double bracket(double x)
{
    const double twoOverSqrtPi = 2.0 / std::sqrt(M_PI);
    if (x < 1.0) {
        const double x2 = x * x;
        double power = x * x2 * x2; // x^5
        double factorial = 2.0;     // n!
        double sum = 0.0;
        for (int n = 2; n < 40; ++n) {
            if (n > 2) {
                power *= x2;
                factorial *= n;
            }
            const double term = 4.0 * n * (n - 1) * power / (factorial * (2 * n + 1));
            sum += (n % 2 == 0) ? term : -term;
            if (term < 1e-18 * std::fabs(sum))
                break;
        }
        return twoOverSqrtPi * sum;
    }
    return 3.0 * std::erf(x) - twoOverSqrtPi * x * (3.0 + 2.0 * x * x) * std::exp(-x * x);
}

} // namespace

HalfSpaceResponse::HalfSpaceResponse(double resistivity, double loopRadius, double current)
    : m_sigma(1.0 / resistivity), m_radius(loopRadius), m_current(current)
{
}

bool HalfSpaceResponse::isValid() const
{
    return std::isfinite(m_sigma) && m_sigma > 0.0 && std::isfinite(m_radius) && m_radius > 0.0
           && std::isfinite(m_current);
}

double HalfSpaceResponse::dBzdt(double t) const
{
    if (!(t > 0.0))
        return earlyTimeLimit();
    // Ward and Hohmann: dhz/dt = -I / (mu0 sigma a^3) f(theta a),
    // theta = sqrt(mu0 sigma / (4 t)); dBz/dt = mu0 dhz/dt.
    const double theta = std::sqrt(Physics::Mu0 * m_sigma / (4.0 * t));
    const double a3 = m_radius * m_radius * m_radius;
    return m_current / (m_sigma * a3) * bracket(theta * m_radius);
}

double HalfSpaceResponse::earlyTimeLimit() const
{
    return 3.0 * m_current / (m_sigma * m_radius * m_radius * m_radius);
}

double HalfSpaceResponse::lateTimeLimit(double t) const
{
    return m_current * std::pow(m_sigma, 1.5) * std::pow(Physics::Mu0, 2.5) * m_radius * m_radius
           / (20.0 * std::sqrt(M_PI) * std::pow(t, 2.5));
}
