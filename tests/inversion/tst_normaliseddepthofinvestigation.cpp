// SPDX-License-Identifier: GPL-3.0-or-later
// The thickness-normalised DOI against sums worked by hand.
#include "NormalisedDepthOfInvestigation.h"

#include <QtTest>

#include <cmath>

namespace {

// Three data, three layers (10 m, 20 m, half-space). Error-weighted
// sensitivities with unit errors: S = (6, 12, 3); per metre 0.6 and 0.6
// for the finite layers, the half-space adds nothing.
Eigen::MatrixXd jacobian()
{
    Eigen::MatrixXd J(3, 3);
    J << 1, -4, 1,
         2, 4, -1,
         -3, 4, 1;
    return J;
}

const std::vector<double> kThickness = {10.0, 20.0};

} // namespace

class TestNormalisedDepthOfInvestigation : public QObject
{
    Q_OBJECT

private slots:
    void handWorked_data();
    void handWorked();
    void mismatchedSizesGiveZero();
};

void TestNormalisedDepthOfInvestigation::handWorked_data()
{
    QTest::addColumn<double>("errorScale");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("depth");
    // Bottom layer: 0 at 30 m to 0.6 at 10 m; 0.3 is reached half-way (20 m).
    QTest::newRow("inside the deeper layer") << 1.0 << 0.3 << 20.0;
    // 0.8: 0.2 into the top layer (density 0.6): 10 - 10 * 0.2 / 0.6.
    QTest::newRow("standard threshold") << 1.0 << 0.8 << 10.0 - 10.0 / 3.0;
    QTest::newRow("exactly the whole model") << 1.0 << 1.2 << 0.0;
    QTest::newRow("beyond reach") << 1.0 << 1.3 << 0.0;
    // Errors twice as large halve the sensitivities: 0.3 per metre each.
    QTest::newRow("noisier data, shallower") << 2.0 << 0.3 << 10.0;
}

void TestNormalisedDepthOfInvestigation::handWorked()
{
    QFETCH(double, errorScale);
    QFETCH(double, threshold);
    QFETCH(double, depth);
    const Eigen::VectorXd e = Eigen::VectorXd::Constant(3, errorScale);
    QVERIFY(std::fabs(NormalisedDepthOfInvestigation::depthM(jacobian(), e, kThickness, threshold) - depth) < 1e-9);
}

void TestNormalisedDepthOfInvestigation::mismatchedSizesGiveZero()
{
    QCOMPARE(NormalisedDepthOfInvestigation::depthM(jacobian(), Eigen::VectorXd::Ones(3), {10.0}), 0.0);
    QCOMPARE(NormalisedDepthOfInvestigation::depthM(jacobian(), Eigen::VectorXd::Ones(2), kThickness), 0.0);
    QCOMPARE(NormalisedDepthOfInvestigation::depthM(Eigen::MatrixXd(), Eigen::VectorXd(), {}), 0.0);
}

QTEST_GUILESS_MAIN(TestNormalisedDepthOfInvestigation)
#include "tst_normaliseddepthofinvestigation.moc"
