// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdwSearchRadius.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Uniform buckets over the points' bounding box, about four points each.
class Buckets
{
public:
    // Needs at least one point, since the min and max elements below dereference the first of n
    // values. Bucket side example: width 100, height 50 and n = 20 give sqrt(100 * 50 * 4 / 20) ≈
    // 31.6, so 4 columns by 2 rows.
    Buckets(const QVector<double> &xs, const QVector<double> &ys)
    {
        const int n = std::min(xs.size(), ys.size());
        m_xMin = *std::min_element(xs.cbegin(), xs.cbegin() + n);
        m_yMin = *std::min_element(ys.cbegin(), ys.cbegin() + n);
        const double width = *std::max_element(xs.cbegin(), xs.cbegin() + n) - m_xMin;
        const double height = *std::max_element(ys.cbegin(), ys.cbegin() + n) - m_yMin;
        // A line of points (zero width or height) gets one bucket across.
        const double extent = std::max(width, height);
        // A flat side is widened to a billionth of the extent so the product stays positive; the
        // square root makes one bucket's area about four points' share of the box.
        double size = extent > 0.0 ? std::sqrt(std::max(width, extent * 1e-9) * std::max(height, extent * 1e-9) * 4.0 / n)
                                   : 1.0;
        size = std::max(size, extent / 4096.0); // at most 4096 buckets across
        m_size = size > 0.0 ? size : 1.0;
        m_columns = int(width / m_size) + 1;
        m_rows = int(height / m_size) + 1;

        // Counting sort of the points by bucket.
        m_start.assign(size_t(m_columns) * m_rows + 1, 0);
        std::vector<int> bucketOf(n);
        for (int p = 0; p < n; ++p) {
            bucketOf[p] = bucket(column(xs[p]), row(ys[p]));
            ++m_start[bucketOf[p] + 1];
        }
        // The prefix sum turns counts into starts: m_start[b] becomes bucket b's first index in
        // m_x and m_y, and m_start[b + 1] one past its last.
        for (size_t b = 1; b < m_start.size(); ++b)
            m_start[b] += m_start[b - 1];
        m_x.resize(n);
        m_y.resize(n);
        // These are per-bucket write cursors, and points keep their input order within a bucket.
        std::vector<int> fill(m_start.begin(), m_start.end() - 1);
        for (int p = 0; p < n; ++p) {
            const int at = fill[bucketOf[p]]++;
            m_x[at] = xs[p];
            m_y[at] = ys[p];
        }
    }

    // Squared distance from (x, y) to its k-th nearest point.
    double kthSquared(double x, double y, int k, std::vector<double> &found) const
    {
        // A node outside the box starts from the nearest edge bucket.
        const int c = std::clamp(column(x), 0, m_columns - 1);
        const int r = std::clamp(row(y), 0, m_rows - 1);
        found.clear();
        for (int ring = 0;; ++ring) {
            const int c0 = c - ring, c1 = c + ring, r0 = r - ring, r1 = r + ring;
            for (int rr = std::max(r0, 0); rr <= std::min(r1, m_rows - 1); ++rr) {
                const bool edgeRow = rr == r0 || rr == r1;
                for (int cc = std::max(c0, 0); cc <= std::min(c1, m_columns - 1); ++cc) {
                    // Inner rows of a ring jump from its left column straight to its right one,
                    // and the check below stops when that column lies past the grid.
                    if (!edgeRow && cc != c0 && cc != c1)
                        cc = c1; // inside of the ring: searched before
                    if (cc > std::min(c1, m_columns - 1))
                        break;
                    const int b = bucket(cc, rr);
                    for (int p = m_start[b]; p < m_start[b + 1]; ++p) {
                        const double dx = m_x[p] - x, dy = m_y[p] - y;
                        found.push_back(dx * dx + dy * dy);
                    }
                }
            }
            const bool everything = c0 <= 0 && r0 <= 0 && c1 >= m_columns - 1 && r1 >= m_rows - 1;
            // found holds every point of the searched block, so its k-th smallest is only an upper
            // bound until the test below shows no unsearched point can be nearer.
            if (int(found.size()) >= k) {
                std::nth_element(found.begin(), found.begin() + (k - 1), found.end());
                const double kth = found[k - 1];
                // Every point outside the searched block is at least this far.
                const double reach = std::min({x - (m_xMin + c0 * m_size), m_xMin + (c1 + 1) * m_size - x,
                                               y - (m_yMin + r0 * m_size), m_yMin + (r1 + 1) * m_size - y});
                // reach is the distance from (x, y) to the nearest side of the searched block. It
                // is zero or negative for a node outside that block, so such a node keeps widening
                // until the whole grid is searched.
                if (everything || (reach > 0.0 && kth <= reach * reach))
                    return kth;
            } else if (everything) {
                // With fewer than k points in all, the farthest one stands in for the k-th, and 0
                // is returned when there are none.
                return found.empty() ? 0.0 : *std::max_element(found.begin(), found.end());
            }
        }
    }

private:
    // Floor keeps coordinates left of or below the minimum at negative indices, and bucket()
    // clamps them to the edge.
    int column(double x) const { return int(std::floor((x - m_xMin) / m_size)); }
    int row(double y) const { return int(std::floor((y - m_yMin) / m_size)); }
    int bucket(int c, int r) const
    {
        return std::clamp(r, 0, m_rows - 1) * m_columns + std::clamp(c, 0, m_columns - 1);
    }

    double m_xMin = 0.0, m_yMin = 0.0, m_size = 1.0;
    int m_columns = 1, m_rows = 1;
    std::vector<int> m_start;
    std::vector<double> m_x, m_y;
};

} // namespace

double IdwSearchRadius::covering(const QVector<double> &xs, const QVector<double> &ys, int columns, int rows,
                                 double cell, int k)
{
    const int n = std::min(xs.size(), ys.size());
    if (n == 0 || columns <= 0 || rows <= 0 || k <= 0)
        return 0.0;
    // Capping k means a node always finds k points once the whole grid is searched.
    k = std::min(k, n);
    const Buckets buckets(xs, ys);
    // One vector is reused by every node, so its storage is not allocated again.
    std::vector<double> found;
    double largest = 0.0;
    // Example: columns 3, rows 2 and cell 10 visit nodes (0,0), (10,0), (20,0), (0,10), (10,10)
    // and (20,10). Only the largest squared distance is kept, and its root is returned.
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i)
            largest = std::max(largest, buckets.kthSquared(cell * i, cell * j, k, found));
    }
    return std::sqrt(largest);
}
