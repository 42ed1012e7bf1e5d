// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EarthModel.h"
#include "LayerReflection.h"
#include "LoopWire.h"

#include <complex>
#include <vector>

// The secondary vertical magnetic field at the receiver per ampere of loop
// current, Hs(s) (A/m per A, Laplace domain, complex s), for a loop wire on a
// layered earth. Each current element's kernel is split as
//     A(rho) = 1/rho^2 + g(p rho)/rho^2 + int_0^inf (r_TE - r_1) l J1(l rho) dl,
// with r_1 the reflection coefficient of the half-space of the top layer,
// p = sqrt(s mu0 sigma_1), and its part in closed form (the quasi-static
// horizontal electric dipole on a homogeneous earth, Ward & Hohmann 1988,
// ch. 4, with i k = p; through the circle it reproduces their eq. 4.98 to
// 1e-7): g(x) = (2/x^2) [3 - (3 + 3x + x^2) e^{-x}] - 1, summed as its
// series -2 sum_{n>=4} (-1)^n (n-1)(n-3) x^{n-2} / n! for |x| < 1 (the
// closed form cancels there). The remainder's kernel r_TE - r_1 decays like
// exp(-2 l h_1) and goes through WavenumberQuadrature, the wire sum folded
// into its weights. A half-space needs no Hankel transform at all.
class LoopLaplaceField
{
public:
    // smallestS: the smallest |s| the caller will ask for (sets how far
    // towards l = 0 the quadrature must resolve the kernel).
    LoopLaplaceField(const LoopWire &wire, const EarthModel &earth, double smallestS);

    bool isValid() const { return m_valid; }
    std::complex<double> secondary(std::complex<double> s) const;
    double primary() const { return m_primary; }

    // g(x) above, the half-space element's secondary kernel times rho^2.
    static std::complex<double> halfSpaceElement(std::complex<double> x);

private:
    std::vector<LoopWire::Node> m_wire;
    LayerReflection m_reflection;
    double m_sigmaTop = 0.0;
    double m_primary = 0.0;
    std::vector<double> m_lambda;  // quadrature nodes of the layered remainder
    std::vector<double> m_weights; // w_k l_k sum_j c_j J1(l_k rho_j)
    bool m_valid = false;
};
