// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalfSpaceResponse.h"

#include "PhysicalConstants.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_gamma.h>

#include <cmath>
#include <limits>

namespace {

// f(x) = 3 erf(x) - (2/sqrt(pi)) x (3 + 2 x^2) exp(-x^2), the bracket of Ward
// and Hohmann (1988) eq. 4.98. Its derivative is (8/sqrt(pi)) x^4 exp(-x^2),
// so f(x) = (4/sqrt(pi)) gamma(5/2, x^2) = 3 P(5/2, x^2) with P the regularised
// lower incomplete gamma function. Evaluated that way (GSL) there is no
// cancellation at late times (small x), and the reference shares no series
// with the production half-space.
double bracket(double x)
{
    gsl_sf_result p;
    if (gsl_sf_gamma_inc_P_e(2.5, x * x, &p) != GSL_SUCCESS)
        return std::numeric_limits<double>::quiet_NaN();
    return 3.0 * p.val;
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
