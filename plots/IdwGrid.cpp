// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdwGrid.h"

#include <nanoflann.hpp>

#include <algorithm>
#include <vector>

namespace {

// The points as nanoflann reads them.
struct PointCloud {
    const double *x;
    const double *y;
    size_t count;

    size_t kdtree_get_point_count() const { return count; }
    double kdtree_get_pt(size_t index, size_t dim) const { return dim == 0 ? x[index] : y[index]; }
    template <class Box>
    bool kdtree_get_bbox(Box &) const
    {
        // Returning false makes nanoflann compute the bounding box from the points itself.
        return false;
    }
};

using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, PointCloud>, PointCloud, 2,
                                                 unsigned>;

// Below this squared distance a node sits on a point.
constexpr double kCoincident = 1e-13;

} // namespace

// Each node (i, j) sits at (cell·i, cell·j) and gets the inverse-distance mean of its nearest
// points, weighted by 1/d² with d² the squared distance: neighbours at d² = 1 and 4 with z 10 and
// 20 weigh 1 and 0.25, giving (10 + 5) / 1.25 = 12.
QVector<double> IdwGrid::compute(const QVector<double> &xs, const QVector<double> &ys, const QVector<double> &zs,
                                 int columns, int rows, double cell, const Limits &limits)
{
    // Entries past the end of the shortest of the three vectors are ignored.
    const int n = std::min({xs.size(), ys.size(), zs.size()});
    if (columns <= 0 || rows <= 0)
        return {};
    // The grid is row-major with index j·columns + i; a node that gets no value keeps noData.
    QVector<double> grid(columns * rows, limits.noData);
    if (n <= 0 || limits.maxPoints <= 0)
        return grid;

    const PointCloud cloud{xs.constData(), ys.constData(), size_t(n)};
    // A leaf size of 16 trades tree depth against linear scans inside each leaf.
    const Tree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(16));
    // The search cannot return more points than exist, so k is capped at n.
    const size_t k = size_t(std::min(limits.maxPoints, n));
    std::vector<unsigned> index(k);
    std::vector<double> distance2(k);
    const double *z = zs.constData();

    double *out = grid.data();
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const double query[2] = {cell * i, cell * j};
            nanoflann::KNNResultSet<double, unsigned> found(k);
            found.init(index.data(), distance2.data());
            tree.findNeighbors(found, query, nanoflann::SearchParams());
            const size_t m = found.size();
            // Nearest first: a coincident point is met before any weight.
            double numerator = 0.0, denominator = 0.0;
            bool onPoint = false;
            for (size_t p = 0; p < m; ++p) {
                const double d2 = distance2[p];
                // A node on a point takes that point's value exactly instead of dividing by a
                // near-zero distance.
                if (d2 < kCoincident) {
                    out[j * columns + i] = z[index[p]];
                    onPoint = true;
                    break;
                }
                const double w = 1.0 / d2;
                numerator += w * z[index[p]];
                denominator += w;
            }
            // Fewer than minPoints neighbours leave the node at noData.
            if (!onPoint && int(m) >= limits.minPoints && denominator > 0.0)
                out[j * columns + i] = numerator / denominator;
        }
    }
    return grid;
}
