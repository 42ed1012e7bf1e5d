// SPDX-License-Identifier: GPL-3.0-or-later
// Depth of investigation from the error-weighted cumulative sensitivity,
// against values worked out by hand for a small Jacobian.
#include "DepthOfInvestigation.h"
#include "TestSupport.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

namespace {

// Three data, four layers (tops 0, 10, 30, 60 m; the last a half-space).
// With stdError (0.1, 0.5, 0.2) the sensitivities sum_i |J_ij| / stdError_i
// are S = (3, 0.6, 0.5, 0.2): row 0 gives (2, 0.6, 0.3, 0.2), row 1 gives
// (1, 0, 0.2, 0), row 2 nothing. Cumulative from the bottom: 0.2, 0.7, 1.3, 4.3.
Eigen::MatrixXd jacobian()
{
    Eigen::MatrixXd J(3, 4);
    J << -0.2, 0.06, -0.03, 0.02,
          0.5, 0.0, 0.1, 0.0,
          0.0, 0.0, 0.0, 0.0;
    return J;
}

Eigen::VectorXd errors(double scale)
{
    Eigen::VectorXd e(3);
    e << 0.1, 0.5, 0.2;
    return scale * e;
}

const std::vector<double> kThickness{10, 20, 30};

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
    // 0.8 is crossed in layer 1 (10-30 m): 0.1 of its 0.6 above its bottom,
    // a sixth of the way up from 30 m.
    QTest::newRow("standard threshold") << 1.0 << DepthOfInvestigation::StandardThreshold << 30.0 - 20.0 / 6.0;
    // 1.2: five sixths of the way up.
    QTest::newRow("conservative threshold") << 1.0 << DepthOfInvestigation::ConservativeThreshold << 30.0 - 20.0 * 5.0 / 6.0;
    // Exactly the sum down from layer 2's top.
    QTest::newRow("threshold at a layer top") << 1.0 << 0.7 << 30.0;
    // The half-space alone reaches it: its top.
    QTest::newRow("half-space alone") << 1.0 << 0.15 << 60.0;
    // The whole model does not reach it.
    QTest::newRow("never reached") << 1.0 << 10.0 << 0.0;
    // Errors twice as large halve every sensitivity (cumulative 0.1, 0.35,
    // 0.65, 2.15): 0.8 is crossed a tenth of the way up layer 0, at 9 m.
    QTest::newRow("noisier data, shallower") << 2.0 << DepthOfInvestigation::StandardThreshold << 9.0;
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
    const Eigen::VectorXd c = DepthOfInvestigation::cumulativeFromBottom(s);
    const double expectedS[] = {3.0, 0.6, 0.5, 0.2};
    const double expectedC[] = {4.3, 1.3, 0.7, 0.2};
    QCOMPARE(s.size(), Eigen::Index(4));
    for (int j = 0; j < 4; ++j) {
        ORV_COMPARE_NEAR_ABS(s[j], expectedS[j], 1e-12);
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
    J(2, 3) = nan;
    Eigen::VectorXd e(6);
    e << errors(1.0), 0.0, -1.0, nan;
    ORV_COMPARE_NEAR_ABS(DepthOfInvestigation::depthM(J, e, kThickness), 30.0 - 20.0 / 6.0, 1e-9);
    // A NaN or negative thickness counts as zero: layers 1 and 2 collapse
    // onto depth 10 m.
    ORV_COMPARE_NEAR_ABS(DepthOfInvestigation::depthM(jacobian(), errors(1.0), {10, nan, -5}), 10.0, 1e-9);
}

void TestDepthOfInvestigation::mismatchedSizesGiveZero()
{
    QCOMPARE(DepthOfInvestigation::depthM(jacobian(), errors(1.0), {10, 20}), 0.0);
    QCOMPARE(DepthOfInvestigation::depthM(jacobian(), Eigen::VectorXd::Ones(2), kThickness), 0.0);
    QCOMPARE(DepthOfInvestigation::depthM(Eigen::MatrixXd(), Eigen::VectorXd(), {}), 0.0);
    QCOMPARE(DepthOfInvestigation::layerSensitivity(jacobian(), Eigen::VectorXd::Ones(2)).size(), Eigen::Index(0));
}

QTEST_GUILESS_MAIN(TestDepthOfInvestigation)
#include "tst_depthofinvestigation.moc"
