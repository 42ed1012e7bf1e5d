// SPDX-License-Identifier: GPL-3.0-or-later
// Layer grids of the smooth model and the diffusion depth that sets their
// default maximum depth.
#include "LayerGrid.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>

class tst_LayerGrid : public QObject
{
    Q_OBJECT

private slots:
    void geometricGrowth_data();
    void geometricGrowth();
    void equalWhenNoRoomToGrow();
    void diffusionDepth_data();
    void diffusionDepth();
    void invalidInput();
};

void tst_LayerGrid::geometricGrowth_data()
{
    // Each row gives the layer count, the maximum depth and the first layer's thickness.
    QTest::addColumn<int>("layers");
    QTest::addColumn<double>("maxDepth");
    QTest::addColumn<double>("first");
    QTest::newRow("30 layers to 400 m from 3 m") << 30 << 400.0 << 3.0;
    QTest::newRow("25 layers to 1262 m from 2 m") << 25 << 1262.0 << 2.0;
    QTest::newRow("5 layers to 100 m from 10 m") << 5 << 100.0 << 10.0;
}

void tst_LayerGrid::geometricGrowth()
{
    QFETCH(int, layers);
    QFETCH(double, maxDepth);
    QFETCH(double, first);
    // One thickness is returned for each layer but the last, and it must grow geometrically from
    // the first.
    const std::vector<double> h = LayerGrid::thicknesses(layers, maxDepth, first);
    QCOMPARE(int(h.size()), layers - 1);
    ORV_COMPARE_NEAR(h.front(), first, 1e-9);
    // The ratio is taken from the first two layers, and every later pair must repeat it.
    const double r = h[1] / h[0];
    QVERIFY(r > 1.0);
    for (std::size_t i = 1; i < h.size(); ++i)
        ORV_COMPARE_NEAR(h[i] / h[i - 1], r, 1e-9);
    // Closed form of the geometric series: h1 (r^n - 1) / (r - 1).
    ORV_COMPARE_NEAR(first * (std::pow(r, layers - 1) - 1.0) / (r - 1.0), maxDepth, 1e-9);
    // Tops start at 0 with one per layer, and the last top falls at the maximum depth.
    const std::vector<double> tops = LayerGrid::tops(h);
    QCOMPARE(int(tops.size()), layers);
    QCOMPARE(tops.front(), 0.0);
    ORV_COMPARE_NEAR(tops.back(), maxDepth, 1e-12);
}

void tst_LayerGrid::equalWhenNoRoomToGrow()
{
    // Ten equal 2 m layers already fill 20 m while being thinner than the requested 3 m. No ratio
    // above 1 fits, so the layers come out equal at 20 / 10 = 2 m.
    const std::vector<double> h = LayerGrid::thicknesses(11, 20.0, 3.0);
    QCOMPARE(int(h.size()), 10);
    for (double v : h)
        ORV_COMPARE_NEAR(v, 2.0, 1e-12);
    // With two layers, the single thickness spans the whole depth when the first thickness is left
    // at its default.
    QCOMPARE(LayerGrid::thicknesses(2, 50.0), std::vector<double>{50.0});
}

void tst_LayerGrid::diffusionDepth_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("rho");
    QTest::newRow("1 ms, 100 ohm-m") << 1e-3 << 100.0;
    QTest::newRow("10 ms, 30 ohm-m") << 10e-3 << 30.0;
    QTest::newRow("80 us, 1000 ohm-m") << 80e-6 << 1000.0;
}

// Spies (1989): d = sqrt(2 t / (sigma mu0)) ~ 1261.6 sqrt(rho t) (m, s, ohm-m).
void tst_LayerGrid::diffusionDepth()
{
    QFETCH(double, time);
    QFETCH(double, rho);
    // For example, 1 ms over 100 ohm-m gives 1261.57 * sqrt(0.1) ≈ 399 m.
    ORV_COMPARE_NEAR(LayerGrid::diffusionDepthM(time, rho), 1261.57 * std::sqrt(rho * time), 1e-5);
}

void tst_LayerGrid::invalidInput()
{
    // Fewer than two layers, a zero or NaN depth, or a negative first thickness each give no grid.
    // A zero time or a negative resistivity gives a NaN depth.
    QVERIFY(LayerGrid::thicknesses(1, 100.0).empty());
    QVERIFY(LayerGrid::thicknesses(10, 0.0).empty());
    QVERIFY(LayerGrid::thicknesses(10, NAN).empty());
    QVERIFY(LayerGrid::thicknesses(10, 100.0, -1.0).empty());
    QVERIFY(std::isnan(LayerGrid::diffusionDepthM(0.0, 100.0)));
    QVERIFY(std::isnan(LayerGrid::diffusionDepthM(1e-3, -5.0)));
}

QTEST_GUILESS_MAIN(tst_LayerGrid)
#include "tst_layergrid.moc"
