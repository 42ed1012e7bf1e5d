// SPDX-License-Identifier: GPL-3.0-or-later
// The natural neighbours of station positions: a square and its centre,
// Euler's count of a triangulation's edges on scattered points, the empty
// circle of every triangle formed by the edges, and the cases without a
// triangulation.
#include "DelaunayNeighbours.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <random>
#include <set>

namespace {

using Edges = std::vector<std::pair<int, int>>;

// Points on the convex hull (Andrew's monotone chain, collinear points left out).
int hullCount(const std::vector<double> &x, const std::vector<double> &y)
{
    std::vector<int> id(x.size());
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = int(i);
    std::sort(id.begin(), id.end(), [&](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
    auto cross = [&](int o, int a, int b) { return (x[a] - x[o]) * (y[b] - y[o]) - (y[a] - y[o]) * (x[b] - x[o]); };
    std::vector<int> h(2 * id.size());
    int k = 0;
    for (int i : id) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], i) <= 0)
            --k;
        h[k++] = i;
    }
    for (int j = int(id.size()) - 2, t = k + 1; j >= 0; --j) {
        const int i = id[j];
        while (k >= t && cross(h[k - 2], h[k - 1], i) <= 0)
            --k;
        h[k++] = i;
    }
    return k - 1;
}

} // namespace

class TestDelaunayNeighbours : public QObject
{
    Q_OBJECT

private slots:
    void squareWithCentre();
    void scatteredPointsAreADelaunayTriangulation_data();
    void scatteredPointsAreADelaunayTriangulation();
    void noTriangulation_data();
    void noTriangulation();
};

void TestDelaunayNeighbours::squareWithCentre()
{
    const std::vector<double> x = {0, 10, 10, 0, 5};
    const std::vector<double> y = {0, 0, 10, 10, 5};
    std::string error;
    const Edges edges = DelaunayNeighbours::edges(x, y, &error);
    const Edges expected = {{0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    QCOMPARE(edges, expected);
    QVERIFY(error.empty());
}

void TestDelaunayNeighbours::scatteredPointsAreADelaunayTriangulation_data()
{
    QTest::addColumn<double>("offsetX");
    QTest::addColumn<double>("offsetY");
    QTest::newRow("near the origin") << 0.0 << 0.0;
    QTest::newRow("projected coordinates (UTM-sized)") << 500000.0 << 4000000.0;
}

// Euler: a triangulation of n points with h on the hull has 3n - 3 - h edges.
// Delaunay: no point lies inside the circumcircle of a triangle of edges.
void TestDelaunayNeighbours::scatteredPointsAreADelaunayTriangulation()
{
    QFETCH(double, offsetX);
    QFETCH(double, offsetY);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    std::vector<double> x, y;
    for (int i = 0; i < 60; ++i) {
        x.push_back(offsetX + u(rng));
        y.push_back(offsetY + u(rng));
    }
    const Edges edges = DelaunayNeighbours::edges(x, y);
    const int n = int(x.size());
    QCOMPARE(int(edges.size()), 3 * n - 3 - hullCount(x, y));
    const std::set<std::pair<int, int>> has(edges.begin(), edges.end());
    int triangles = 0;
    for (const auto &e : edges) {
        for (int c = e.second + 1; c < n; ++c) {
            if (!has.count({e.first, c}) || !has.count({e.second, c}))
                continue;
            // A cycle of three edges is a face unless it encloses a point.
            auto side = [&](int p, int q, int r) {
                return (x[q] - x[p]) * (y[r] - y[p]) - (y[q] - y[p]) * (x[r] - x[p]);
            };
            bool face = true;
            for (int d = 0; d < n && face; ++d) {
                if (d == e.first || d == e.second || d == c)
                    continue;
                const double s1 = side(e.first, e.second, d), s2 = side(e.second, c, d), s3 = side(c, e.first, d);
                face = !((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0));
            }
            if (!face)
                continue;
            ++triangles;
            // In-circle determinant (Guibas & Stolfi 1985), relative to the first corner.
            const int a = e.first, b = e.second;
            const double ax = x[a] - offsetX, ay = y[a] - offsetY, bx = x[b] - offsetX, by = y[b] - offsetY;
            const double cx = x[c] - offsetX, cy = y[c] - offsetY;
            const double orient = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
            for (int d = 0; d < n; ++d) {
                if (d == a || d == b || d == c)
                    continue;
                const double dx = x[d] - offsetX, dy = y[d] - offsetY;
                const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
                const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy)
                    - (bdx * bdx + bdy * bdy) * (adx * cdy - cdx * ady) + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
                QVERIFY2((orient > 0 ? det : -det) <= 1e-6 * 1e12,
                         qPrintable(QStringLiteral("point %1 inside the circle of %2 %3 %4").arg(d).arg(a).arg(b).arg(c)));
            }
        }
    }
    // Faces of a triangulation: 2n - 2 - h.
    QCOMPARE(triangles, 2 * n - 2 - hullCount(x, y));
}

void TestDelaunayNeighbours::noTriangulation_data()
{
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("y");
    QTest::newRow("two points") << std::vector<double>{0, 1} << std::vector<double>{0, 1};
    QTest::newRow("one line of stations") << std::vector<double>{0, 50, 100, 150} << std::vector<double>{0, 50, 100, 150};
    QTest::newRow("not a number") << std::vector<double>{0, 50, qQNaN()} << std::vector<double>{0, 10, 20};
}

void TestDelaunayNeighbours::noTriangulation()
{
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, y);
    std::string error;
    QVERIFY(DelaunayNeighbours::edges(x, y, &error).empty());
    QVERIFY(!error.empty());
}

QTEST_GUILESS_MAIN(TestDelaunayNeighbours)
#include "tst_delaunayneighbours.moc"
