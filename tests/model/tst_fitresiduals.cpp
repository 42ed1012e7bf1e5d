// SPDX-License-Identifier: GPL-3.0-or-later
// Normalised residuals of a fit against values worked out by hand, and the
// gates that cannot give one.
#include "FitResiduals.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

class TestFitResiduals : public QObject
{
    Q_OBJECT

private slots:
    void residuals_data();
    void residuals();
    void uniformMisfitClosedForm();
    void mismatchedArraysGiveNothing();
    void modelWithoutLayersGivesNothing();
};

void TestFitResiduals::residuals_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<double>>("observed");
    QTest::addColumn<QVector<double>>("predicted");
    QTest::addColumn<QVector<double>>("stdError");
    QTest::addColumn<QVector<double>>("expectedTimes");
    QTest::addColumn<QVector<double>>("expected");
    QTest::addColumn<int>("skipped");

    // (2.0e-3 - 1.8e-3) / 1e-4 = 2; (1.0e-3 - 1.1e-3) / 5e-5 = -2;
    // (4e-4 - 4e-4) / 2e-5 = 0; (1.0e-4 - 0.85e-4) / 1e-5 = 1.5.
    QTest::newRow("by hand") << QVector<double>{100, 200, 400, 800} << QVector<double>{2.0e-3, 1.0e-3, 4e-4, 1.0e-4}
                             << QVector<double>{1.8e-3, 1.1e-3, 4e-4, 0.85e-4}
                             << QVector<double>{1e-4, 5e-5, 2e-5, 1e-5} << QVector<double>{100, 200, 400, 800}
                             << QVector<double>{2.0, -2.0, 0.0, 1.5} << 0;
    // Negative channel values (a late gate below the noise) are data too:
    // (-1e-6 - 2e-6) / 1e-6 = -3.
    QTest::newRow("negative value") << QVector<double>{1000} << QVector<double>{-1e-6} << QVector<double>{2e-6}
                                    << QVector<double>{1e-6} << QVector<double>{1000} << QVector<double>{-3.0} << 0;
    // Gates that cannot give a residual are left out, not set to 0.
    QTest::newRow("unusable gates") << QVector<double>{100, 200, 300, 400, 0, 600, 700}
                                    << QVector<double>{3e-3, kNaN, 1e-3, 1e-3, 1e-3, 5e-4, 4e-4}
                                    << QVector<double>{2e-3, 1e-3, 1e-3, kInf, 1e-3, 4e-4, 4e-4}
                                    << QVector<double>{5e-4, 1e-4, 0.0, 1e-4, 1e-4, -1e-4, 1e-5}
                                    << QVector<double>{100, 700} << QVector<double>{2.0, 0.0} << 5;
    QTest::newRow("no gates") << QVector<double>() << QVector<double>() << QVector<double>() << QVector<double>()
                              << QVector<double>() << QVector<double>() << 0;
}

void TestFitResiduals::residuals()
{
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, observed);
    QFETCH(QVector<double>, predicted);
    QFETCH(QVector<double>, stdError);
    QFETCH(QVector<double>, expectedTimes);
    QFETCH(QVector<double>, expected);
    QFETCH(int, skipped);

    const FitResiduals r = FitResiduals::compute(times, observed, predicted, stdError);
    QVERIFY(!r.mismatched);
    QCOMPARE(r.timesUs, expectedTimes);
    ORV_COMPARE_NEAR(r.residuals, expected, 1e-12);
    QCOMPARE(r.skippedGates, skipped);
}

// A prediction low by a fraction e at every gate, with errors a fraction p
// of the data: r = e / p at every gate, whatever the decay.
void TestFitResiduals::uniformMisfitClosedForm()
{
    const double e = 0.06, p = 0.03;
    StationModel m;
    m.topsM = {0.0, 40.0};
    m.resistivityOhmM = {100.0, 30.0};
    for (int i = 0; i < 20; ++i) {
        const double t = 100.0 * std::pow(10.0, i / 8.0);
        const double d = 3e-2 * std::pow(t, -2.5);
        m.timesUs.append(t);
        m.observed.append(d);
        m.predicted.append(d * (1.0 - e));
        m.stdError.append(p * d);
    }
    const FitResiduals r = FitResiduals::ofModel(m);
    QCOMPARE(r.count(), 20);
    QCOMPARE(r.timesUs, m.timesUs);
    for (double v : r.residuals)
        ORV_COMPARE_NEAR(v, e / p, 1e-9);
}

void TestFitResiduals::mismatchedArraysGiveNothing()
{
    const FitResiduals r =
        FitResiduals::compute({100, 200, 400}, {1e-3, 5e-4, 2e-4}, {1e-3, 5e-4}, {1e-5, 1e-5, 1e-5});
    QVERIFY(r.mismatched);
    QVERIFY(r.isEmpty());
    QVERIFY(r.timesUs.isEmpty());
}

void TestFitResiduals::modelWithoutLayersGivesNothing()
{
    StationModel m; // no layers: no model, though it carries gates
    m.timesUs = {100};
    m.observed = {1e-3};
    m.predicted = {2e-3};
    m.stdError = {1e-4};
    QVERIFY(FitResiduals::ofModel(m).isEmpty());
}

QTEST_GUILESS_MAIN(TestFitResiduals)
#include "tst_fitresiduals.moc"
