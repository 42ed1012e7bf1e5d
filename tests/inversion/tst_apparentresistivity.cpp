// SPDX-License-Identifier: GPL-3.0-or-later
// Late-time apparent resistivity of the central loop against the half-space's
// closed form (Ward & Hohmann 1988, eq. 4.98), through the survey generator's
// own implementation of it.
#include "ApparentResistivity.h"
#include "CentralLoopResponse.h"
#include "HalfSpaceResponse.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>

namespace {

LoopSystem loop()
{
    LoopSystem s;
    s.loopSideM = 100;
    s.loopWidthM = 100;
    s.turns = 2;
    s.rxAreaM2 = 40;
    s.currentA = 10;
    return s;
}

// Time at which theta a = x for a half-space of resistivity rho under loop().
double timeFor(double x, double rho)
{
    const double a2 = 100.0 * 100.0 / M_PI;
    return 4e-7 * M_PI / rho * a2 / (4.0 * x * x);
}

double closedFormVoltage(double rho, double t)
{
    const LoopSystem s = loop();
    const HalfSpaceResponse r(rho, std::sqrt(s.loopSideM * s.loopWidthM / M_PI), s.currentA * s.turns);
    return s.rxAreaM2 * r.dBzdt(t);
}

} // namespace

class tst_ApparentResistivity : public QObject
{
    Q_OBJECT

private slots:
    void lateTimeHalfSpace_data();
    void lateTimeHalfSpace();
    void earlyTimeReadsHigh();
    void windowMeans();
    void halfSpaceEstimateUsesLateGates();
    void invalidInput();
};

void tst_ApparentResistivity::lateTimeHalfSpace_data()
{
    QTest::addColumn<double>("rho");
    QTest::addColumn<double>("thetaA");
    QTest::addColumn<double>("tolerance");
    // The next term of the late-time series is O((theta a)^2).
    QTest::newRow("10 ohm-m, theta a 0.05") << 10.0 << 0.05 << 2e-3;
    QTest::newRow("100 ohm-m, theta a 0.05") << 100.0 << 0.05 << 2e-3;
    QTest::newRow("1000 ohm-m, theta a 0.01") << 1000.0 << 0.01 << 1e-4;
    QTest::newRow("1000 ohm-m, theta a 0.2") << 1000.0 << 0.2 << 3e-2;
}

void tst_ApparentResistivity::lateTimeHalfSpace()
{
    QFETCH(double, rho);
    QFETCH(double, thetaA);
    QFETCH(double, tolerance);
    const double t = timeFor(thetaA, rho);
    ORV_COMPARE_NEAR(ApparentResistivity::lateTime(loop(), {t, t}, closedFormVoltage(rho, t)), rho, tolerance);
}

void tst_ApparentResistivity::earlyTimeReadsHigh()
{
    const double t = timeFor(1.5, 100.0);
    QVERIFY(ApparentResistivity::lateTime(loop(), {t, t}, closedFormVoltage(100.0, t)) > 150.0);
}

// Window means of the late decay: the gate's mean of t^(-5/2) stands for it.
void tst_ApparentResistivity::windowMeans()
{
    const double t0 = timeFor(0.04, 100.0);
    const std::vector<Gate> gates = {{t0, 1.5 * t0}, {2 * t0, 4 * t0}};
    const std::vector<double> v = CentralLoopResponse(loop(), gates).voltages(LayeredEarth{{100.0}, {}});
    for (std::size_t i = 0; i < gates.size(); ++i)
        ORV_COMPARE_NEAR(ApparentResistivity::lateTime(loop(), gates[i], v[i]), 100.0, 2e-3);
}

void tst_ApparentResistivity::halfSpaceEstimateUsesLateGates()
{
    // Early gates of a 50 ohm-m half-space read high; the later half reads 50.
    std::vector<Gate> gates;
    std::vector<double> v;
    for (double x : {3.0, 2.0, 1.0, 0.03, 0.02, 0.01}) {
        const double t = timeFor(x, 50.0);
        gates.push_back({t, t});
        v.push_back(closedFormVoltage(50.0, t));
    }
    v[1] = NAN; // skipped: the later half is then the last three usable gates
    ORV_COMPARE_NEAR(ApparentResistivity::halfSpaceEstimate(loop(), gates, v), 50.0, 1e-3);
}

void tst_ApparentResistivity::invalidInput()
{
    LoopSystem noLoop = loop();
    noLoop.loopSideM = 0;
    QVERIFY(std::isnan(ApparentResistivity::lateTime(noLoop, {1e-3, 1e-3}, 1e-6)));
    QVERIFY(std::isnan(ApparentResistivity::lateTime(loop(), {1e-3, 1e-3}, 0.0)));
    QVERIFY(std::isnan(ApparentResistivity::lateTime(loop(), {0.0, 1e-3}, 1e-6)));
    QVERIFY(std::isnan(ApparentResistivity::lateTime(loop(), {2e-3, 1e-3}, 1e-6)));
    QVERIFY(std::isnan(ApparentResistivity::halfSpaceEstimate(loop(), {{1e-3, 1e-3}}, {-1.0})));
}

QTEST_GUILESS_MAIN(tst_ApparentResistivity)
#include "tst_apparentresistivity.moc"
