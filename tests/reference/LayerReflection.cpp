// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerReflection.h"

#include "PhysicalConstants.h"

#include <utility>

LayerReflection::LayerReflection(std::vector<double> conductivities, std::vector<double> thicknesses)
    : m_sigma(std::move(conductivities)), m_h(std::move(thicknesses))
{
}

std::complex<double> LayerReflection::operator()(double lambda, std::complex<double> s) const
{
    return layeredPart(lambda, s) + topHalfSpace(lambda, s);
}

std::complex<double> LayerReflection::layeredPart(double lambda, std::complex<double> s) const
{
    // Layers 0..n-1 top down; interface i lies on top of layer i (interface 0
    // is the surface), the medium above interface 0 is the air (u = lambda).
    const int n = int(m_sigma.size());
    const double l2 = lambda * lambda;
    auto u = [&](int i) { return std::sqrt(l2 + s * (Physics::Mu0 * m_sigma[std::size_t(i)])); };
    std::complex<double> lower = u(n - 1);
    std::complex<double> reflection = 0.0; // no wave comes up from the basal half-space
    std::complex<double> top = 0.0;        // the surface coefficient of the top layer alone
    for (int i = n - 1; i >= 0; --i) {
        const std::complex<double> upper = i == 0 ? std::complex<double>(lambda) : u(i - 1);
        const std::complex<double> r = (upper - lower) / (upper + lower);
        if (i == n - 1) {
            reflection = r;
        } else {
            const std::complex<double> e = std::exp(-2.0 * lower * m_h[std::size_t(i)]);
            reflection = (r + reflection * e) / (1.0 + r * reflection * e);
        }
        top = r;
        lower = upper;
    }
    return reflection - top;
}

std::complex<double> LayerReflection::topHalfSpace(double lambda, std::complex<double> s) const
{
    const std::complex<double> u = std::sqrt(lambda * lambda + s * (Physics::Mu0 * m_sigma[0]));
    return (lambda - u) / (lambda + u);
}
