// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopWire.h"

#include <gsl/gsl_integration.h>

#include <algorithm>
#include <cmath>
#include <memory>

// An empty, invalid wire is returned for non-positive or non-finite sizes, fewer than 2 nodes per
// piece, or a receiver within clearance of a side.
LoopWire LoopWire::rectangle(double sideXM, double sideYM, double rxXM, double rxYM, int nodesPerPiece)
{
    LoopWire wire;
    const double a = 0.5 * sideXM, b = 0.5 * sideYM;
    if (!(std::isfinite(a) && a > 0.0 && std::isfinite(b) && b > 0.0 && std::isfinite(rxXM) && std::isfinite(rxYM)
          && nodesPerPiece >= 2))
        return wire;
    // 1 % of the shorter side: 0.5 m for a 100 m x 50 m loop.
    const double clearance = 0.01 * std::min(sideXM, sideYM);
    // Near a side along x (|y| close to b) and within that side's x extent plus the clearance; onY
    // is the same for the sides along y.
    const bool onX = std::fabs(std::fabs(rxYM) - b) < clearance && std::fabs(rxXM) <= a + clearance;
    const bool onY = std::fabs(std::fabs(rxXM) - a) < clearance && std::fabs(rxYM) <= b + clearance;
    if (onX || onY)
        return wire;

    std::unique_ptr<gsl_integration_glfixed_table, decltype(&gsl_integration_glfixed_table_free)> table(
        gsl_integration_glfixed_table_alloc(std::size_t(nodesPerPiece)), &gsl_integration_glfixed_table_free);
    if (!table)
        return wire;
    // Corners anticlockwise; each side from one corner to the next, in pieces
    // no longer than the receiver's distance from the side's line (the
    // element field d / rho^3 varies on that scale), each by the rule.
    const double cx[4] = {-a, a, a, -a}, cy[4] = {-b, -b, b, b};
    for (int side = 0; side < 4; ++side) {
        const double x0 = cx[side], y0 = cy[side];
        const double x1 = cx[(side + 1) % 4], y1 = cy[(side + 1) % 4];
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double ex = (x1 - x0) / length, ey = (y1 - y0) / length;
        // Perpendicular distance from the receiver to the side's line, as the cross product of the
        // unit direction with the vector from the corner.
        const double distance = std::fabs(ex * (rxYM - y0) - ey * (rxXM - x0));
        // At least one piece; a 100 m side with the receiver 25 m from its line gets 4 pieces.
        const int pieces = std::max(1, int(std::ceil(length / distance)));
        for (int piece = 0; piece < pieces; ++piece) {
            for (int i = 0; i < nodesPerPiece; ++i) {
                double u = 0.0, w = 0.0;
                // u is arc length along the side; w is the length that node stands for.
                gsl_integration_glfixed_point(length * piece / pieces, length * (piece + 1) / pieces, std::size_t(i),
                                              &u, &w, table.get());
                const double dx = rxXM - (x0 + u * ex), dy = rxYM - (y0 + u * ey);
                const double rho = std::hypot(dx, dy);
                // c_j = w (e x (x_rx - x_j))_z / (4 pi rho), with the node at (x0 + u ex, y0 + u
                // ey).
                wire.m_nodes.push_back({rho, w * (ex * dy - ey * dx) / (4.0 * M_PI * rho)});
            }
        }
    }
    // Elements at the same distance share their kernel: with the receiver on
    // an axis of symmetry (the centre of a rectangle) their weights add up.
    std::sort(wire.m_nodes.begin(), wire.m_nodes.end(), [](const Node &p, const Node &q) { return p.rhoM < q.rhoM; });
    std::vector<Node> merged;
    for (const Node &n : wire.m_nodes) {
        // Distances equal to a relative 1e-12 are merged into one node by adding their weights;
        // sorting first makes equal distances adjacent.
        if (!merged.empty() && n.rhoM - merged.back().rhoM <= 1e-12 * n.rhoM)
            merged.back().weight += n.weight;
        else
            merged.push_back(n);
    }
    wire.m_nodes = merged;
    wire.m_valid = true;
    return wire;
}

LoopWire LoopWire::circleCentre(double radiusM)
{
    LoopWire wire;
    if (!(std::isfinite(radiusM) && radiusM > 0.0))
        return wire;
    // One node with rho = a and c = a / 2: primaryField() gives (a / 2) / a^2 = 1 / (2a), the
    // free-space field per ampere at the centre.
    wire.m_nodes.push_back({radiusM, 0.5 * radiusM});
    wire.m_valid = true;
    return wire;
}

// Sum of c_j / rho_j^2 over the merged nodes.
double LoopWire::primaryField() const
{
    double h = 0.0;
    for (const Node &n : m_nodes)
        h += n.weight / (n.rhoM * n.rhoM);
    return h;
}

// Largest node distance, which LoopLaplaceField passes to the wavenumber quadrature; zero for an
// empty wire.
double LoopWire::largestDistance() const
{
    double rho = 0.0;
    for (const Node &n : m_nodes)
        rho = std::max(rho, n.rhoM);
    return rho;
}
