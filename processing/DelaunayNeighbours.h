// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

// The natural neighbours of points in the plane: the edges of their Delaunay
// triangulation, computed by Qhull (Barber, Dobkin & Huhdanpaa 1996, The
// Quickhull algorithm for convex hulls, ACM TOMS 22(4), 469-483) as the lower
// hull of the points lifted to the paraboloid. GUI-free; coordinates in any
// one planar unit (metres of a projected system).
namespace DelaunayNeighbours {

// The edges (i < j, each once, sorted) of the triangulation of the points
// (x[i], y[i]). Fewer than three points, or points all on one line, have no
// triangulation: the result is empty and error (when not null) says why.
// Coincident points: one of them takes part, the others get no edge.
std::vector<std::pair<int, int>> edges(const std::vector<double> &x, const std::vector<double> &y,
                                       std::string *error = nullptr);

} // namespace DelaunayNeighbours
