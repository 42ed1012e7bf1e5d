// SPDX-License-Identifier: GPL-3.0-or-later
// The inversion's forward model against independent references: the closed
// form of the half-space (Ward & Hohmann 1988) and the tests' independent
// Laplace-domain layered solution (tests/reference, Talbot inversion), both for the
// circle of the loop's area (LoopSystem::circularLoop), the limits of a
// layered earth, and the analytic Jacobian against finite differences (the
// square of wire). The rectangle, the receivers and the waveform:
// tst_loopsystemresponse.
#include "CentralLoopResponse.h"
#include "EarthModel.h"
#include "HalfSpaceResponse.h"
#include "LayeredEarthResponse.h"
#include "TestSupport.h"

#include <QtTest>

#include <gsl/gsl_errno.h>

#include <cmath>

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

constexpr double kMu0 = 4e-7 * M_PI;

LoopSystem squareLoop(double side, double current = 10.0, int turns = 1, double rxArea = 100.0)
{
    LoopSystem s;
    s.loopSideM = side;
    s.loopWidthM = side;
    s.turns = turns;
    s.rxAreaM2 = rxArea;
    s.currentA = current;
    return s;
}

// The idealised loop of the closed forms: the circle of the square's area.
LoopSystem circleOfSquare(double side, double current = 10.0, int turns = 1, double rxArea = 100.0)
{
    LoopSystem s = squareLoop(side, current, turns, rxArea);
    s.circularLoop = true;
    return s;
}

// Instants (zero-length gates), n per decade from t0 to t1 seconds.
std::vector<Gate> instants(double t0, double t1, int perDecade)
{
    std::vector<Gate> gates;
    const int n = int(std::round(std::log10(t1 / t0) * perDecade));
    for (int i = 0; i <= n; ++i) {
        const double t = t0 * std::pow(t1 / t0, double(i) / n);
        gates.push_back({t, t});
    }
    return gates;
}

// Windows of one tenth of a decade, edge to edge, from t0 to t1.
std::vector<Gate> windows(double t0, double t1)
{
    std::vector<Gate> gates;
    const double ratio = std::pow(10.0, 0.1);
    for (double t = t0; t * ratio <= t1 * 1.0000001; t *= ratio)
        gates.push_back({t, t * ratio});
    return gates;
}

// Ward & Hohmann (1988), eq. 4.97: h_z at the centre of a loop of radius a on
// a half-space after a step-off of the current I (A/m).
double halfSpaceHz(double rho, double a, double current, double t)
{
    const double theta = std::sqrt(kMu0 / rho / (4.0 * t));
    const double x = theta * a;
    return current / (2.0 * a)
           * (3.0 / (std::sqrt(M_PI) * x) * std::exp(-x * x) + (1.0 - 3.0 / (2.0 * x * x)) * std::erf(x));
}

LayeredEarth earthOf(const std::vector<double> &rho, const std::vector<double> &h)
{
    LayeredEarth e;
    e.resistivityOhmM = rho;
    e.thicknessM = h;
    return e;
}

} // namespace

class tst_CentralLoopResponse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { gsl_set_error_handler_off(); }

    void halfSpaceInstants_data();
    void halfSpaceInstants();
    void halfSpaceWindowMeans_data();
    void halfSpaceWindowMeans();
    void layeredAgainstLaplaceSolution_data();
    void layeredAgainstLaplaceSolution();
    void equalLayersAreTheHalfSpace();
    void thinTopLayerIsInvisible();
    void resistiveSkinLeavesTheClosedForm();
    void voltageScalesWithLoopAndReceiver();
    void jacobianAgainstFiniteDifferences_data();
    void jacobianAgainstFiniteDifferences();
    void extremeModelsStayFinite_data();
    void extremeModelsStayFinite();
    void invalidInputGivesNaN();
};

void tst_CentralLoopResponse::halfSpaceInstants_data()
{
    QTest::addColumn<double>("rho");
    QTest::newRow("10 ohm-m") << 10.0;
    QTest::newRow("100 ohm-m") << 100.0;
    QTest::newRow("1000 ohm-m") << 1000.0;
}

// Ward & Hohmann (1988), eq. 4.98, 5 us to 50 ms: within 0.5 %.
void tst_CentralLoopResponse::halfSpaceInstants()
{
    QFETCH(double, rho);
    const LoopSystem system = circleOfSquare(100.0);
    const std::vector<Gate> gates = instants(5e-6, 50e-3, 10);
    const CentralLoopResponse response(system, gates);
    QVERIFY(response.isValid());
    const std::vector<double> v = response.voltages(earthOf({rho}, {}));
    const double a = std::sqrt(100.0 * 100.0 / M_PI);
    const HalfSpaceResponse closedForm(rho, a, system.currentA);
    double worst = 0;
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const double expected = system.rxAreaM2 * closedForm.dBzdt(gates[i].startS);
        worst = std::max(worst, std::fabs(v[i] / expected - 1.0));
        ORV_COMPARE_NEAR(v[i], expected, 0.005);
    }
    qInfo("largest relative deviation %.2e", worst);
}

void tst_CentralLoopResponse::halfSpaceWindowMeans_data()
{
    halfSpaceInstants_data();
}

// The window mean of dh/dt is (h(t1) - h(t0)) / (t1 - t0), h in closed form.
void tst_CentralLoopResponse::halfSpaceWindowMeans()
{
    QFETCH(double, rho);
    const LoopSystem system = circleOfSquare(100.0, 7.0, 2, 40.0);
    const std::vector<Gate> gates = windows(5e-6, 50e-3);
    const CentralLoopResponse response(system, gates);
    const std::vector<double> v = response.voltages(earthOf({rho}, {}));
    const double a = std::sqrt(100.0 * 100.0 / M_PI);
    const double moment = system.currentA * system.turns;
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const double t0 = gates[i].startS, t1 = gates[i].endS;
        const double mean = (halfSpaceHz(rho, a, moment, t0) - halfSpaceHz(rho, a, moment, t1)) / (t1 - t0);
        ORV_COMPARE_NEAR(v[i], system.rxAreaM2 * kMu0 * mean, 0.005);
    }
}

void tst_CentralLoopResponse::layeredAgainstLaplaceSolution_data()
{
    QTest::addColumn<std::vector<double> >("rho");
    QTest::addColumn<std::vector<double> >("thickness");
    // The cases and times of the Gaver-Stehfest reference this test was
    // written against (it rang around sharp turns and lost the late times);
    // tst_referenceforward compares the two codes on more earths to 20 ms.
    QTest::addColumn<double>("lastTime"); // s
    QTest::newRow("conductive layer 100/20/300") << std::vector<double>{100, 20, 300} << std::vector<double>{40, 80} << 1e-3;
    QTest::newRow("demo 100/30/300") << std::vector<double>{100, 30, 300} << std::vector<double>{40, 60} << 1e-3;
    QTest::newRow("resistive basement 10/1000") << std::vector<double>{10, 1000} << std::vector<double>{50} << 1e-3;
    QTest::newRow("thin conductor 300/5/300") << std::vector<double>{300, 5, 300} << std::vector<double>{60, 10} << 1e-3;
}

void tst_CentralLoopResponse::layeredAgainstLaplaceSolution()
{
    QFETCH(std::vector<double>, rho);
    QFETCH(std::vector<double>, thickness);
    QFETCH(double, lastTime);
    const LoopSystem system = circleOfSquare(100.0);
    const std::vector<Gate> gates = instants(10e-6, lastTime, 8);
    const CentralLoopResponse response(system, gates);
    const std::vector<double> v = response.voltages(earthOf(rho, thickness));

    EarthModel model;
    model.resistivities = QVector<double>(rho.begin(), rho.end());
    model.thicknesses = QVector<double>(thickness.begin(), thickness.end());
    const LayeredEarthResponse reference(model, std::sqrt(100.0 * 100.0 / M_PI), system.currentA);
    double worst = 0;
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const double expected = system.rxAreaM2 * reference.dBzdt(gates[i].startS);
        worst = std::max(worst, std::fabs(v[i] / expected - 1.0));
        ORV_COMPARE_NEAR(v[i], expected, 0.01);
    }
    qInfo("largest relative deviation %.2e", worst);
}

void tst_CentralLoopResponse::equalLayersAreTheHalfSpace()
{
    const CentralLoopResponse response(squareLoop(50.0), windows(10e-6, 20e-3));
    const std::vector<double> half = response.voltages(earthOf({40}, {}));
    const std::vector<double> layered = response.voltages(earthOf({40, 40, 40, 40}, {3, 17, 120}));
    for (std::size_t i = 0; i < half.size(); ++i)
        ORV_COMPARE_NEAR(layered[i], half[i], 1e-9);
}

// A 1 mm layer of 10 ohm-m (1e-4 S) under the loop changes nothing that a
// survey could see.
void tst_CentralLoopResponse::thinTopLayerIsInvisible()
{
    const CentralLoopResponse response(squareLoop(100.0), windows(5e-6, 50e-3));
    const std::vector<double> base = response.voltages(earthOf({100, 20, 300}, {40, 80}));
    const std::vector<double> covered = response.voltages(earthOf({10, 100, 20, 300}, {0.001, 40, 80}));
    for (std::size_t i = 0; i < base.size(); ++i)
        ORV_COMPARE_NEAR(covered[i], base[i], 1e-3);
}

// V = A_rx mu0 I N |dh/dt| per ampere-turn: linear in area, current and turns.
// A 20 cm resistive skin on a 100 ohm-m half-space shifts the reference
// half-space that the late times are computed against, so here the filters
// carry a real difference (about 1 % of the late-time signal); the skin itself
// is invisible once the currents are hundreds of metres deep, and the result
// must be the half-space's closed form (Ward & Hohmann 1988, eq. 4.98).
void tst_CentralLoopResponse::resistiveSkinLeavesTheClosedForm()
{
    const LoopSystem system = circleOfSquare(100.0);
    const std::vector<Gate> gates = instants(0.5e-3, 50e-3, 10);
    const std::vector<double> v = CentralLoopResponse(system, gates).voltages(earthOf({3000, 100}, {0.2}));
    const HalfSpaceResponse closedForm(100.0, std::sqrt(100.0 * 100.0 / M_PI), system.currentA);
    double worst = 0;
    for (std::size_t i = 0; i < gates.size(); ++i) {
        const double expected = system.rxAreaM2 * closedForm.dBzdt(gates[i].startS);
        worst = std::max(worst, std::fabs(v[i] / expected - 1.0));
        ORV_COMPARE_NEAR(v[i], expected, 0.003);
    }
    qInfo("largest relative deviation %.2e", worst);
}

void tst_CentralLoopResponse::voltageScalesWithLoopAndReceiver()
{
    const std::vector<Gate> gates = windows(50e-6, 5e-3);
    const LayeredEarth earth = earthOf({100, 30, 300}, {40, 60});
    const std::vector<double> unit = CentralLoopResponse(squareLoop(100.0, 1.0, 1, 1.0), gates).voltages(earth);
    const std::vector<double> scaled = CentralLoopResponse(squareLoop(100.0, -4.0, 3, 25.0), gates).voltages(earth);
    for (std::size_t i = 0; i < gates.size(); ++i) {
        QVERIFY(unit[i] > 0);
        ORV_COMPARE_NEAR(scaled[i], 300.0 * unit[i], 1e-12);
    }
}

void tst_CentralLoopResponse::jacobianAgainstFiniteDifferences_data()
{
    QTest::addColumn<std::vector<double> >("rho");
    QTest::addColumn<std::vector<double> >("thickness");
    QTest::newRow("half-space") << std::vector<double>{100} << std::vector<double>{};
    QTest::newRow("three layers") << std::vector<double>{100, 20, 300} << std::vector<double>{40, 80};
    std::vector<double> rho, h;
    for (int j = 0; j < 12; ++j) {
        rho.push_back(100.0 * std::exp(0.8 * std::sin(0.7 * j)));
        if (j < 11)
            h.push_back(3.0 * std::pow(1.25, j));
    }
    QTest::newRow("smooth model, 12 layers") << rho << h;
}

void tst_CentralLoopResponse::jacobianAgainstFiniteDifferences()
{
    QFETCH(std::vector<double>, rho);
    QFETCH(std::vector<double>, thickness);
    const CentralLoopResponse response(squareLoop(100.0), windows(20e-6, 10e-3));
    Eigen::MatrixXd jacobian;
    const std::vector<double> v = response.voltages(earthOf(rho, thickness), jacobian);
    QCOMPARE(jacobian.rows(), Eigen::Index(v.size()));
    QCOMPARE(jacobian.cols(), Eigen::Index(rho.size()));
    const std::vector<double> plain = response.voltages(earthOf(rho, thickness));
    for (std::size_t i = 0; i < v.size(); ++i)
        ORV_COMPARE_NEAR(v[i], plain[i], 1e-12);

    const double step = 1e-4;
    for (std::size_t j = 0; j < rho.size(); ++j) {
        std::vector<double> up = rho, down = rho;
        up[j] *= std::exp(step);
        down[j] *= std::exp(-step);
        const std::vector<double> vUp = response.voltages(earthOf(up, thickness));
        const std::vector<double> vDown = response.voltages(earthOf(down, thickness));
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double fd = (vUp[i] - vDown[i]) / (2.0 * step);
            // Relative to the gate's voltage: sensitivities far below it are noise for both.
            if (std::fabs(jacobian(i, j) - fd) > 1e-5 * v[i] + 1e-3 * std::fabs(fd))
                QFAIL(qPrintable(QStringLiteral("gate %1 layer %2: analytic %3, finite difference %4, V %5")
                                     .arg(i).arg(j).arg(jacobian(i, j)).arg(fd).arg(v[i])));
        }
    }
}

// The inversion's bounds, 0.1 and 100 000 ohm-m, in any order: finite,
// positive voltages and a finite Jacobian from 5 us to 50 ms.
void tst_CentralLoopResponse::extremeModelsStayFinite_data()
{
    QTest::addColumn<std::vector<double> >("rho");
    QTest::addColumn<std::vector<double> >("thickness");
    QTest::newRow("0.1 half-space") << std::vector<double>{0.1} << std::vector<double>{};
    QTest::newRow("1e5 half-space") << std::vector<double>{1e5} << std::vector<double>{};
    QTest::newRow("1e5 over 0.1") << std::vector<double>{1e5, 0.1} << std::vector<double>{2.0};
    QTest::newRow("0.1 over 1e5, thin") << std::vector<double>{0.1, 1e5, 0.1} << std::vector<double>{0.5, 1000.0};
}

void tst_CentralLoopResponse::extremeModelsStayFinite()
{
    QFETCH(std::vector<double>, rho);
    QFETCH(std::vector<double>, thickness);
    const CentralLoopResponse response(squareLoop(100.0), windows(5e-6, 50e-3));
    Eigen::MatrixXd jacobian;
    const std::vector<double> v = response.voltages(earthOf(rho, thickness), jacobian);
    for (double x : v)
        QVERIFY2(std::isfinite(x) && x > 0, qPrintable(QString::number(x)));
    QVERIFY(jacobian.allFinite());
}

void tst_CentralLoopResponse::invalidInputGivesNaN()
{
    const std::vector<Gate> gates = windows(50e-6, 5e-3);
    QVERIFY(!CentralLoopResponse(squareLoop(0.0), gates).isValid());
    QVERIFY(!CentralLoopResponse(squareLoop(100.0, 10.0, 1, 0.0), gates).isValid());
    QVERIFY(!CentralLoopResponse(squareLoop(100.0), {{-1e-3, 1e-3}}).isValid());
    QVERIFY(!CentralLoopResponse(squareLoop(100.0), {{2e-3, 1e-3}}).isValid());
    QVERIFY(std::isnan(CentralLoopResponse(squareLoop(0.0), gates).voltages(earthOf({100}, {})).front()));

    const CentralLoopResponse response(squareLoop(100.0), gates);
    for (const LayeredEarth &bad : {earthOf({}, {}), earthOf({100, 10}, {}), earthOf({100, -1}, {10}),
                                    earthOf({100, 10}, {0}), earthOf({NAN}, {})}) {
        Eigen::MatrixXd jacobian;
        const std::vector<double> v = response.voltages(bad, jacobian);
        QCOMPARE(v.size(), gates.size());
        QVERIFY(std::isnan(v.front()));
    }
}

QTEST_GUILESS_MAIN(tst_CentralLoopResponse)
#include "tst_centralloopresponse.moc"
