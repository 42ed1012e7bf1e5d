// SPDX-License-Identifier: GPL-3.0-or-later
// The independent TEM reference, each stage against a closed form or a
// second method: the Laplace inversion on transform pairs, the Hankel panels
// on a known transform, the wire on Biot-Savart, the whole step-off on the
// half-space at the centre of a circle (Ward & Hohmann 1988, eq. 4.98), the
// fall as the step-off's average and the repetition as a direct sum of
// closed-form half-cycles.
#include "EarthModel.h"
#include "HalfSpaceResponse.h"
#include "InstrumentResponse.h"
#include "LoopWire.h"
#include "PhysicalConstants.h"
#include "StepOffDecay.h"
#include "TalbotInversion.h"
#include "TestSupport.h"
#include "WavenumberQuadrature.h"

#include <QtTest>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <cmath>
#include <complex>
#include <functional>

namespace {

using Complex = std::complex<double>;

double invert(const std::function<Complex(Complex)> &f, double t)
{
    const TalbotInversion talbot;
    const std::vector<Complex> s = talbot.nodes(t), w = talbot.weights(t);
    double sum = 0.0;
    for (std::size_t k = 0; k < s.size(); ++k)
        sum += std::real(w[k] * f(s[k]));
    return sum;
}

// Free-space field at (x, y) of a straight current from (x0, y0) to (x1, y1)
// per ampere: (cos a1 - cos a2) / (4 pi d), signed by the side of the line.
double segmentField(double x0, double y0, double x1, double y1, double x, double y)
{
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double ex = (x1 - x0) / length, ey = (y1 - y0) / length;
    const double along0 = (x - x0) * ex + (y - y0) * ey;
    const double along1 = (x - x1) * ex + (y - y1) * ey;
    const double d = ex * (y - y0) - ey * (x - x0); // > 0 on the left of the current
    const double c1 = along0 / std::hypot(along0, d), c2 = along1 / std::hypot(along1, d);
    return (c1 - c2) / (4.0 * M_PI * d);
}

// The circle's half-space step-off dBz/dt per ampere, averaged over [u0, u1] by adaptive quadrature.
double averagedClosedForm(const HalfSpaceResponse &r, double u0, double u1)
{
    gsl_integration_workspace *w = gsl_integration_workspace_alloc(200);
    gsl_function f;
    f.function = [](double u, void *p) { return static_cast<const HalfSpaceResponse *>(p)->dBzdt(u); };
    f.params = const_cast<HalfSpaceResponse *>(&r);
    double result = 0.0, error = 0.0;
    gsl_integration_qag(&f, u0, u1, 0.0, 1e-11, 200, GSL_INTEG_GAUSS31, w, &result, &error);
    gsl_integration_workspace_free(w);
    return result / (u1 - u0);
}

} // namespace

class tst_TemReference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gsl_set_error_handler_off(); }

    void talbotTransformPairs_data();
    void talbotTransformPairs();
    void hankelPanelsOnKnownTransform_data();
    void hankelPanelsOnKnownTransform();
    void wireFieldIsBiotSavart_data();
    void wireFieldIsBiotSavart();
    void halfSpaceStepOffAtCircleCentre_data();
    void halfSpaceStepOffAtCircleCentre();
    void fallIsTheStepOffAveraged_data();
    void fallIsTheStepOffAveraged();
    void repetitionIsTheSumOfHalfCycles();
    void unusableInputGivesNoValues();
};

void tst_TemReference::talbotTransformPairs_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<double>("t");
    for (double t : {1e-3, 1.0, 30.0}) {
        QTest::addRow("1/(s+1), t = %g", t) << 0 << t;
        QTest::addRow("1/sqrt(s), t = %g", t) << 1 << t;
        // s/(s+1) = 1 - 1/(s+1): the delta at t = 0 must not leak into t > 0.
        QTest::addRow("s/(s+1), t = %g", t) << 2 << t;
        QTest::addRow("exp(-sqrt(s)), t = %g", t) << 3 << t;
    }
}

void tst_TemReference::talbotTransformPairs()
{
    QFETCH(int, pair);
    QFETCH(double, t);
    double got = 0.0, expected = 0.0;
    switch (pair) {
    case 0:
        got = invert([](Complex s) { return 1.0 / (s + 1.0); }, t);
        expected = std::exp(-t);
        break;
    case 1:
        got = invert([](Complex s) { return 1.0 / std::sqrt(s); }, t);
        expected = 1.0 / std::sqrt(M_PI * t);
        break;
    case 2:
        got = invert([](Complex s) { return s / (s + 1.0); }, t);
        expected = -std::exp(-t);
        break;
    default:
        // Abramowitz & Stegun 29.3.82: exp(-k sqrt(s)) <-> k exp(-k^2/4t) / (2 sqrt(pi t^3)), k = 1.
        got = invert([](Complex s) { return std::exp(-std::sqrt(s)); }, t);
        expected = std::exp(-1.0 / (4.0 * t)) / (2.0 * std::sqrt(M_PI * t * t * t));
        break;
    }
    // The 16 terms the reference uses (about 0.6 M digits, less the round-off
    // of the e^{rt} factors): 1e-5 of the value or 1e-10 of the transform's
    // scale (1 at s = 1), whichever is larger. The delta of s/(s+1) at t = 0
    // leaks about 1.5e-6 into t = 1 ms.
    const double tolerance = std::max(1e-5 * std::fabs(expected), 1e-10);
    QVERIFY2(std::fabs(got - expected) <= tolerance,
             qPrintable(QStringLiteral("got %1, expected %2").arg(got, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void tst_TemReference::hankelPanelsOnKnownTransform_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("rho");
    QTest::newRow("shallow, near") << 2.0 << 10.0;
    QTest::newRow("shallow, far") << 2.0 << 150.0;
    QTest::newRow("deep, near") << 80.0 << 30.0;
    QTest::newRow("deep, far") << 80.0 << 300.0;
}

// int_0^inf exp(-a l) l J1(l rho) dl = rho / (a^2 + rho^2)^(3/2)
// (Gradshteyn & Ryzhik 6.621.1 differentiated in a), a kernel that decays
// like the layered remainder of a top layer a / 2 thick.
void tst_TemReference::hankelPanelsOnKnownTransform()
{
    QFETCH(double, a);
    QFETCH(double, rho);
    const WavenumberQuadrature q(1e-6, 13.0 / (0.5 * a), rho);
    const double got = q.hankelJ1([a](double l) { return std::exp(-a * l); }, rho);
    ORV_COMPARE_NEAR(got, rho / std::pow(a * a + rho * rho, 1.5), 5e-8);
}

void tst_TemReference::wireFieldIsBiotSavart_data()
{
    QTest::addColumn<double>("sideX");
    QTest::addColumn<double>("sideY");
    QTest::addColumn<double>("rxX");
    QTest::addColumn<double>("rxY");
    QTest::newRow("square, centre") << 100.0 << 100.0 << 0.0 << 0.0;
    QTest::newRow("rectangle, centre") << 200.0 << 50.0 << 0.0 << 0.0;
    QTest::newRow("square, inside off centre") << 100.0 << 100.0 << 30.0 << -20.0;
    QTest::newRow("square, outside") << 100.0 << 100.0 << 90.0 << 10.0;
}

void tst_TemReference::wireFieldIsBiotSavart()
{
    QFETCH(double, sideX);
    QFETCH(double, sideY);
    QFETCH(double, rxX);
    QFETCH(double, rxY);
    const LoopWire wire = LoopWire::rectangle(sideX, sideY, rxX, rxY);
    QVERIFY(wire.isValid());
    const double a = sideX / 2, b = sideY / 2;
    const double expected = segmentField(-a, -b, a, -b, rxX, rxY) + segmentField(a, -b, a, b, rxX, rxY)
                            + segmentField(a, b, -a, b, rxX, rxY) + segmentField(-a, b, -a, -b, rxX, rxY);
    ORV_COMPARE_NEAR(wire.primaryField(), expected, 1e-10);
    if (sideX == sideY && rxX == 0.0 && rxY == 0.0)
        ORV_COMPARE_NEAR(wire.primaryField(), 2.0 * std::sqrt(2.0) / (M_PI * sideX), 1e-12);
}

void tst_TemReference::halfSpaceStepOffAtCircleCentre_data()
{
    QTest::addColumn<double>("resistivity");
    QTest::addColumn<double>("radius");
    QTest::newRow("10 ohm-m, 50 m") << 10.0 << 50.0;
    QTest::newRow("100 ohm-m, 56.4 m") << 100.0 << 56.4;
    QTest::newRow("2000 ohm-m, 200 m") << 2000.0 << 200.0;
}

// Ward & Hohmann (1988), eq. 4.98 (HalfSpaceResponse) from 1 us to 100 ms:
// direct inversions and the interpolated table.
void tst_TemReference::halfSpaceStepOffAtCircleCentre()
{
    QFETCH(double, resistivity);
    QFETCH(double, radius);
    const EarthModel earth = EarthModel::halfSpace(resistivity);
    const HalfSpaceResponse closedForm(resistivity, radius, 1.0);
    const LoopWire wire = LoopWire::circleCentre(radius);
    const StepOffDecay table(wire, earth, 1e-6, 0.1);
    QVERIFY(table.isValid());
    const LoopLaplaceField laplace(wire, earth, 1.0);
    for (double t = 1e-6; t <= 0.1; t *= 1.77) {
        double decay = 0.0, field = 0.0;
        QVERIFY(StepOffDecay::direct(laplace, t, &decay, &field));
        ORV_COMPARE_NEAR(Physics::Mu0 * decay, closedForm.dBzdt(t), 1e-5);
        ORV_COMPARE_NEAR(Physics::Mu0 * table.decay(t), closedForm.dBzdt(t), 2e-5);
    }
    // The field's jump at the turn-off is the primary field I / (2a).
    double decay = 0.0, field = 0.0;
    QVERIFY(StepOffDecay::direct(laplace, 1e-9, &decay, &field));
    ORV_COMPARE_NEAR(field, 0.5 / radius, 1e-3);
}

void tst_TemReference::fallIsTheStepOffAveraged_data()
{
    QTest::addColumn<double>("fallUs");
    QTest::addColumn<double>("tUs");
    // Long falls beside the time after them take the field's difference,
    // short ones the quadrature of the decay; both must be the average.
    QTest::newRow("fall 5 times the delay") << 50.0 << 10.0;
    QTest::newRow("fall as long as the delay") << 50.0 << 50.0;
    QTest::newRow("fall at the switch") << 50.0 << 1000.0;
    QTest::newRow("short fall, late") << 50.0 << 5000.0;
    QTest::newRow("short fall, very late") << 10.0 << 15000.0;
}

void tst_TemReference::fallIsTheStepOffAveraged()
{
    QFETCH(double, fallUs);
    QFETCH(double, tUs);
    ReferenceInstrument in;
    in.circleRadiusM = 56.4;
    in.ampereTurns = 1.0;
    in.fallStartS = -fallUs * 1e-6;
    in.fallEndS = 0.0;
    const EarthModel earth = EarthModel::halfSpace(100.0);
    const double t = tUs * 1e-6;
    const std::vector<double> v = InstrumentResponse(in).windowMeans(earth, {{t, t}});
    const double expected = averagedClosedForm(HalfSpaceResponse(100.0, 56.4, 1.0), t, t + fallUs * 1e-6);
    ORV_COMPARE_NEAR(v.at(0), expected, 2e-5);
}

// 25 Hz, a 40 us fall: every earlier half-cycle summed directly (2000 of them,
// the rest below 1e-9 of the first) against the reference's accelerated sum.
void tst_TemReference::repetitionIsTheSumOfHalfCycles()
{
    ReferenceInstrument in;
    in.circleRadiusM = 56.4;
    in.ampereTurns = 1.0;
    in.fallStartS = -40e-6;
    in.baseFrequencyHz = 25.0;
    const EarthModel earth = EarthModel::halfSpace(100.0);
    const HalfSpaceResponse closedForm(100.0, 56.4, 1.0);
    const double half = 0.02, on = 0.01;
    const std::vector<InstrumentResponse::Window> windows = {{10e-6, 10e-6}, {300e-6, 300e-6}, {3e-3, 3e-3},
                                                             {9e-3, 9e-3}};
    const std::vector<double> v = InstrumentResponse(in).windowMeans(earth, windows);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const double t = windows[i].first;
        double sum = 0.0;
        for (int n = 1999; n >= 0; --n) {
            const double shift = n * half;
            const double term = averagedClosedForm(closedForm, t + shift, t + shift + 40e-6)
                                - closedForm.dBzdt(t + shift + on);
            sum += (n % 2 == 0 ? 1.0 : -1.0) * term;
        }
        ORV_COMPARE_NEAR(v[i], sum, 5e-5);
    }
    // At 9 ms, 1 ms before the next half-cycle switches on, the repetition is no detail.
    const std::vector<double> single = [&] {
        ReferenceInstrument once = in;
        once.baseFrequencyHz = 0.0;
        return InstrumentResponse(once).windowMeans(earth, {windows.back()});
    }();
    QVERIFY(std::fabs(v.back() / single.at(0) - 1.0) > 0.05);
}

void tst_TemReference::unusableInputGivesNoValues()
{
    ReferenceInstrument in;
    in.sideXM = in.sideYM = 100.0;
    in.ampereTurns = 10.0;
    const EarthModel earth = EarthModel::halfSpace(100.0);
    QVERIFY(std::isfinite(InstrumentResponse(in).windowMeans(earth, {{1e-4, 2e-4}}).at(0)));

    EarthModel missingThickness;
    missingThickness.resistivities = {100.0, 10.0};
    QVERIFY(std::isnan(InstrumentResponse(in).windowMeans(missingThickness, {{1e-4, 2e-4}}).at(0)));

    ReferenceInstrument onWire = in;
    onWire.rxXM = 50.0;
    QVERIFY(std::isnan(InstrumentResponse(onWire).windowMeans(earth, {{1e-4, 2e-4}}).at(0)));

    ReferenceInstrument falling = in;
    falling.fallStartS = -50e-6;
    falling.fallEndS = 20e-6;
    QVERIFY(std::isnan(InstrumentResponse(falling).windowMeans(earth, {{10e-6, 30e-6}}).at(0)));

    QVERIFY(std::isnan(InstrumentResponse(in).windowMeans(earth, {{2e-4, 1e-4}}).at(0)));

    ReferenceInstrument fast = in;
    fast.fallStartS = -200e-6;
    fast.baseFrequencyHz = 2000.0; // quarter period 125 us, shorter than the fall
    QVERIFY(std::isnan(InstrumentResponse(fast).windowMeans(earth, {{1e-5, 1e-5}}).at(0)));
}

QTEST_GUILESS_MAIN(tst_TemReference)
#include "tst_temreference.moc"
