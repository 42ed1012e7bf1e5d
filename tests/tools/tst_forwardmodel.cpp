// SPDX-License-Identifier: GPL-3.0-or-later
// The central-loop step-off responses: the closed-form half-space against its
// asymptotes, and the layered-earth solution against the closed form.
#include "EarthModel.h"
#include "HalfSpaceResponse.h"
#include "LayeredEarthResponse.h"
#include "PhysicalConstants.h"

#include <QtTest>

#include <gsl/gsl_errno.h>

#include <cmath>

// Tests the central-loop step-off dBz/dt. HalfSpaceResponse is checked against its early- and
// late-time limits, its continuity where it switches formula at theta a = 1, and a monotonic
// decay. LayeredEarthResponse must reproduce the half-space when every layer has the same
// resistivity, must show a buried conductor, must give the same values in batch and one time at a
// time, and must return NaN for invalid models or t = 0. initTestCase turns GSL's error handler
// off before any test runs, so a GSL error returns a status code instead of aborting the run.
class tst_ForwardModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gsl_set_error_handler_off(); }

    void halfSpaceAsymptotes_data();
    void halfSpaceAsymptotes();
    void halfSpaceDecaysMonotonically();
    void layeredMatchesHalfSpace_data();
    void layeredMatchesHalfSpace();
    void conductiveLayerShowsInDecay();
    void batchMatchesDirectEvaluation();
    void invalidModels();
};

void tst_ForwardModel::halfSpaceAsymptotes_data()
{
    QTest::addColumn<double>("resistivity");
    QTest::newRow("1 ohm-m") << 1.0;
    QTest::newRow("100 ohm-m") << 100.0;
    QTest::newRow("3000 ohm-m") << 3000.0;
}

void tst_ForwardModel::halfSpaceAsymptotes()
{
    QFETCH(double, resistivity);
    const double a = 56.4;
    const HalfSpaceResponse r(resistivity, a, 10.0);
    // theta a = sqrt(mu0 sigma / 4t) a: early times have theta a >> 1, late << 1.
    const double mu0 = Physics::Mu0;
    // Inverts theta a = sqrt(mu0 / (4 rho t)) a to give t = mu0 a^2 / (4 rho thetaA^2); for 100
    // ohm-m, a = 56.4 and thetaA = 1 this is about 1.26e-6 * 3181 / 400, which is roughly 10 us.
    auto timeFor = [&](double thetaA) { return mu0 / resistivity * a * a / (4.0 * thetaA * thetaA); };

    const double early = r.dBzdt(timeFor(8.0));
    QVERIFY(std::fabs(early / r.earlyTimeLimit() - 1.0) < 1e-3);
    for (double thetaA : {0.01, 0.003}) {
        const double t = timeFor(thetaA);
        // The allowed error shrinks with thetaA^2: 5e-4 at thetaA = 0.01 and 4.5e-5 at 0.003.
        QVERIFY2(std::fabs(r.dBzdt(t) / r.lateTimeLimit(t) - 1.0) < 5.0 * thetaA * thetaA,
                 qPrintable(QStringLiteral("theta a %1").arg(thetaA)));
    }
    // Across the switch from the series to erf/exp (theta a = 1) the response is continuous.
    const double below = r.dBzdt(timeFor(1.0 - 1e-9));
    // Steps of 1e-9 in thetaA on each side of the switch isolate the formula change from the decay
    // itself.
    const double above = r.dBzdt(timeFor(1.0 + 1e-9));
    QVERIFY(std::fabs(below / above - 1.0) < 1e-7);
    // The late-time log-log slope is -5/2.
    const double t1 = timeFor(0.01);
    // Quadrupling the time halves thetaA to 0.005, so both points stay deep in the late-time
    // regime and the slope's denominator is log 4.
    const double t2 = 4.0 * t1;
    const double slope = std::log(r.dBzdt(t2) / r.dBzdt(t1)) / std::log(t2 / t1);
    QVERIFY(std::fabs(slope + 2.5) < 1e-3);
}

void tst_ForwardModel::halfSpaceDecaysMonotonically()
{
    const HalfSpaceResponse r(50.0, 50.0, 5.0);
    double previous = r.earlyTimeLimit();
    // Ratio steps of 1.2 from 0.1 us to below 1 s give about 89 times.
    for (double t = 1e-7; t < 1.0; t *= 1.2) {
        const double v = r.dBzdt(t);
        // The first value is compared with earlyTimeLimit, so the response must never exceed it;
        // the 1e-12 slack only absorbs rounding where neighbouring values are nearly equal.
        QVERIFY2(v > 0.0 && v <= previous * (1.0 + 1e-12), qPrintable(QString::number(t)));
        previous = v;
    }
}

void tst_ForwardModel::layeredMatchesHalfSpace_data()
{
    QTest::addColumn<double>("resistivity");
    QTest::addColumn<double>("time");
    for (double rho : {1.0, 100.0, 1000.0}) {
        for (double t : {1e-6, 1e-4, 1e-3, 1e-2}) {
            if (rho >= 1000.0 && t >= 1e-2)
                continue; // beyond a 1000 ohm-m decay's measurable range
            QTest::newRow(qPrintable(QStringLiteral("%1 ohm-m, %2 s").arg(rho).arg(t))) << rho << t;
        }
    }
}

void tst_ForwardModel::layeredMatchesHalfSpace()
{
    QFETCH(double, resistivity);
    QFETCH(double, time);
    const double a = 56.4;
    const double exact = HalfSpaceResponse(resistivity, a, 10.0).dBzdt(time);
    // The same half-space, written as one layer and as three equal layers.
    EarthModel three;
    three.resistivities = {resistivity, resistivity, resistivity};
    // Two thicknesses for three resistivities: the last layer is the unbounded basement, with
    // interfaces at 20 m and 50 m that have no contrast.
    three.thicknesses = {20.0, 30.0};
    for (const EarthModel &model : {EarthModel::halfSpace(resistivity), three}) {
        const LayeredEarthResponse layered(model, a, 10.0);
        const double v = layered.dBzdt(time);
        // Both forms must agree with the closed form to 0.1 %.
        QVERIFY2(std::fabs(v / exact - 1.0) < 1e-3,
                 qPrintable(QStringLiteral("%1 vs %2").arg(v).arg(exact)));
    }
}

void tst_ForwardModel::conductiveLayerShowsInDecay()
{
    const double a = 56.4;
    EarthModel model;
    model.resistivities = {100.0, 5.0, 100.0};
    // A 5 ohm-m slab lies from 40 m to 60 m depth, between 100 ohm-m cover and basement.
    model.thicknesses = {40.0, 20.0};
    const LayeredEarthResponse layered(model, a, 10.0);
    const HalfSpaceResponse host(100.0, a, 10.0);
    // Early on the loop only sees the resistive cover.
    QVERIFY(std::fabs(layered.dBzdt(2e-6) / host.dBzdt(2e-6) - 1.0) < 0.02);
    // Once the currents reach the conductor it holds the field up...
    QVERIFY(layered.dBzdt(3e-4) > 2.0 * host.dBzdt(3e-4));
    // ...and a thin conductor decays faster than the half-space's t^-2.5 after that.
    const double slope = std::log(layered.dBzdt(8e-3) / layered.dBzdt(2e-3)) / std::log(4.0);
    // A slope of -2.8 is clearly steeper than the half-space's -2.5.
    QVERIFY2(slope < -2.8, qPrintable(QString::number(slope)));
}

void tst_ForwardModel::batchMatchesDirectEvaluation()
{
    EarthModel model;
    model.resistivities = {200.0, 20.0};
    model.thicknesses = {60.0};
    const LayeredEarthResponse layered(model, 50.0, 8.0);
    const QVector<double> times = {3e-6, 1.7e-5, 8.1e-5, 2.3e-4, 9.9e-4, 4.4e-3, 1.5e-2};
    const QVector<double> batch = layered.dBzdt(times);
    QCOMPARE(batch.size(), times.size());
    for (int i = 0; i < times.size(); ++i) {
        const double direct = layered.dBzdt(times[i]);
        // The batch result may differ from the single-time evaluation by up to 0.2 %.
        QVERIFY2(std::fabs(batch[i] / direct - 1.0) < 2e-3, qPrintable(QString::number(times[i])));
    }
}

void tst_ForwardModel::invalidModels()
{
    EarthModel missingThickness;
    missingThickness.resistivities = {10.0, 20.0};
    // Two resistivities need exactly one thickness.
    QVERIFY(!missingThickness.isValid());
    EarthModel negative = EarthModel::halfSpace(-5.0);
    QVERIFY(!negative.isValid());
    QVERIFY(!EarthModel().isValid());

    const LayeredEarthResponse bad(missingThickness, 50.0, 1.0);
    QVERIFY(!bad.isValid());
    // An invalid model yields NaN for a single time and for every entry of a batch.
    QVERIFY(std::isnan(bad.dBzdt(1e-3)));
    const QVector<double> batch = bad.dBzdt(QVector<double>{1e-4, 1e-3});
    QVERIFY(std::isnan(batch[0]) && std::isnan(batch[1]));
    const LayeredEarthResponse good(EarthModel::halfSpace(100.0), 50.0, 1.0);
    // Even a valid model yields NaN at t = 0.
    QVERIFY(std::isnan(good.dBzdt(0.0)));
    QVERIFY(!HalfSpaceResponse(0.0, 50.0, 1.0).isValid());
}

QTEST_GUILESS_MAIN(tst_ForwardModel)
#include "tst_forwardmodel.moc"
