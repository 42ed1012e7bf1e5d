// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument of a LoopSystem in the forward model, each part against an
// independent reference: the rectangle's wire integral against Biot-Savart
// and against the loop's area integrated in polar coordinates about the
// receiver (a second geometry, its own layer recursion and a direct sine
// transform); the turn-off ramp and a recorded-like fall against the step
// response integrated numerically; the bipolar repetition against the sum of
// single turn-offs; the receiver low-pass against its convolution integral;
// the coincident loop against its late-time half-space asymptote; the
// Jacobian against finite differences.
#include "CentralLoopResponse.h"
#include "DigitalFilter.h"
#include "GaussLegendre.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>
#include <complex>

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(ReceiverLayout)

namespace {

using Complex = std::complex<double>;
constexpr double kMu0 = 4e-7 * M_PI;
constexpr int kRayNodes = 8;

LoopSystem loop(double side, double width, ReceiverLayout layout = ReceiverLayout::Central, double rxX = 0,
                double rxY = 0)
{
    LoopSystem s;
    s.loopSideM = side;
    s.loopWidthM = width;
    s.rxAreaM2 = 1.0;
    s.currentA = 1.0;
    s.layout = layout;
    s.rxXM = rxX;
    s.rxYM = rxY;
    return s;
}

LayeredEarth earthOf(const std::vector<double> &rho, const std::vector<double> &h)
{
    LayeredEarth e;
    e.resistivityOhmM = rho;
    e.thicknessM = h;
    return e;
}

std::vector<Gate> instantsAt(const std::vector<double> &times)
{
    std::vector<Gate> gates;
    for (double t : times)
        gates.push_back({t, t});
    return gates;
}

// Field of a straight wire segment a -> b at p per ampere (Biot-Savart),
// z component, the segment and p in the plane z = 0.
double segmentHz(double ax, double ay, double bx, double by, double px, double py)
{
    const double lx = bx - ax, ly = by - ay, len = std::hypot(lx, ly);
    const double tx = lx / len, ty = ly / len;
    // Signed distance (left of the direction positive) and the ends along it.
    const double d = tx * (py - ay) - ty * (px - ax);
    const double s1 = tx * (ax - px) + ty * (ay - py), s2 = s1 + len;
    return (s2 / std::hypot(s2, d) - s1 / std::hypot(s1, d)) / (4.0 * M_PI * d);
}

double rectangleHz(double L, double W, double px, double py)
{
    return segmentHz(-L / 2, -W / 2, L / 2, -W / 2, px, py) + segmentHz(L / 2, -W / 2, L / 2, W / 2, px, py)
           + segmentHz(L / 2, W / 2, -L / 2, W / 2, px, py) + segmentHz(-L / 2, W / 2, -L / 2, -W / 2, px, py);
}

// The reference: r_TE of the layered earth, H_z of the rectangle at a point
// as the area integral of vertical dipoles in polar coordinates about the
// point (the radial integral of l^2 J0(l r) r is l R J1(l R)):
//     H_z = (1/4pi) int_0^2pi [R2 K1(R2) - R1 K1(R1)] dphi,
// R1, R2 where the ray enters and leaves the loop, K1(R) = int r_TE l J1(l R) dl
// by Key's J1 filter at each R; then s(t) = (2/pi) int Im H_z sin(w t) dw by
// Key's sine filter at t, both without interpolation.
class PolarReference
{
public:
    PolarReference(double L, double W, double px, double py, const LayeredEarth &earth)
        : m_earth(earth)
    {
        // Angles about the direction to the loop's centre, split at the corners.
        const double towards = std::atan2(-py, -px);
        std::vector<double> breaks;
        for (double cx : {-L / 2, L / 2}) {
            for (double cy : {-W / 2, W / 2})
                breaks.push_back(std::remainder(std::atan2(cy - py, cx - px) - towards, 2.0 * M_PI));
        }
        const bool inside = std::fabs(px) < L / 2 && std::fabs(py) < W / 2;
        if (inside) {
            breaks.push_back(-M_PI);
            breaks.push_back(M_PI);
        }
        std::sort(breaks.begin(), breaks.end());
        const GaussLegendre gl(kRayNodes);
        for (std::size_t p = 0; p + 1 < breaks.size(); ++p) {
            const double a = breaks[p], b = breaks[p + 1];
            for (int q = 0; q < kRayNodes; ++q) {
                const double phi = towards + 0.5 * (a + b) + 0.5 * (b - a) * gl.x[q];
                const double c = std::cos(phi), s = std::sin(phi);
                double tmin = -HUGE_VAL, tmax = HUGE_VAL;
                for (auto [p0, d, half] : {std::tuple<double, double, double>{px, c, L / 2}, {py, s, W / 2}}) {
                    if (std::fabs(d) < 1e-15)
                        continue;
                    const double t1 = (-half - p0) / d, t2 = (half - p0) / d;
                    tmin = std::max(tmin, std::min(t1, t2));
                    tmax = std::min(tmax, std::max(t1, t2));
                }
                if (tmax <= std::max(tmin, 0.0))
                    continue;
                const double w = 0.5 * (b - a) * gl.w[q] / (4.0 * M_PI);
                m_rays.push_back({std::max(tmin, 0.0), tmax, w});
            }
        }
    }

    Complex rte(double l, double omega) const
    {
        const std::vector<double> &rho = m_earth.resistivityOhmM;
        const int n = int(rho.size());
        auto u = [&](int j) { return std::sqrt(Complex(l * l, omega * kMu0 / rho[j])); };
        Complex y = u(n - 1);
        for (int j = n - 2; j >= 0; --j) {
            const Complex uj = u(j);
            const Complex e = std::exp(-2.0 * uj * m_earth.thicknessM[j]);
            const Complex th = (1.0 - e) / (1.0 + e);
            y = uj * (y + uj * th) / (uj + y * th);
        }
        return (l - y) / (l + y);
    }

    Complex k1(double r, double omega) const
    {
        const DigitalFilter &f = DigitalFilter::keyHankelJ1();
        Complex sum = 0;
        for (std::size_t i = 0; i < f.base.size(); ++i) {
            const double l = f.base[i] / r;
            sum += rte(l, omega) * l * f.weights[i];
        }
        return sum / r;
    }

    Complex hz(double omega) const
    {
        Complex h = 0;
        for (const Ray &ray : m_rays) {
            h += ray.weight * ray.r2 * k1(ray.r2, omega);
            if (ray.r1 > 0)
                h -= ray.weight * ray.r1 * k1(ray.r1, omega);
        }
        return h;
    }

    // dh_z/dt after a step-off, per ampere (A/m/s).
    double dhdt(double t) const
    {
        const DigitalFilter &f = DigitalFilter::keyFourierSine();
        double sum = 0;
        for (std::size_t i = 0; i < f.base.size(); ++i)
            sum += hz(f.base[i] / t).imag() * f.weights[i];
        return 2.0 / M_PI * sum / t;
    }

private:
    struct Ray
    {
        double r1, r2, weight;
    };
    LayeredEarth m_earth;
    std::vector<Ray> m_rays;
};

// The system's response at instants, signed as the step-off decay (V > 0).
std::vector<double> at(const LoopSystem &system, const std::vector<double> &times, const LayeredEarth &earth)
{
    return CentralLoopResponse(system, instantsAt(times)).voltages(earth);
}

} // namespace

class tst_LoopSystemResponse : public QObject
{
    Q_OBJECT

private slots:
    void primaryFieldOfTheSquare_data();
    void primaryFieldOfTheSquare();
    void rectangleAgainstPolarAreaIntegral_data();
    void rectangleAgainstPolarAreaIntegral();
    void coincidentLateTimeAsymptote_data();
    void coincidentLateTimeAsymptote();
    void rampIsTheStepResponseAveraged_data();
    void rampIsTheStepResponseAveraged();
    void recordedFallIsTheStepResponseIntegrated();
    void repetitionIsTheSumOfTurnOffs_data();
    void repetitionIsTheSumOfTurnOffs();
    void lowpassIsItsConvolution();
    void fallOverResistiveEarthIsThePrimaryChange();
    void jacobianAgainstFiniteDifferences_data();
    void jacobianAgainstFiniteDifferences();
    void invalidSystems();
};

void tst_LoopSystemResponse::primaryFieldOfTheSquare_data()
{
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("square 100 m, centre") << 100.0 << 100.0 << 0.0 << 0.0;
    QTest::newRow("square 40 m, centre") << 40.0 << 40.0 << 0.0 << 0.0;
    QTest::newRow("rectangle 200 x 50, inside") << 200.0 << 50.0 << 60.0 << -10.0;
    QTest::newRow("square 100 m, 1 m inside a side") << 100.0 << 100.0 << 49.0 << 5.0;
    QTest::newRow("square 100 m, outside") << 100.0 << 100.0 << 80.0 << 30.0;
    QTest::newRow("square 100 m, far outside") << 100.0 << 100.0 << -300.0 << 200.0;
}

// The square's primary field at its centre is 2 sqrt(2) I / (pi s); elsewhere
// the four segments' Biot-Savart closed forms. Through the wire quadrature.
void tst_LoopSystemResponse::primaryFieldOfTheSquare()
{
    QFETCH(double, side);
    QFETCH(double, width);
    QFETCH(double, x);
    QFETCH(double, y);
    const ReceiverLayout layout = (x == 0 && y == 0) ? ReceiverLayout::Central : ReceiverLayout::Offset;
    const CentralLoopResponse response(loop(side, width, layout, x, y), instantsAt({1e-4}));
    QVERIFY(response.isValid());
    const double expected = (side == width && x == 0 && y == 0) ? 2.0 * std::sqrt(2.0) / (M_PI * side)
                                                                : rectangleHz(side, width, x, y);
    if (side == width && x == 0 && y == 0)
        ORV_COMPARE_NEAR(rectangleHz(side, width, x, y), expected, 1e-12);
    ORV_COMPARE_NEAR(response.primaryFieldPerAmpere(), expected, 1e-8);
}

void tst_LoopSystemResponse::rectangleAgainstPolarAreaIntegral_data()
{
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<std::vector<double> >("rho");
    QTest::addColumn<std::vector<double> >("thickness");
    const std::vector<double> rho{100, 10, 100}, h{40, 20};
    QTest::newRow("square 100 m, centre, 100/10/100") << 100.0 << 100.0 << 0.0 << 0.0 << rho << h;
    QTest::newRow("rectangle 150 x 60, centre, 30 ohm-m") << 150.0 << 60.0 << 0.0 << 0.0
                                                          << std::vector<double>{30} << std::vector<double>{};
    QTest::newRow("square 100 m, offset inside, 100/10/100") << 100.0 << 100.0 << 30.0 << 20.0 << rho << h;
    QTest::newRow("square 100 m, offset outside, 100/10/100") << 100.0 << 100.0 << 90.0 << 0.0 << rho << h;
    QTest::newRow("rectangle 80 x 40, offset outside, 10/300") << 80.0 << 40.0 << 10.0 << -60.0
                                                               << std::vector<double>{10, 300} << std::vector<double>{30};
}

// Instants from 10 us to 1 ms (where the reference's direct sine transform,
// without a reference half-space, holds): within 2e-4. Outside the loop the
// decay changes sign early (the voltages are magnitudes), so the instants
// there are before and after the crossing.
void tst_LoopSystemResponse::rectangleAgainstPolarAreaIntegral()
{
    QFETCH(double, side);
    QFETCH(double, width);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(std::vector<double>, rho);
    QFETCH(std::vector<double>, thickness);
    const LayeredEarth earth = earthOf(rho, thickness);
    const ReceiverLayout layout = (x == 0 && y == 0) ? ReceiverLayout::Central : ReceiverLayout::Offset;
    const bool outside = std::fabs(x) > side / 2 || std::fabs(y) > width / 2;
    const std::vector<double> times = outside ? std::vector<double>{3e-6, 1.6e-4, 1e-3}
                                              : std::vector<double>{1e-5, 1.6e-4, 1e-3};
    const std::vector<double> v = at(loop(side, width, layout, x, y), times, earth);
    const PolarReference reference(side, width, x, y, earth);
    double worst = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double expected = kMu0 * std::fabs(reference.dhdt(times[i]));
        worst = std::max(worst, std::fabs(v[i] / expected - 1.0));
        ORV_COMPARE_NEAR(v[i], expected, 2e-4);
    }
    qInfo("largest relative deviation %.2e", worst);
}

void tst_LoopSystemResponse::coincidentLateTimeAsymptote_data()
{
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("rho");
    QTest::newRow("square 50 m, 100 ohm-m") << 50.0 << 50.0 << 100.0;
    QTest::newRow("rectangle 100 x 40, 300 ohm-m") << 100.0 << 40.0 << 300.0;
}

// At late times the field is uniform over the loop, and the coincident
// loop's voltage per ampere on a half-space is that of a dipole of the loop's
// moment times its area (Raiche & Spies 1981; the central-loop late-time
// form of Ward & Hohmann 1988, eq. 4.99, with I pi a^2 = I A):
//     V / I = A^2 sigma^(3/2) mu0^(5/2) / (20 pi^(3/2) t^(5/2)),
// with the next term of relative order mu0 sigma A / t, here below 1e-3.
void tst_LoopSystemResponse::coincidentLateTimeAsymptote()
{
    QFETCH(double, side);
    QFETCH(double, width);
    QFETCH(double, rho);
    const double area = side * width;
    const std::vector<double> times{0.2, 0.4};
    LoopSystem system = loop(side, width, ReceiverLayout::Coincident);
    system.rxAreaM2 = area;
    const std::vector<double> v = at(system, times, earthOf({rho}, {}));
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        const double expected = area * area * std::pow(1.0 / rho, 1.5) * std::pow(kMu0, 2.5)
                                / (20.0 * std::pow(M_PI, 1.5) * std::pow(t, 2.5));
        QVERIFY(kMu0 / rho * area / t < 1e-3);
        ORV_COMPARE_NEAR(v[i], expected, 2e-3);
    }
}

void tst_LoopSystemResponse::rampIsTheStepResponseAveraged_data()
{
    QTest::addColumn<ReceiverLayout>("layout");
    QTest::addColumn<double>("rampUs");
    QTest::addColumn<double>("shiftUs"); // the fall ends at shiftUs on the gates' clock
    QTest::newRow("central, 1 us") << ReceiverLayout::Central << 1.0 << 0.0;
    QTest::newRow("central, 30 us") << ReceiverLayout::Central << 30.0 << 0.0;
    QTest::newRow("central, 400 us, ends 40 us before time zero") << ReceiverLayout::Central << 400.0 << -40.0;
    QTest::newRow("offset, 60 us, ends 8 us after time zero") << ReceiverLayout::Offset << 60.0 << 8.0;
    QTest::newRow("coincident, 30 us, ends 20 us before time zero") << ReceiverLayout::Coincident << 30.0 << -20.0;
}

// A linear fall of tau ending at shift: the response at t is the step-off
// response averaged over [t - shift, t - shift + tau], here by a 48-point
// Gauss-Legendre rule over instants of the step response; gate windows
// likewise by a double rule.
void tst_LoopSystemResponse::rampIsTheStepResponseAveraged()
{
    QFETCH(ReceiverLayout, layout);
    QFETCH(double, rampUs);
    QFETCH(double, shiftUs);
    const double tau = rampUs * 1e-6, shift = shiftUs * 1e-6;
    const LayeredEarth earth = earthOf({100, 10, 100}, {40, 20});
    LoopSystem step = loop(100, 100, layout, layout == ReceiverLayout::Offset ? 20.0 : 0.0);
    LoopSystem ramp = step;
    ramp.turnOff.timesS = {shift - tau, shift};
    ramp.turnOff.current = {1.0, 0.0};
    std::vector<Gate> gates = {{20e-6, 20e-6}, {53e-6, 53e-6}, {331e-6, 331e-6}, {2e-3, 2e-3}, {30e-6, 45e-6},
                               {1e-3, 1.4e-3}};
    const std::vector<double> v = CentralLoopResponse(ramp, gates).voltages(earth);

    const GaussLegendre gl(48);
    for (std::size_t g = 0; g < gates.size(); ++g) {
        const double t0 = gates[g].startS, t1 = gates[g].endS;
        const int outer = t1 > t0 ? 8 : 1;
        const GaussLegendre glOuter(outer);
        std::vector<double> times, weights;
        for (int p = 0; p < outer; ++p) {
            const double t = outer == 1 ? t0 : 0.5 * (t0 + t1) + 0.5 * (t1 - t0) * glOuter.x[p];
            const double wt = outer == 1 ? 1.0 : 0.5 * glOuter.w[p];
            for (int q = 0; q < 48; ++q) {
                // Nodes in ln u over [t - shift, t - shift + tau]: the step response is a power law.
                const double ua = t - shift, ub = t - shift + tau, span = std::log(ub / ua);
                const double u = ua * std::exp(0.5 * span * (gl.x[q] + 1.0));
                times.push_back(u);
                weights.push_back(wt * 0.5 * span * gl.w[q] * u / tau);
            }
        }
        const std::vector<double> s = at(step, times, earth);
        double expected = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            expected += weights[i] * s[i];
        ORV_COMPARE_NEAR(v[g], expected, 1e-4);
    }
}

// A recorded-like fall: a rounded knee, a tail and a small residual current
// that stops as a step at the end (a jump), against the step response
// integrated segment by segment.
void tst_LoopSystemResponse::recordedFallIsTheStepResponseIntegrated()
{
    const LayeredEarth earth = earthOf({100, 10, 100}, {40, 20});
    const LoopSystem step = loop(100, 100);
    LoopSystem recorded = step;
    recorded.turnOff.timesS = {-50e-6, -44e-6, -36e-6, -20e-6, -10e-6, -4e-6};
    recorded.turnOff.current = {1.0, 0.97, 0.8, 0.3, 0.08, 0.02};
    const std::vector<Gate> gates = instantsAt({8e-6, 25e-6, 100e-6, 700e-6});
    const std::vector<double> v = CentralLoopResponse(recorded, gates).voltages(earth);
    const GaussLegendre gl(24);
    for (std::size_t g = 0; g < gates.size(); ++g) {
        const double t = gates[g].startS;
        std::vector<double> times{t + 4e-6}, weights{0.02}; // the final jump
        for (std::size_t k = 0; k + 1 < recorded.turnOff.timesS.size(); ++k) {
            const double a = recorded.turnOff.timesS[k], b = recorded.turnOff.timesS[k + 1];
            const double rate = (recorded.turnOff.current[k] - recorded.turnOff.current[k + 1]) / (b - a);
            for (int q = 0; q < 24; ++q) {
                times.push_back(t - (0.5 * (a + b) + 0.5 * (b - a) * gl.x[q]));
                weights.push_back(rate * 0.5 * (b - a) * gl.w[q]);
            }
        }
        const std::vector<double> s = at(step, times, earth);
        double expected = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            expected += weights[i] * s[i];
        ORV_COMPARE_NEAR(v[g], expected, 1e-4);
    }
}

void tst_LoopSystemResponse::repetitionIsTheSumOfTurnOffs_data()
{
    QTest::addColumn<double>("baseHz");
    QTest::addColumn<double>("rampUs");
    QTest::addColumn<ReceiverLayout>("layout");
    QTest::newRow("25 Hz, step, central") << 25.0 << 0.0 << ReceiverLayout::Central;
    QTest::newRow("25 Hz, 40 us ramp, central") << 25.0 << 40.0 << ReceiverLayout::Central;
    QTest::newRow("75 Hz, 100 us ramp, coincident") << 75.0 << 100.0 << ReceiverLayout::Coincident;
    QTest::newRow("237.5 Hz, 30 us ramp, offset inside") << 237.5 << 30.0 << ReceiverLayout::Offset;
}

// The bipolar square wave (on at -P/4 as a step, the fall at 0, the
// half-cycles before with alternating sign every P/2) is the sum of single
// turn-offs and turn-on steps at shifted times, summed here until the terms
// fall below 1e-7 of the gate.
void tst_LoopSystemResponse::repetitionIsTheSumOfTurnOffs()
{
    QFETCH(double, baseHz);
    QFETCH(double, rampUs);
    QFETCH(ReceiverLayout, layout);
    const LayeredEarth earth = earthOf({100, 20, 300}, {40, 80});
    LoopSystem single = loop(100, 100, layout, layout == ReceiverLayout::Offset ? 35.0 : 0.0);
    single.turnOff = TurnOffWaveform::linearRamp(rampUs * 1e-6);
    LoopSystem repeated = single;
    repeated.baseFrequencyHz = baseHz;
    LoopSystem stepOn = single;
    stepOn.turnOff = TurnOffWaveform();
    const double period = 1.0 / baseHz;
    const double last = std::min(0.2 * period, 10e-3);
    const std::vector<Gate> gates = {{20e-6, 25e-6}, {200e-6, 260e-6}, {0.5 * last, 0.6 * last}, {0.9 * last, last}};
    const std::vector<double> v = CentralLoopResponse(repeated, gates).voltages(earth);
    const int terms = 400;
    std::vector<Gate> shiftedOff, shiftedOn;
    for (int n = 0; n < terms; ++n) {
        for (const Gate &g : gates) {
            shiftedOff.push_back({g.startS + n * 0.5 * period, g.endS + n * 0.5 * period});
            shiftedOn.push_back({g.startS + n * 0.5 * period + 0.25 * period, g.endS + n * 0.5 * period + 0.25 * period});
        }
    }
    const std::vector<double> off = CentralLoopResponse(single, shiftedOff).voltages(earth);
    const std::vector<double> on = CentralLoopResponse(stepOn, shiftedOn).voltages(earth);
    for (std::size_t g = 0; g < gates.size(); ++g) {
        double expected = 0;
        for (int n = 0; n < terms; ++n) {
            const double sign = n % 2 == 0 ? 1.0 : -1.0;
            expected += sign * (off[n * gates.size() + g] - on[n * gates.size() + g]);
        }
        ORV_COMPARE_NEAR(v[g], expected, 2e-4);
        // The repetition matters at late gates: the check is not of a negligible term.
        if (g + 1 == gates.size())
            QVERIFY(std::fabs(off[g] / expected - 1.0) > 1e-3);
    }
}

// V_lp(t) = int_0^inf wc exp(-wc v) V(t - v) dv, by Gauss-Laguerre-like
// panels over instants of the unfiltered response (all after the fall).
void tst_LoopSystemResponse::lowpassIsItsConvolution()
{
    const LayeredEarth earth = earthOf({100, 10, 100}, {40, 20});
    LoopSystem plain = loop(100, 100);
    plain.turnOff = TurnOffWaveform::linearRamp(30e-6);
    LoopSystem filtered = plain;
    filtered.lowpassHz = 1e6;
    const double wc = 2.0 * M_PI * filtered.lowpassHz;
    const std::vector<Gate> gates = instantsAt({8e-6, 20e-6, 100e-6});
    const std::vector<double> v = CentralLoopResponse(filtered, gates).voltages(earth);
    const std::vector<double> unfiltered = CentralLoopResponse(plain, gates).voltages(earth);
    const GaussLegendre gl(16);
    for (std::size_t g = 0; g < gates.size(); ++g) {
        const double t = gates[g].startS;
        std::vector<double> times, weights;
        double edge = 0;
        for (double next : {0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 30.0}) {
            for (int q = 0; q < 16; ++q) {
                const double v0 = (0.5 * (edge + next) + 0.5 * (next - edge) * gl.x[q]) / wc;
                times.push_back(t - v0);
                weights.push_back(0.5 * (next - edge) * gl.w[q] * std::exp(-wc * v0));
            }
            edge = next;
        }
        QVERIFY(t - 30.0 / wc > 0);
        const std::vector<double> s = at(plain, times, earth);
        double expected = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            expected += weights[i] * s[i];
        ORV_COMPARE_NEAR(v[g], expected, 1e-4);
        // At 1 MHz the filter shows at the first gate.
        if (g == 0)
            QVERIFY(std::fabs(v[g] / unfiltered[g] - 1.0) > 1e-3);
    }
}

// Inside the fall the receiver sees the primary field's change: over a
// very resistive earth, dB/dt = mu0 I h_p / tau with the square's
// h_p = 2 sqrt(2) / (pi s); after the fall almost nothing. With a low-pass
// the primary's change spills past the fall's end as exp(-wc t).
void tst_LoopSystemResponse::fallOverResistiveEarthIsThePrimaryChange()
{
    const LayeredEarth earth = earthOf({1e5}, {});
    LoopSystem system = loop(100, 100);
    const double tau = 40e-6;
    system.turnOff.timesS = {-tau / 2, tau / 2};
    system.turnOff.current = {1.0, 0.0};
    const double primary = 2.0 * std::sqrt(2.0) / (M_PI * 100.0);
    const std::vector<double> v = at(system, {5e-6, 15e-6}, earth);
    for (double x : v)
        ORV_COMPARE_NEAR(x, kMu0 * primary / tau, 2e-3);

    LoopSystem filtered = system;
    filtered.lowpassHz = 200e3;
    const double wc = 2.0 * M_PI * filtered.lowpassHz;
    // After the end at tau/2: the filtered primary ramp decays as exp(-wc (t - tau/2)).
    const double t = tau / 2 + 3.0 / wc;
    const std::vector<double> vf = at(filtered, {t}, earth);
    const double expected = kMu0 * primary / tau * (std::exp(-wc * (t - tau / 2)) - std::exp(-wc * (t + tau / 2)));
    ORV_COMPARE_NEAR(vf[0], expected, 2e-2);
}

void tst_LoopSystemResponse::jacobianAgainstFiniteDifferences_data()
{
    QTest::addColumn<ReceiverLayout>("layout");
    QTest::addColumn<double>("baseHz");
    QTest::addColumn<double>("lowpassHz");
    QTest::newRow("central, ramp, 25 Hz") << ReceiverLayout::Central << 25.0 << 0.0;
    QTest::newRow("offset outside, ramp, low-pass") << ReceiverLayout::Offset << 0.0 << 300e3;
    QTest::newRow("coincident, ramp, 50 Hz, low-pass") << ReceiverLayout::Coincident << 50.0 << 450e3;
}

void tst_LoopSystemResponse::jacobianAgainstFiniteDifferences()
{
    QFETCH(ReceiverLayout, layout);
    QFETCH(double, baseHz);
    QFETCH(double, lowpassHz);
    LoopSystem system = loop(100, 80, layout, layout == ReceiverLayout::Offset ? 70.0 : 0.0, 10.0);
    system.turnOff = TurnOffWaveform::linearRamp(40e-6);
    system.baseFrequencyHz = baseHz;
    system.lowpassHz = lowpassHz;
    std::vector<Gate> gates;
    for (double t = 10e-6; t < 3e-3; t *= 1.6)
        gates.push_back({t, 1.2 * t});
    const CentralLoopResponse response(system, gates);
    QVERIFY(response.isValid());
    const std::vector<double> rho{100, 20, 300, 50}, h{30, 40, 60};
    Eigen::MatrixXd jacobian;
    const std::vector<double> v = response.voltages(earthOf(rho, h), jacobian);
    const double step = 1e-4;
    for (std::size_t j = 0; j < rho.size(); ++j) {
        std::vector<double> up = rho, down = rho;
        up[j] *= std::exp(step);
        down[j] *= std::exp(-step);
        const std::vector<double> vUp = response.voltages(earthOf(up, h));
        const std::vector<double> vDown = response.voltages(earthOf(down, h));
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double fd = (vUp[i] - vDown[i]) / (2.0 * step);
            if (std::fabs(jacobian(i, j) - fd) > 1e-5 * v[i] + 1e-3 * std::fabs(fd))
                QFAIL(qPrintable(QStringLiteral("gate %1 layer %2: analytic %3, finite difference %4, V %5")
                                     .arg(i).arg(j).arg(jacobian(i, j)).arg(fd).arg(v[i])));
        }
    }
}

void tst_LoopSystemResponse::invalidSystems()
{
    const std::vector<Gate> gates = instantsAt({1e-4, 1e-3});
    QVERIFY(CentralLoopResponse(loop(100, 100), gates).isValid());
    QVERIFY(!CentralLoopResponse(loop(100, 100, ReceiverLayout::Offset, 50.0, 10.0), gates).isValid()); // on the wire
    LoopSystem s = loop(100, 100);
    s.turnOff.timesS = {0.0, -1e-6};
    s.turnOff.current = {1.0, 0.0};
    QVERIFY(!CentralLoopResponse(s, gates).isValid());
    s.turnOff.timesS = {-1e-6};
    QVERIFY(!CentralLoopResponse(s, gates).isValid());
    s = loop(100, 100);
    s.baseFrequencyHz = 1000.0; // gates after the next turn-on at 250 us
    QVERIFY(!CentralLoopResponse(s, gates).isValid());
    s.baseFrequencyHz = -1.0;
    QVERIFY(!CentralLoopResponse(s, gates).isValid());
    s = loop(100, 100, ReceiverLayout::Coincident);
    s.circularLoop = true;
    QVERIFY(!CentralLoopResponse(s, gates).isValid());
    QVERIFY(std::isnan(CentralLoopResponse(s, gates).voltages(earthOf({100}, {})).front()));
}

QTEST_GUILESS_MAIN(tst_LoopSystemResponse)
#include "tst_loopsystemresponse.moc"
