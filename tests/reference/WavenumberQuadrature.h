// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

// Gauss-Legendre panels over the wavenumber l in [0, lambdaMax] for Hankel
// transforms int_0^inf g(l) l J1(l rho) dl whose kernel g decays at least like
// exp(-2 l h) (the layered part of a reflection coefficient once the top
// layer's half-space is taken out; h the top layer's thickness), so that
// lambdaMax = 13 / h leaves less than 1e-11 behind and no tail needs to be
// extrapolated. Near 0 the panels double in width from lambdaMin (where the
// kernel may turn at the smallest skin wavenumber or the deepest interface,
// and l J1(l rho) ~ l^2 rho / 2 makes the rest negligible); from 2 pi / rhoMax
// on each panel is one period of J1 at the largest distance wide (eight
// Gauss nodes integrate a sinusoid over a period to 1e-14), so that the
// oscillation is resolved for every rho <= rhoMax.
class WavenumberQuadrature
{
public:
    WavenumberQuadrature(double lambdaMin, double lambdaMax, double rhoMax, int nodesPerPanel = 8);

    const std::vector<double> &nodes() const { return m_nodes; }
    const std::vector<double> &weights() const { return m_weights; }

    // The transform sum_k w_k g(l_k) l_k J1(l_k rho) on these nodes.
    double hankelJ1(const std::function<double(double)> &g, double rho) const;

private:
    std::vector<double> m_nodes;
    std::vector<double> m_weights;
};
