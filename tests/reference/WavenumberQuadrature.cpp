// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavenumberQuadrature.h"

#include <gsl/gsl_integration.h>
#include <gsl/gsl_sf_bessel.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Lays fixed Gauss-Legendre panels over [0, about lambdaMax] once, and hankelJ1 reuses their nodes
// and weights for any kernel g and any rho. Bad arguments or a failed GSL table leave both vectors
// empty, and hankelJ1 then returns 0. The edges come from a doubling run near zero followed by
// panels one period wide.
WavenumberQuadrature::WavenumberQuadrature(double lambdaMin, double lambdaMax, double rhoMax, int nodesPerPanel)
{
    if (!(lambdaMax > 0.0 && rhoMax > 0.0 && nodesPerPanel >= 2 && std::isfinite(lambdaMax)))
        return;
    std::unique_ptr<gsl_integration_glfixed_table, decltype(&gsl_integration_glfixed_table_free)> table(
        gsl_integration_glfixed_table_alloc(std::size_t(nodesPerPanel)), &gsl_integration_glfixed_table_free);
    if (!table)
        return;
    std::vector<double> edges = {0.0};
    const double width = 2.0 * M_PI / rhoMax;
    double edge = std::max(lambdaMin, 1e-12);
    for (; edge < width && edge < lambdaMax; edge *= 2.0)
        edges.push_back(edge);
    // Example: rhoMax = 100 gives width ≈ 0.0628. With lambdaMin = 1e-3 the edges are 0, 0.001,
    // 0.002 … 0.032, then 0.0628, 0.1257 and so on. Because the loop runs while edge < lambdaMax +
    // width/2, the last edge is the multiple of width nearest lambdaMax.
    for (edge = std::min(width, lambdaMax); edge < lambdaMax + 0.5 * width; edge += width)
        edges.push_back(edge);
    for (std::size_t p = 0; p + 1 < edges.size(); ++p) {
        for (int i = 0; i < nodesPerPanel; ++i) {
            double x = 0.0, w = 0.0;
            gsl_integration_glfixed_point(edges[p], edges[p + 1], std::size_t(i), &x, &w, table.get());
            m_nodes.push_back(x);
            m_weights.push_back(w);
        }
    }
}

double WavenumberQuadrature::hankelJ1(const std::function<double(double)> &g, double rho) const
{
    double sum = 0.0;
    for (std::size_t k = 0; k < m_nodes.size(); ++k)
        sum += m_weights[k] * g(m_nodes[k]) * m_nodes[k] * gsl_sf_bessel_J1(m_nodes[k] * rho);
    return sum;
}
