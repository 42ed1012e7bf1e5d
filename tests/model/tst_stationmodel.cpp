// SPDX-License-Identifier: GPL-3.0-or-later
// A station's model as a layered earth and back: the layers the views and
// the store read (tops) and the ones the forward model takes (thicknesses).
#include "StationModel.h"

#include <QtTest>

#include <Eigen/Core>

// Checks that StationModel and LayeredEarth convert both ways between layer tops and layer
// thicknesses.
class TestStationModel : public QObject
{
    Q_OBJECT

private slots:
    void earthRoundTrip_data();
    void earthRoundTrip();
    void fromLogResistivity();
};

void TestStationModel::earthRoundTrip_data()
{
    QTest::addColumn<QVector<double>>("resistivity");
    QTest::addColumn<QVector<double>>("thickness");
    QTest::addColumn<QVector<double>>("tops");
    // A half-space has no thickness, and its only top is 0.
    QTest::newRow("half-space") << QVector<double>{100} << QVector<double>{} << QVector<double>{0};
    // Tops are running sums of the thicknesses: 0, then 5, then 5 + 20 = 25.
    QTest::newRow("three layers") << QVector<double>{100, 10, 1000} << QVector<double>{5, 20}
                                  << QVector<double>{0, 5, 25};
    // A thickness for the half-space has no top to give.
    QTest::newRow("extra thickness") << QVector<double>{50, 5} << QVector<double>{8, 30} << QVector<double>{0, 8};
}

void TestStationModel::earthRoundTrip()
{
    QFETCH(QVector<double>, resistivity);
    QFETCH(QVector<double>, thickness);
    QFETCH(QVector<double>, tops);
    LayeredEarth earth;
    earth.resistivityOhmM.assign(resistivity.cbegin(), resistivity.cend());
    earth.thicknessM.assign(thickness.cbegin(), thickness.cend());

    StationModel m;
    // Filled beforehand, so the test shows that setEarth() replaces the tops.
    m.topsM = {1, 2, 3, 4}; // replaced, not added to
    m.setEarth(earth);
    QCOMPARE(m.topsM, tops);
    QCOMPARE(m.resistivityOhmM, resistivity);
    QVERIFY(m.isValid());

    const LayeredEarth back = m.earth();
    QCOMPARE(QVector<double>(back.resistivityOhmM.cbegin(), back.resistivityOhmM.cend()), resistivity);
    // Returns one thickness fewer than resistivities; in "extra thickness" the 30 is lost, so only
    // the first thickness is compared.
    QCOMPARE(int(back.thicknessM.size()), resistivity.size() - 1);
    for (std::size_t k = 0; k < back.thicknessM.size(); ++k)
        QCOMPARE(back.thicknessM[k], thickness.at(int(k)));
}

void TestStationModel::fromLogResistivity()
{
    // ln(100), ln(1) = 0 and ln(0.5); fromLogResistivity is expected to give 100, 1 and 0.5 back,
    // with QCOMPARE's fuzzy double comparison covering the rounding.
    Eigen::VectorXd lnRho(3);
    lnRho << std::log(100.0), 0.0, std::log(0.5);
    const LayeredEarth earth = LayeredEarth::fromLogResistivity(lnRho, {10.0, 40.0});
    QCOMPARE(int(earth.resistivityOhmM.size()), 3);
    QCOMPARE(earth.resistivityOhmM[0], 100.0);
    QCOMPARE(earth.resistivityOhmM[1], 1.0);
    QCOMPARE(earth.resistivityOhmM[2], 0.5);
    QCOMPARE(earth.thicknessM, (std::vector<double>{10.0, 40.0}));
}

QTEST_GUILESS_MAIN(TestStationModel)
#include "tst_stationmodel.moc"
