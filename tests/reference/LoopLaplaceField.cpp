// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopLaplaceField.h"

#include "PhysicalConstants.h"
#include "WavenumberQuadrature.h"

#include <gsl/gsl_sf_bessel.h>

#include <algorithm>
#include <cmath>

namespace {

// Conductivity of each layer, top down, as the reciprocal of its resistivity.
std::vector<double> conductivities(const EarthModel &earth)
{
    std::vector<double> sigma;
    for (double rho : earth.resistivities)
        sigma.push_back(1.0 / rho);
    return sigma;
}

} // namespace

LoopLaplaceField::LoopLaplaceField(const LoopWire &wire, const EarthModel &earth, double smallestS)
    : m_wire(wire.nodes()),
      m_reflection(conductivities(earth), std::vector<double>(earth.thicknesses.cbegin(), earth.thicknesses.cend()))
{
    // On bad input the object stays invalid and secondary() returns NaN.
    if (!wire.isValid() || !earth.isValid() || !(smallestS > 0.0) || !std::isfinite(smallestS))
        return;
    m_sigmaTop = 1.0 / earth.resistivities.first();
    m_primary = wire.primaryField();
    m_valid = true;
    // A half-space ends here with no wavenumber nodes, so secondary() is only the closed-form
    // term.
    if (earth.isHalfSpace())
        return;

    double depth = 0.0, sigmaMin = m_sigmaTop;
    for (double h : earth.thicknesses)
        depth += h;
    for (double rho : earth.resistivities)
        sigmaMin = std::min(sigmaMin, 1.0 / rho);
    const double skinMin = std::sqrt(smallestS * Physics::Mu0 * sigmaMin);
    // The lower end is 0.05 of the smaller of the skin wavenumber at the smallest s and 0.5 over
    // the total thickness.
    const double lambdaMin = 0.05 * std::min(skinMin, 0.5 / depth);
    // The remainder's kernel decays like exp(-2 l h_1): at 13 / h_1 that is exp(-26), about 5e-12.
    const double lambdaMax = 13.0 / earth.thicknesses.first();
    const WavenumberQuadrature quadrature(lambdaMin, lambdaMax, wire.largestDistance());
    m_lambda = quadrature.nodes();
    m_weights.assign(m_lambda.size(), 0.0);
    for (std::size_t k = 0; k < m_lambda.size(); ++k) {
        double sum = 0.0;
        for (const LoopWire::Node &n : m_wire)
            sum += n.weight * gsl_sf_bessel_J1(m_lambda[k] * n.rhoM);
        // The wire sum is folded into the weights, so secondary() evaluates the reflection once
        // per node, however many wire nodes there are.
        m_weights[k] = quadrature.weights()[k] * m_lambda[k] * sum;
    }
}

std::complex<double> LoopLaplaceField::halfSpaceElement(std::complex<double> x)
{
    // The series is used for |x| < 1. Its first term (n = 4) is 3 x^2 / 24, so g(x) is about -x^2
    // / 4 near zero.
    if (std::abs(x) < 1.0) {
        // -2 sum_{n>=4} (-1)^n (n-1)(n-3) x^{n-2} / n!
        std::complex<double> power = x * x; // x^{n-2}
        double factorial = 24.0;            // n!
        std::complex<double> sum = 0.0;
        for (int n = 4; n < 30; ++n) {
            // x^{n-2} and n! are updated together from n = 5 on; n = 4 uses the starting values.
            if (n > 4) {
                power *= x;
                factorial *= n;
            }
            const std::complex<double> term = double((n - 1) * (n - 3)) * power / factorial;
            sum += (n % 2 == 0) ? term : -term;
        }
        return -2.0 * sum;
    }
    return 2.0 / (x * x) * (3.0 - (3.0 + 3.0 * x + x * x) * std::exp(-x)) - 1.0;
}

std::complex<double> LoopLaplaceField::secondary(std::complex<double> s) const
{
    if (!m_valid)
        return std::complex<double>(std::nan(""), 0.0);
    const std::complex<double> p = std::sqrt(s * (Physics::Mu0 * m_sigmaTop));
    std::complex<double> field = 0.0;
    for (const LoopWire::Node &n : m_wire)
        field += n.weight * halfSpaceElement(p * n.rhoM) / (n.rhoM * n.rhoM);
    for (std::size_t k = 0; k < m_lambda.size(); ++k)
        field += m_weights[k] * m_reflection.layeredPart(m_lambda[k], s);
    return field;
}
