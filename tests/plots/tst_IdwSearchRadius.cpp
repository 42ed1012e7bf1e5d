// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdwSearchRadius.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The largest distance from a node to its k-th nearest point, by comparing
// every node with every point.
double bruteForce(const QVector<double> &xs, const QVector<double> &ys, int columns, int rows, double cell, int k)
{
    // With no points there is no k-th neighbour, so the radius is 0. The "no points" row expects
    // covering to return the same 0.
    if (xs.isEmpty())
        return 0.0;
    // Clamping k to the point count makes a large k mean "the farthest point". For example, three
    // points with k 64 read the 3rd nearest, at index 2.
    k = std::min(k, int(xs.size()));
    double largest = 0.0;
    QVector<double> d2(xs.size());
    // Node (i, j) sits at (cell·i, cell·j), so the grid starts at the origin. Each node is
    // measured against every point, which costs columns·rows·points distances.
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            for (int p = 0; p < xs.size(); ++p) {
                const double dx = xs[p] - cell * i, dy = ys[p] - cell * j;
                d2[p] = dx * dx + dy * dy;
            }
            // nth_element moves the k-th smallest squared distance to index k-1 without a full
            // sort. The rest of d2 is scrambled, but the next node refills all of it.
            std::nth_element(d2.begin(), d2.begin() + (k - 1), d2.end());
            // The maximum is kept in squared form and rooted once at the end, which gives the same
            // result as comparing the distances themselves.
            largest = std::max(largest, d2[k - 1]);
        }
    }
    return std::sqrt(largest);
}

} // namespace

class tst_IdwSearchRadius : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheNearestPointsOfEveryNode_data();
    void matchesTheNearestPointsOfEveryNode();
};

void tst_IdwSearchRadius::matchesTheNearestPointsOfEveryNode_data()
{
    QTest::addColumn<QVector<double>>("xs");
    QTest::addColumn<QVector<double>>("ys");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("k");

    // A fixed seed makes the scattered and clustered rows identical on every run.
    QRandomGenerator random(20261213);
    QVector<double> rx, ry;
    for (int p = 0; p < 700; ++p) {
        rx << random.bounded(300.0);
        ry << random.bounded(80.0);
    }
    // 61 × 17 nodes at spacing 5.0 span 0–300 by 0–80, the same box the random points fill.
    QTest::newRow("scattered") << rx << ry << 61 << 17 << 64;
    QTest::newRow("scattered, k 1") << rx << ry << 61 << 17 << 1;

    // Station columns with equal depths: many equal distances.
    QVector<double> lx, ly;
    for (int s = 0; s < 40; ++s) {
        for (int d = 0; d < 25; ++d) {
            lx << 10.0 * s + 0.5;
            ly << 5.0 * d;
        }
    }
    QTest::newRow("station columns") << lx << ly << 79 << 25 << 64;

    // Clustered: two dense groups far apart, the nodes between them far from both.
    QVector<double> cx, cy;
    for (int p = 0; p < 200; ++p) {
        // Odd p land near x 0 and even p near x 900. The 181 columns reach x 900, so nodes near x
        // 450 lie hundreds of metres from every point.
        cx << (p % 2 ? 0.0 : 900.0) + random.bounded(4.0);
        cy << random.bounded(4.0);
    }
    QTest::newRow("two clusters") << cx << cy << 181 << 2 << 64;

    QVector<double> vx(90, 3.0), vy;
    for (int p = 0; p < 90; ++p)
        vy << 2.0 * p;
    QTest::newRow("one station") << vx << vy << 2 << 37 << 64;
    QTest::newRow("one point") << QVector<double>{2.0} << QVector<double>{3.0} << 4 << 3 << 64;
    QTest::newRow("fewer points than k") << QVector<double>{0.0, 7.0, 19.0} << QVector<double>{1.0, 0.0, 4.0} << 5 << 2
                                         << 64;
    QTest::newRow("no points") << QVector<double>{} << QVector<double>{} << 5 << 2 << 64;
}

void tst_IdwSearchRadius::matchesTheNearestPointsOfEveryNode()
{
    QFETCH(QVector<double>, xs);
    QFETCH(QVector<double>, ys);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, k);
    // Both sides get the same cell size 5.0. QCOMPARE on doubles is a fuzzy comparison, so the
    // results must agree only to that tolerance.
    QCOMPARE(IdwSearchRadius::covering(xs, ys, columns, rows, 5.0, k), bruteForce(xs, ys, columns, rows, 5.0, k));
}

// No widgets are needed, so the guiless main with a core application is enough.
QTEST_GUILESS_MAIN(tst_IdwSearchRadius)
#include "tst_IdwSearchRadius.moc"
