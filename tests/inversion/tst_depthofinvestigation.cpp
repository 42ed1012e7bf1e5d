// SPDX-License-Identifier: GPL-3.0-or-later
// Depth of investigation from the error-weighted cumulative sensitivity,
// against values worked out by hand for a small Jacobian.
#include "DepthOfInvestigation.h"
#include "TestSupport.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

namespace {

// Three data, four layers (tops 0, 10, 30, 70 m; the last a half-space).
// With stdError (0.1, 0.5, 0.2) the sensitivities sum_i |J_ij| / stdError_i
// are S = (10, 8, 8, 100): row 0 gives (6, 8, 3, 100), row 1 gives
// (4, 0, 5, 0), row 2 nothing. Per metre of thickness (10, 20, 40; the
// half-space adds nothing): (1, 0.4, 0.2, 0). Cumulative from the bottom:
// (1.6, 0.6, 0.2, 0).
Eigen::MatrixXd jacobian()
{
    Eigen::MatrixXd J(3, 4);
    J << -0.6, 0.8, -0.3, 10.0,
          2.0, 0.0, 2.5, 0.0,
          0.0, 0.0, 0.0, 0.0;
    return J;
}

Eigen::VectorXd errors(double scale)
{
    Eigen::VectorXd e(3);
    e << 0.1, 0.5, 0.2;
    return scale * e;
}

const std::vector<double> kThickness{10, 20, 40};

} // namespace

class TestDepthOfInvestigation : public QObject
{
    Q_OBJECT

private slots:
    void handWorkedDepths_data();
    void handWorkedDepths();
    void sensitivitiesByHand();
    void unusableEntriesAreLeftOut();
    void mismatchedSizesGiveZero();
};

void TestDepthOfInvestigation::handWorkedDepths_data()
{
    QTest::addColumn<double>("errorScale");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("expectedM");
    // 0.8 is crossed in layer 0 (0-10 m), 0.2 of its 1.0 above its bottom.
    QTest::newRow("standard threshold") << 1.0 << DepthOfInvestigation::StandardThreshold << 8.0;
    // 1.2: 0.6 of the way up layer 0.
    QTest::newRow("conservative threshold") << 1.0 << DepthOfInvestigation::ConservativeThreshold << 4.0;
    // 0.4: half way up layer 1 (10-30 m).
    QTest::newRow("in the middle layer") << 1.0 << 0.4 << 20.0;
    // 0.1: half way up layer 2 (30-70 m), the deepest finite one.
    QTest::newRow("in the deepest finite layer") << 1.0 << 0.1 << 50.0;
    // Exactly the sum down from layer 1's top.
    QTest::newRow("threshold at a layer top") << 1.0 << 0.6 << 10.0;
    // The whole model does not reach it.
    QTest::newRow("never reached") << 1.0 << 5.0 << 0.0;
    // Errors twice as large halve every sensitivity (cumulative 0.8, 0.3,
    // 0.1): 0.4 is crossed a fifth of the way up layer 0, at 8 m instead of 20.
    QTest::newRow("noisier data, shallower") << 2.0 << 0.4 << 8.0;
}

void TestDepthOfInvestigation::handWorkedDepths()
{
    QFETCH(double, errorScale);
    QFETCH(double, threshold);
    QFETCH(double, expectedM);
    ORV_COMPARE_NEAR_ABS(DepthOfInvestigation::depthM(jacobian(), errors(errorScale), kThickness, threshold),
                         expectedM, 1e-9);
}

void TestDepthOfInvestigation::sensitivitiesByHand()
{
    const Eigen::VectorXd s = DepthOfInvestigation::layerSensitivity(jacobian(), errors(1.0));
    const Eigen::VectorXd d = DepthOfInvestigation::perMetre(s, kThickness);
    const Eigen::VectorXd c = DepthOfInvestigation::cumulativeFromBottom(d);
    const double expectedS[] = {10.0, 8.0, 8.0, 100.0};
    const double expectedD[] = {1.0, 0.4, 0.2, 0.0};
    const double expectedC[] = {1.6, 0.6, 0.2, 0.0};
    QCOMPARE(s.size(), Eigen::Index(4));
    QCOMPARE(d.size(), Eigen::Index(4));
    for (int j = 0; j < 4; ++j) {
        ORV_COMPARE_NEAR_ABS(s[j], expectedS[j], 1e-12);
        ORV_COMPARE_NEAR_ABS(d[j], expectedD[j], 1e-12);
        ORV_COMPARE_NEAR_ABS(c[j], expectedC[j], 1e-12);
    }
}

// Data with a zero, negative or NaN error and NaN Jacobian entries carry
// no sensitivity; the answer stays the hand-worked one.
void TestDepthOfInvestigation::unusableEntriesAreLeftOut()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Eigen::MatrixXd J(6, 4);
    J.topRows(3) = jacobian();
    J.row(3) << 9, 9, 9, 9;
    J.row(4) << 9, 9, 9, 9;
    J.row(5) << 9, 9, 9, 9;
    J(2, 1) = nan;
    Eigen::VectorXd e(6);
    e << errors(1.0), 0.0, -1.0, nan;
    ORV_COMPARE_NEAR_ABS(DepthOfInvestigation::depthM(J, e, kThickness), 8.0, 1e-9);
    // A NaN thickness leaves its layer out: layer 2 (10-50 m, 0.2 per metre)
    // lies under layer 0 (1.0 per metre), so 0.8 is crossed 0.6 of the way
    // up layer 0, at 4 m.
    ORV_COMPARE_NEAR_ABS(DepthOfInvestigation::depthM(jacobian(), errors(1.0), {10, nan, 40}), 4.0, 1e-9);
}

void TestDepthOfInvestigation::mismatchedSizesGiveZero()
{
    QCOMPARE(DepthOfInvestigation::depthM(jacobian(), errors(1.0), {10, 20}), 0.0);
    QCOMPARE(DepthOfInvestigation::depthM(jacobian(), Eigen::VectorXd::Ones(2), kThickness), 0.0);
    QCOMPARE(DepthOfInvestigation::depthM(Eigen::MatrixXd(), Eigen::VectorXd(), {}), 0.0);
    QCOMPARE(DepthOfInvestigation::layerSensitivity(jacobian(), Eigen::VectorXd::Ones(2)).size(), Eigen::Index(0));
    QCOMPARE(DepthOfInvestigation::perMetre(Eigen::VectorXd::Ones(4), {1, 2}).size(), Eigen::Index(0));
}

QTEST_GUILESS_MAIN(TestDepthOfInvestigation)
#include "tst_depthofinvestigation.moc"
