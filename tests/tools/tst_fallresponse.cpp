// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's response to a linear fall of the current: the step-off
// response averaged over [t - end, t - start] (superposition of the steps
// the fall is made of), then over each receiver window. References: the
// closed-form integrals of the late-time power law t^-5/2, and the
// half-space's closed form integrated by adaptive quadrature.
#include "FallResponse.h"
#include "HalfSpaceResponse.h"

#include <QtTest>

#include <gsl/gsl_integration.h>

#include <cmath>

namespace
{

QVector<double> powerLaw(const QVector<double> &t)
{
    QVector<double> v(t.size());
    for (int i = 0; i < t.size(); ++i)
        v[i] = std::pow(t[i], -2.5);
    return v;
}

// Mean over [a, b] of the power law's response to a fall from s to e.
double powerLawMean(double s, double e, double a, double b)
{
    const double tau = e - s;
    const auto g = [](double x) { return std::pow(x, -1.5); };        // (2/3) int x^-5/2 = -(2/3) x^-3/2
    const auto h = [](double x) { return -2.0 * std::pow(x, -0.5); }; // int x^-3/2
    if (tau == 0.0) {
        if (b == a)
            return std::pow(a - s, -2.5);
        return (2.0 / 3.0) * (g(a - s) - g(b - s)) / (b - a);
    }
    if (b == a)
        return (2.0 / 3.0) * (g(a - e) - g(a - s)) / tau;
    return (2.0 / 3.0) * ((h(b - e) - h(a - e)) - (h(b - s) - h(a - s))) / (tau * (b - a));
}

} // namespace

class tst_FallResponse : public QObject
{
    Q_OBJECT

private slots:
    void powerLaw_data();
    void powerLaw();
    void halfSpaceRampIsTheMeanOfTheStepOff();
    void windowBeforeTheFallEndsIsRefused();
};

void tst_FallResponse::powerLaw_data()
{
    QTest::addColumn<double>("startS");
    QTest::addColumn<double>("endS");
    QTest::addColumn<double>("aS");
    QTest::addColumn<double>("bS");
    QTest::newRow("step at 0, instant") << 0.0 << 0.0 << 10e-6 << 10e-6;
    QTest::newRow("step 17 us before, 1.6 us window") << -17e-6 << -17e-6 << 0.8e-6 << 2.4e-6;
    QTest::newRow("43 us ramp ending at 0, instant") << -43e-6 << 0.0 << 5e-6 << 5e-6;
    QTest::newRow("91 us ramp ending 17 us before, 1.6 us window") << -108e-6 << -17e-6 << 0.8e-6 << 2.4e-6;
    QTest::newRow("30 us ramp, late wide window") << -70e-6 << -40e-6 << 5e-3 << 7e-3;
}

void tst_FallResponse::powerLaw()
{
    QFETCH(double, startS);
    QFETCH(double, endS);
    QFETCH(double, aS);
    QFETCH(double, bS);
    const QVector<double> v = FallResponse::windowMeans(&::powerLaw, startS, endS, {{aS, bS}});
    QCOMPARE(v.size(), 1);
    const double expected = powerLawMean(startS, endS, aS, bS);
    QVERIFY2(std::fabs(v[0] / expected - 1.0) < 1e-8,
             qPrintable(QStringLiteral("%1 against %2").arg(v[0], 0, 'g', 12).arg(expected, 0, 'g', 12)));
}

void tst_FallResponse::halfSpaceRampIsTheMeanOfTheStepOff()
{
    // 100 ohm-m under a loop of radius 56 m: the ramp response at t is the
    // step-off averaged over [t, t + tau], by GSL's adaptive quadrature.
    const HalfSpaceResponse halfSpace(100.0, 56.4, 10.0);
    const auto stepOff = [&halfSpace](const QVector<double> &t) {
        QVector<double> v(t.size());
        for (int i = 0; i < t.size(); ++i)
            v[i] = halfSpace.dBzdt(t[i]);
        return v;
    };
    const double tau = 60e-6;
    gsl_integration_workspace *w = gsl_integration_workspace_alloc(200);
    gsl_function f;
    f.function = [](double u, void *p) { return static_cast<const HalfSpaceResponse *>(p)->dBzdt(u); };
    f.params = const_cast<HalfSpaceResponse *>(&halfSpace);
    for (double t : {2e-6, 30e-6, 400e-6, 8e-3}) {
        double integral = 0.0, error = 0.0;
        QCOMPARE(
            gsl_integration_qag(&f, t, t + tau, 0.0, 1e-11, 200, GSL_INTEG_GAUSS61, w, &integral, &error), 0);
        const QVector<double> v = FallResponse::windowMeans(stepOff, -tau, 0.0, {{t, t}});
        QVERIFY2(std::fabs(v[0] / (integral / tau) - 1.0) < 1e-7, qPrintable(QString::number(t)));
        // A ramp is not a step: early on the difference is large.
        if (t < 1e-4)
            QVERIFY(std::fabs(v[0] / halfSpace.dBzdt(t) - 1.0) > 0.1);
    }
    gsl_integration_workspace_free(w);
}

void tst_FallResponse::windowBeforeTheFallEndsIsRefused()
{
    const QVector<double> v =
        FallResponse::windowMeans(&::powerLaw, -50e-6, -10e-6, {{-20e-6, -12e-6}, {1e-6, 2e-6}});
    QVERIFY(std::isnan(v[0]));
    QVERIFY(std::isfinite(v[1]) && v[1] > 0.0);
}

QTEST_GUILESS_MAIN(tst_FallResponse)
#include "tst_fallresponse.moc"
