// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapSliceGrid.h"

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Adaptor nanoflann reads points through: count and coordinate per dimension; kdtree_get_bbox
// returning false makes the tree compute its own bounds. A tree refers to its cloud, so the cloud
// must outlive the tree.
struct PointCloud {
    std::vector<double> x;
    std::vector<double> y;

    size_t kdtree_get_point_count() const { return x.size(); }
    double kdtree_get_pt(size_t index, size_t dim) const { return dim == 0 ? x[index] : y[index]; }
    template <class Box> bool kdtree_get_bbox(Box &) const { return false; }
};

using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, PointCloud>, PointCloud,
                                                 2, unsigned>;

// Value of a grid node that gets no estimate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Below this squared distance (m^2) a node sits on a station.
constexpr double kCoincident = 1e-12;

// Takes a copy because nth_element reorders it; for an even count it returns the upper middle
// element, e.g. {1, 2, 3, 4} gives 3. Empty input gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const auto mid = v.begin() + v.size() / 2;
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

} // namespace

// Bounding box of the first min(xs, ys) points, widened by marginM and snapped outward to
// multiples of cellM. Example: x from 103 to 247, cell 10, margin 0: floor(10.3) = 10, ceil(24.7)
// = 25, so 16 columns starting at 100. No points, a cell that is not positive and finite, a
// negative or NaN margin, or more than maxNodes nodes give a default-constructed Geometry.
MapSliceGrid::Geometry MapSliceGrid::Geometry::covering(const QVector<double> &xs, const QVector<double> &ys,
                                                        double cellM, double marginM, qint64 maxNodes)
{
    Geometry g;
    const int n = std::min(xs.size(), ys.size());
    // Written as !(x > 0) so that NaN is rejected as well.
    if (n <= 0 || !(cellM > 0.0) || !std::isfinite(cellM) || !(marginM >= 0.0))
        return g;
    double x0 = xs.at(0), x1 = xs.at(0), y0 = ys.at(0), y1 = ys.at(0);
    for (int k = 1; k < n; ++k) {
        x0 = std::min(x0, xs.at(k));
        x1 = std::max(x1, xs.at(k));
        y0 = std::min(y0, ys.at(k));
        y1 = std::max(y1, ys.at(k));
    }
    // Nodes on multiples of the cell: stations at round coordinates sit on
    // nodes, and the rasters of different exports line up.
    const double xFirst = std::floor((x0 - marginM) / cellM), xLast = std::ceil((x1 + marginM) / cellM);
    const double yFirst = std::floor((y0 - marginM) / cellM), yLast = std::ceil((y1 + marginM) / cellM);
    const double columns = xLast - xFirst + 1.0, rows = yLast - yFirst + 1.0;
    // The node count is checked in double before the int casts, so a huge extent cannot overflow
    // them.
    if (!std::isfinite(columns) || !std::isfinite(rows) || columns * rows > double(maxNodes))
        return g;
    g.cellM = cellM;
    g.columns = int(columns);
    g.rows = int(rows);
    g.xMinM = xFirst * cellM;
    g.yMinM = yFirst * cellM;
    return g;
}

// Inverse-distance weighting on a row-major grid: node (i, j) sits at origin + cell * (i, j) and
// is stored at j * columns + i. A node stays NaN when its nearest station of any kind is beyond
// maxDistanceM or has no finite value; otherwise the k nearest valued stations are averaged with
// weights 1 / d^power.
QVector<double> MapSliceGrid::compute(const QVector<double> &xs, const QVector<double> &ys,
                                      const QVector<double> &values, const Geometry &geometry,
                                      const Options &options)
{
    if (!geometry.isValid())
        return {};
    QVector<double> grid(geometry.columns * geometry.rows, kNaN);
    const int n = std::min({xs.size(), ys.size(), values.size()});
    // No usable station or no neighbours asked for: every node stays NaN.
    if (n <= 0 || options.neighbours <= 0)
        return grid;

    // Coordinates relative to the grid's origin keep the distances exact at
    // projected magnitudes (millions of metres).
    PointCloud all, valued;
    std::vector<double> z;
    // Stations with coordinates but no finite value are kept in the all tree so that they can
    // blank the nodes they are nearest to.
    std::vector<bool> allValued; // the nearest station of a node decides its mask
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(xs.at(k)) || !std::isfinite(ys.at(k)))
            continue;
        const double x = xs.at(k) - geometry.xMinM, y = ys.at(k) - geometry.yMinM;
        all.x.push_back(x);
        all.y.push_back(y);
        allValued.push_back(std::isfinite(values.at(k)));
        if (allValued.back()) {
            valued.x.push_back(x);
            valued.y.push_back(y);
            z.push_back(values.at(k));
        }
    }
    if (valued.x.empty())
        return grid;
    const Tree allTree(2, all, nanoflann::KDTreeSingleIndexAdaptorParams(16));
    const Tree valuedTree(2, valued, nanoflann::KDTreeSingleIndexAdaptorParams(16));

    // A limit of zero or less means no limit.
    const double maxDistance2 = options.maxDistanceM > 0.0 ? options.maxDistanceM * options.maxDistanceM
                                                           : std::numeric_limits<double>::max();
    // k cannot exceed the number of valued stations.
    const size_t k = std::min(size_t(options.neighbours), valued.x.size());
    std::vector<unsigned> index(k);
    std::vector<double> distance2(k);
    // The tree returns squared distances, so d2^(power/2) equals d^power. Example: power 2,
    // stations 1 m and 2 m away with values 10 and 20: weights 1 and 0.25, value (10 + 5) / 1.25 =
    // 12.
    const double halfPower = 0.5 * options.power;
    for (int j = 0; j < geometry.rows; ++j) {
        for (int i = 0; i < geometry.columns; ++i) {
            // Query in the same origin-relative frame as the shifted station coordinates.
            const double query[2] = {geometry.cellM * i, geometry.cellM * j};
            unsigned nearest = 0;
            double nearest2 = 0.0;
            nanoflann::KNNResultSet<double, unsigned> one(1);
            one.init(&nearest, &nearest2);
            allTree.findNeighbors(one, query, nanoflann::SearchParams());
            if (one.size() == 0 || nearest2 > maxDistance2 || !allValued[nearest])
                continue;
            nanoflann::KNNResultSet<double, unsigned> found(k);
            found.init(index.data(), distance2.data());
            valuedTree.findNeighbors(found, query, nanoflann::SearchParams());
            double numerator = 0.0, denominator = 0.0;
            double value = kNaN;
            for (size_t p = 0; p < found.size(); ++p) {
                // A node within 1e-6 m of a station takes that station's value, which also avoids
                // a zero distance in the weight.
                if (distance2[p] < kCoincident) {
                    value = z[index[p]];
                    break;
                }
                const double w = 1.0 / std::pow(distance2[p], halfPower);
                numerator += w * z[index[p]];
                denominator += w;
            }
            if (!std::isfinite(value) && denominator > 0.0)
                value = numerator / denominator;
            grid[j * geometry.columns + i] = value;
        }
    }
    return grid;
}

// Median over finite stations of the distance to each one's nearest other station; fewer than two
// finite stations give 0.
double MapSliceGrid::stationSpacing(const QVector<double> &xs, const QVector<double> &ys)
{
    PointCloud cloud;
    for (int k = 0; k < std::min(xs.size(), ys.size()); ++k) {
        if (std::isfinite(xs.at(k)) && std::isfinite(ys.at(k))) {
            cloud.x.push_back(xs.at(k));
            cloud.y.push_back(ys.at(k));
        }
    }
    if (cloud.x.size() < 2)
        return 0.0;
    const Tree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(16));
    std::vector<double> nearest;
    for (size_t p = 0; p < cloud.x.size(); ++p) {
        unsigned index[2];
        double distance2[2];
        nanoflann::KNNResultSet<double, unsigned> found(2);
        found.init(index, distance2);
        const double query[2] = {cloud.x[p], cloud.y[p]};
        tree.findNeighbors(found, query, nanoflann::SearchParams());
        // The first hit is the station itself (or a station on the same spot).
        if (found.size() == 2 && distance2[1] > 0.0)
            nearest.push_back(std::sqrt(distance2[1]));
    }
    return median(nearest);
}

// The larger of twice the station spacing and 0.6 of the median distance from a station to the
// nearest station on another line. Example: spacing 50 m, median across 400 m gives max(100, 240)
// = 240. With a single line the across list is empty, its median is 0, and the result is twice the
// spacing.
double MapSliceGrid::suggestedMaxDistance(const QVector<double> &xs, const QVector<double> &ys,
                                          const QVector<int> &lineOf)
{
    const double spacing = stationSpacing(xs, ys);
    const int n = std::min({xs.size(), ys.size(), lineOf.size()});
    // Distance from each station to the nearest station of another line: a
    // brute force over lines' trees would be tidier, but n stays in the
    // thousands and this runs once per export.
    std::vector<double> across;
    QVector<int> lines;
    // Distinct line ids in first-seen order.
    for (int k = 0; k < n; ++k) {
        if (!lines.contains(lineOf.at(k)))
            lines.append(lineOf.at(k));
    }
    if (lines.size() > 1) {
        for (int line : lines) {
            PointCloud others;
            for (int k = 0; k < n; ++k) {
                if (lineOf.at(k) != line && std::isfinite(xs.at(k)) && std::isfinite(ys.at(k))) {
                    others.x.push_back(xs.at(k));
                    others.y.push_back(ys.at(k));
                }
            }
            // Nothing on the other lines to measure against.
            if (others.x.empty())
                continue;
            const Tree tree(2, others, nanoflann::KDTreeSingleIndexAdaptorParams(16));
            for (int k = 0; k < n; ++k) {
                if (lineOf.at(k) != line || !std::isfinite(xs.at(k)) || !std::isfinite(ys.at(k)))
                    continue;
                unsigned index = 0;
                double distance2 = 0.0;
                nanoflann::KNNResultSet<double, unsigned> found(1);
                found.init(&index, &distance2);
                const double query[2] = {xs.at(k), ys.at(k)};
                tree.findNeighbors(found, query, nanoflann::SearchParams());
                if (found.size() == 1)
                    across.push_back(std::sqrt(distance2));
            }
        }
    }
    return std::max(2.0 * spacing, 0.6 * median(across));
}
