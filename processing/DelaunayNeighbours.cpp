// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelaunayNeighbours.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace DelaunayNeighbours {

std::vector<std::pair<int, int>> edges(const std::vector<double> &x, const std::vector<double> &y,
                                       std::string *error)
{
    std::vector<std::pair<int, int>> result;
    auto fail = [&](const char *why) {
        if (error)
            *error = why;
        return std::vector<std::pair<int, int>>();
    };
    if (x.size() != y.size())
        return fail("the coordinate arrays differ in length");
    if (x.size() < 3)
        return fail("fewer than three points");
    // Coordinates relative to their mean: Qhull's tolerances are relative to
    // the coordinates' size, and projected eastings/northings are large.
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return fail("a coordinate is not a number");
        mx += x[i];
        my += y[i];
    }
    mx /= double(x.size());
    my /= double(x.size());
    std::vector<coordT> points(2 * x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        points[2 * i] = x[i] - mx;
        points[2 * i + 1] = y[i] - my;
    }

    qhT context;
    qhT *qh = &context;
    QHULL_LIB_CHECK
    qh_zero(qh, nullptr);
    // d: Delaunay; Qt: triangulated output (cocircular points, as on a
    // regular grid, give triangles); Qbb: scale the lifted coordinate; Qz:
    // a point at infinity for cocircular input. Messages go nowhere.
    FILE *sink = std::fopen("/dev/null", "w");
    char options[] = "qhull d Qt Qbb Qz";
    const int status = qh_new_qhull(qh, 2, int(x.size()), points.data(), False, options, nullptr, sink);
    if (status == 0) {
        facetT *facet;
        vertexT *vertex, **vertexp;
        FORALLfacets {
            if (facet->upperdelaunay)
                continue;
            std::vector<int> ids;
            FOREACHvertex_(facet->vertices)
                ids.push_back(qh_pointid(qh, vertex->point));
            for (std::size_t a = 0; a < ids.size(); ++a)
                for (std::size_t b = a + 1; b < ids.size(); ++b)
                    if (ids[a] >= 0 && ids[b] >= 0 && ids[a] < int(x.size()) && ids[b] < int(x.size()))
                        result.emplace_back(std::min(ids[a], ids[b]), std::max(ids[a], ids[b]));
        }
    }
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    if (sink)
        std::fclose(sink);
    if (status != 0)
        return fail("the points have no triangulation (all on one line, or coincident)");
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace DelaunayNeighbours
