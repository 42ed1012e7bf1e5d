// SPDX-License-Identifier: GPL-3.0-or-later
// The map slice gridding: a node on a station takes its value, a node between
// two stations their inverse-distance mean, a node far from every station or
// nearest to a station without a value is masked, and projected coordinates
// of millions of metres lose nothing.
#include "MapSliceGrid.h"

#include <QtTest>

#include <cmath>

class TestMapSliceGrid : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void covering();
    void defaults();
};

void TestMapSliceGrid::values_data()
{
    QTest::addColumn<double>("offset"); // added to every x and y
    QTest::newRow("local") << 0.0;
    QTest::newRow("UTM magnitudes") << 4100000.0;
}

void TestMapSliceGrid::values()
{
    QFETCH(double, offset);
    // Three stations on a row 10 m apart; the third has no value (below its DOI).
    const QVector<double> xs = {offset + 0.0, offset + 10.0, offset + 20.0};
    const QVector<double> ys = {offset, offset, offset};
    const QVector<double> values = {1.0, 3.0, std::nan("")};
    MapSliceGrid::Geometry g;
    g.xMinM = offset - 10.0;
    g.yMinM = offset;
    g.cellM = 5.0;
    g.columns = 9; // x = -10 .. 30
    g.rows = 3;    // y = 0, 5, 10 (relative)
    MapSliceGrid::Options options;
    options.maxDistanceM = 6.0;
    const QVector<double> grid = MapSliceGrid::compute(xs, ys, values, g, options);
    QCOMPARE(grid.size(), 27);
    const auto at = [&](double x, double y) { return grid.at(int(y / 5.0) * 9 + int((x + 10.0) / 5.0)); };
    QCOMPARE(at(0, 0), 1.0);
    QCOMPARE(at(10, 0), 3.0);
    QCOMPARE(at(5, 0), 2.0);         // equal weights
    QVERIFY(std::isnan(at(20, 0)));  // nearest station has no value
    QVERIFY(std::isnan(at(-10, 0))); // 10 m from the nearest station
    QVERIFY(std::isnan(at(0, 10)));  // 10 m off the row
    QCOMPARE(at(0, 5), 1.0 * 1.0 / 25 / (1.0 / 25 + 1.0 / 125) + 3.0 * (1.0 / 125) / (1.0 / 25 + 1.0 / 125));
    QVERIFY(std::abs(at(-5, 0) - (1.0 / 25 + 3.0 / 225) / (1.0 / 25 + 1.0 / 225)) < 1e-12);
}

void TestMapSliceGrid::covering()
{
    const QVector<double> xs = {500000.0, 500100.0};
    const QVector<double> ys = {4100000.0, 4100050.0};
    const MapSliceGrid::Geometry g = MapSliceGrid::Geometry::covering(xs, ys, 10.0, 20.0);
    QVERIFY(g.isValid());
    QCOMPARE(g.columns, 15); // 499980 .. 500120
    QCOMPARE(g.rows, 10);    // 4099980 .. 4100070
    QCOMPARE(g.xMinM, 499980.0);
    QCOMPARE(g.yMinM, 4099980.0);
    QVERIFY(g.x(0) <= 500000.0 - 20.0 + 1e-9 && g.x(g.columns - 1) >= 500100.0 + 20.0 - 1e-9);
    QVERIFY(g.y(0) <= 4100000.0 - 20.0 + 1e-9 && g.y(g.rows - 1) >= 4100050.0 + 20.0 - 1e-9);
    QVERIFY(!MapSliceGrid::Geometry::covering(xs, ys, 1e-3, 0.0).isValid()); // too many nodes
    QVERIFY(!MapSliceGrid::Geometry::covering({}, {}, 10.0, 0.0).isValid());
    QVERIFY(MapSliceGrid::compute(xs, ys, {1.0, 2.0}, MapSliceGrid::Geometry(), {}).isEmpty());
}

void TestMapSliceGrid::defaults()
{
    // Two lines 80 m apart, stations every 10 m.
    QVector<double> xs, ys;
    QVector<int> lines;
    for (int line = 0; line < 2; ++line) {
        for (int s = 0; s < 11; ++s) {
            xs << 10.0 * s;
            ys << 80.0 * line;
            lines << line;
        }
    }
    QCOMPARE(MapSliceGrid::stationSpacing(xs, ys), 10.0);
    QCOMPARE(MapSliceGrid::suggestedMaxDistance(xs, ys, lines), 48.0);
    QCOMPARE(MapSliceGrid::suggestedMaxDistance(xs.mid(0, 11), ys.mid(0, 11), lines.mid(0, 11)), 20.0);
}

QTEST_GUILESS_MAIN(TestMapSliceGrid)
#include "tst_mapslicegrid.moc"
