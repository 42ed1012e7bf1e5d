// SPDX-License-Identifier: GPL-3.0-or-later
// The smooth (Occam) inversion of one sounding on problems whose answer is
// known without the solver: a linear problem against its regularised normal
// equations solved densely here, a nonlinear toy problem with exact data,
// and unusable input that must never produce NaN.
#include "CentralLoopResponse.h"
#include "DataMisfit.h"
#include "DepthOfInvestigation.h"
#include "Misfit.h"
#include "SmoothInversion.h"
#include "TestSupport.h"

#include <Eigen/Dense>

#include <QtTest/QtTest>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

// First-difference operator, (n - 1) x n.
Eigen::MatrixXd firstDifference(int n)
{
    Eigen::MatrixXd R = Eigen::MatrixXd::Zero(std::max(0, n - 1), n);
    for (int k = 0; k + 1 < n; ++k) {
        R(k, k) = -1;
        R(k, k + 1) = 1;
    }
    return R;
}

// The regularised least-squares model of a linear problem d = G m:
// argmin |W(d - G m)|^2 + lambda |R m|^2, from its normal equations.
Eigen::VectorXd closedForm(const Eigen::MatrixXd &G, const Eigen::VectorXd &d, const Eigen::VectorXd &sigma,
                           double lambda)
{
    const Eigen::VectorXd w = sigma.cwiseInverse();
    const Eigen::MatrixXd WG = w.asDiagonal() * G;
    const Eigen::MatrixXd R = firstDifference(int(G.cols()));
    const Eigen::MatrixXd H = WG.transpose() * WG + lambda * R.transpose() * R;
    return H.colPivHouseholderQr().solve(WG.transpose() * w.asDiagonal() * d);
}

struct LinearCase {
    Eigen::MatrixXd G;
    Eigen::VectorXd truth;
    Eigen::VectorXd data;
    Eigen::VectorXd sigma;
};

// A smoothing kernel like a sounding's: datum i sees layers around depth i
// with a tail below, plus reproducible noise.
LinearCase linearCase(int data, int layers, double noise, unsigned seed)
{
    LinearCase c;
    c.G.resize(data, layers);
    for (int i = 0; i < data; ++i)
        for (int j = 0; j < layers; ++j) {
            const double centre = double(i) * layers / data;
            c.G(i, j) = std::exp(-0.5 * std::pow((j - centre) / 2.0, 2)) + 0.05;
        }
    c.truth.resize(layers);
    for (int j = 0; j < layers; ++j)
        c.truth[j] = std::log(100.0) + (j > layers / 3 && j < 2 * layers / 3 ? std::log(0.2) : 0.0);
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    c.sigma = Eigen::VectorXd::Constant(data, noise);
    c.data = c.G * c.truth;
    for (int i = 0; i < data; ++i)
        c.data[i] += noise * gauss(rng);
    return c;
}

SoundingProblem linearProblem(const LinearCase &c)
{
    SoundingProblem p;
    p.observed = c.data;
    p.stdError = c.sigma;
    p.startModel = Eigen::VectorXd::Constant(c.truth.size(), std::log(50.0));
    const Eigen::MatrixXd G = c.G;
    p.forward = [G](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
        if (J)
            *J = G;
        return Eigen::VectorXd(G * m);
    };
    return p;
}

// Nonlinear toy: datum i = ln( sum_j K_ij / rho_j ), a conductance-like
// average of the layers seen by "time" i. Analytic Jacobian.
SoundingProblem toyProblem(const Eigen::VectorXd &trueLnRho, int data, double relativeError)
{
    const int n = int(trueLnRho.size());
    Eigen::MatrixXd K(data, n);
    for (int i = 0; i < data; ++i)
        for (int j = 0; j < n; ++j)
            K(i, j) = std::exp(-std::pow((j - double(i) * n / data) / 1.5, 2)) + 1e-3;
    auto forward = [K](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
        const Eigen::VectorXd c = (-m.array()).exp().matrix(); // 1/rho
        const Eigen::VectorXd s = K * c;
        if (J) {
            *J = Eigen::MatrixXd(K.rows(), K.cols());
            for (Eigen::Index i = 0; i < K.rows(); ++i)
                for (Eigen::Index j = 0; j < K.cols(); ++j)
                    (*J)(i, j) = -K(i, j) * c[j] / s[i];
        }
        return Eigen::VectorXd(s.array().log().matrix());
    };
    SoundingProblem p;
    p.observed = forward(trueLnRho, nullptr);
    p.stdError = Eigen::VectorXd::Constant(data, relativeError);
    p.startModel = Eigen::VectorXd::Constant(n, std::log(100.0));
    p.forward = forward;
    return p;
}

// Thicknesses of n layers growing geometrically from firstM to a total of
// bottomM (the top of the half-space).
std::vector<double> geometricThicknesses(int n, double firstM, double bottomM)
{
    double lo = 1.0, hi = 2.0;
    for (int i = 0; i < 100; ++i) {
        const double q = 0.5 * (lo + hi);
        const double total = firstM * (std::pow(q, n - 1) - 1) / (q - 1);
        (total > bottomM ? hi : lo) = q;
    }
    std::vector<double> t;
    for (int j = 0; j + 1 < n; ++j)
        t.push_back(firstM * std::pow(lo, j));
    return t;
}

// One central-loop sounding of the real forward model, inverted in ln V:
// 100 m square loop, 10 A, 24 gates from 10 us to 10 ms, 1 % Gaussian noise
// and a 3 % error floor, 25 layers down to 500 m.
struct TemSounding {
    std::shared_ptr<CentralLoopResponse> response;
    std::vector<double> thicknessM;
    SoundingProblem problem;
};

TemSounding temSounding(const LayeredEarth &truth, unsigned seed)
{
    LoopSystem loop;
    loop.loopSideM = 100;
    loop.loopWidthM = 100;
    loop.turns = 1;
    loop.rxAreaM2 = 100;
    loop.currentA = 10;
    const int gates = 24;
    std::vector<Gate> windows;
    for (int k = 0; k < gates; ++k)
        windows.push_back(Gate{1e-5 * std::pow(1000.0, double(k) / gates), 1e-5 * std::pow(1000.0, (k + 1.0) / gates)});
    TemSounding t;
    t.response = std::make_shared<CentralLoopResponse>(loop, windows);
    t.thicknessM = geometricThicknesses(25, 3.0, 500.0);
    const std::vector<double> v = t.response->voltages(truth);
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    t.problem.observed.resize(gates);
    for (int i = 0; i < gates; ++i)
        t.problem.observed[i] = std::log(v[std::size_t(i)] * (1 + 0.01 * gauss(rng)));
    t.problem.stdError = Eigen::VectorXd::Constant(gates, 0.03);
    t.problem.startModel = Eigen::VectorXd::Constant(25, std::log(50.0));
    const std::shared_ptr<CentralLoopResponse> response = t.response;
    const std::vector<double> thickness = t.thicknessM;
    t.problem.forward = [response, thickness](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
        LayeredEarth earth;
        earth.thicknessM = thickness;
        for (Eigen::Index j = 0; j < m.size(); ++j)
            earth.resistivityOhmM.push_back(std::exp(m[j]));
        const std::vector<double> v = J ? response->voltages(earth, *J) : response->voltages(earth);
        Eigen::VectorXd d(Eigen::Index(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) {
            d[Eigen::Index(i)] = std::log(v[i]);
            if (J)
                J->row(Eigen::Index(i)) /= v[i]; // d ln V / d ln rho
        }
        return d;
    };
    return t;
}

bool allFinite(const SoundingFit &fit)
{
    return fit.model.allFinite() && fit.predicted.allFinite() && fit.jacobian.allFinite() && std::isfinite(fit.chi) &&
           std::isfinite(fit.lambda) && std::isfinite(fit.roughness);
}

} // namespace

class TestSmoothInversion : public QObject
{
    Q_OBJECT

private slots:
    void fixedLambdaMatchesNormalEquations_data();
    void fixedLambdaMatchesNormalEquations();
    void occamReachesTargetSmoothly_data();
    void occamReachesTargetSmoothly();
    void nonlinearToyRecoversModel_data();
    void nonlinearToyRecoversModel();
    void boundsHold();
    void recoversLayeredEarthFromRealForward();
    void badInputNeverGivesNaN_data();
    void badInputNeverGivesNaN();
    void cancelKeepsConsistentState();
    void misfitIsRmsOfNormalisedResiduals();
    void huberMisfit_data();
    void huberMisfit();
    void robustFixedLambdaIsHuberMinimum();
    void robustMisfitKeepsTheModelOfTheOtherData();
};

void TestSmoothInversion::fixedLambdaMatchesNormalEquations_data()
{
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("layers");
    QTest::addColumn<double>("lambda");
    QTest::newRow("overdetermined, light") << 30 << 10 << 0.1;
    QTest::newRow("overdetermined, heavy") << 30 << 10 << 100.0;
    QTest::newRow("underdetermined like a sounding") << 20 << 28 << 1.0;
    QTest::newRow("one layer") << 8 << 1 << 1.0;
}

void TestSmoothInversion::fixedLambdaMatchesNormalEquations()
{
    QFETCH(int, data);
    QFETCH(int, layers);
    QFETCH(double, lambda);
    const LinearCase c = linearCase(data, layers, 0.05, 11);
    InversionSettings settings;
    settings.fixedLambda = lambda;
    settings.maxIterations = 200;
    // Bounds far outside the answer: the transform must not bias it.
    settings.minResistivityOhmM = 1e-30;
    settings.maxResistivityOhmM = 1e30;
    const SoundingFit fit = SmoothInversion(settings).run(linearProblem(c));
    const Eigen::VectorXd expected = closedForm(c.G, c.data, c.sigma, lambda);
    QVERIFY(fit.converged);
    QCOMPARE(fit.model.size(), expected.size());
    for (int j = 0; j < layers; ++j)
        ORV_COMPARE_NEAR_ABS(fit.model[j], expected[j], 1e-6);
    ORV_COMPARE_NEAR(fit.chi, Misfit::chi(c.data, c.G * expected, c.sigma), 1e-6);
}

void TestSmoothInversion::occamReachesTargetSmoothly_data()
{
    QTest::addColumn<double>("target");
    QTest::newRow("chi 1") << 1.0;
    QTest::newRow("chi 2") << 2.0;
}

// Occam on a linear problem: the kept model is the regularised solution at
// the weight it reports, its chi is at the target, and a 50 % larger weight
// would miss the target (it is the smoothest model that fits).
void TestSmoothInversion::occamReachesTargetSmoothly()
{
    QFETCH(double, target);
    const LinearCase c = linearCase(40, 28, 0.02, 5);
    InversionSettings settings;
    settings.targetChi = target;
    settings.minResistivityOhmM = 1e-30;
    settings.maxResistivityOhmM = 1e30;
    settings.smoothingIterations = 4;
    const SoundingFit fit = SmoothInversion(settings).run(linearProblem(c));
    QVERIFY2(fit.converged, fit.message.c_str());
    QVERIFY(fit.lambda > 0);
    QVERIFY(fit.chi <= target * (1 + settings.targetTolerance));
    QVERIFY(fit.chi >= 0.85 * target);
    const Eigen::VectorXd expected = closedForm(c.G, c.data, c.sigma, fit.lambda);
    for (int j = 0; j < expected.size(); ++j)
        ORV_COMPARE_NEAR_ABS(fit.model[j], expected[j], 1e-3);
    const Eigen::VectorXd smoother = closedForm(c.G, c.data, c.sigma, 1.5 * fit.lambda);
    QVERIFY(Misfit::chi(c.data, c.G * smoother, c.sigma) > target * (1 + settings.targetTolerance) * 0.98);
}

void TestSmoothInversion::nonlinearToyRecoversModel_data()
{
    QTest::addColumn<QVector<double>>("resistivity");
    QTest::newRow("uniform 300") << QVector<double>{300, 300, 300, 300};
    QTest::newRow("conductor in the middle") << QVector<double>{100, 100, 10, 10, 100, 100};
    QTest::newRow("resistive base") << QVector<double>{20, 20, 50, 200, 1000};
}

// Exact data and a tiny fixed weight: the model that made the data is the
// answer (the problem is overdetermined and well conditioned).
void TestSmoothInversion::nonlinearToyRecoversModel()
{
    QFETCH(QVector<double>, resistivity);
    Eigen::VectorXd truth(resistivity.size());
    for (int j = 0; j < resistivity.size(); ++j)
        truth[j] = std::log(resistivity[j]);
    InversionSettings settings;
    settings.fixedLambda = 1e-10;
    settings.maxIterations = 100;
    const SoundingFit fit = SmoothInversion(settings).run(toyProblem(truth, 4 * int(truth.size()), 0.01));
    QVERIFY(fit.converged);
    QVERIFY(fit.chi < 1e-3);
    for (int j = 0; j < truth.size(); ++j)
        ORV_COMPARE_NEAR_ABS(fit.model[j], truth[j], 1e-3);
    // The Jacobian handed back is the forward's at the kept model.
    QCOMPARE(fit.jacobian.rows(), fit.predicted.size());
    QVERIFY(fit.jacobianCalls >= 2);
}

// A layer far beyond the upper bound: the model stays inside 0.1..1e5 and
// pins that layer near the bound.
void TestSmoothInversion::boundsHold()
{
    Eigen::VectorXd truth(4);
    truth << std::log(50.0), std::log(1e8), std::log(1e8), std::log(50.0);
    InversionSettings settings;
    settings.fixedLambda = 1e-6;
    settings.maxIterations = 60;
    const SoundingFit fit = SmoothInversion(settings).run(toyProblem(truth, 16, 0.01));
    QVERIFY(allFinite(fit));
    for (int j = 0; j < fit.model.size(); ++j) {
        QVERIFY(fit.model[j] >= std::log(0.1) - 1e-12);
        QVERIFY(fit.model[j] <= std::log(1e5) + 1e-12);
    }
    QVERIFY(fit.model[1] > std::log(1e4));
}

// 100 ohm-m (40 m) over 20 ohm-m (80 m) over 300 ohm-m, from the real
// central-loop forward model with noise: the conductor is found where it is.
void TestSmoothInversion::recoversLayeredEarthFromRealForward()
{
    LayeredEarth truth;
    truth.resistivityOhmM = {100, 20, 300};
    truth.thicknessM = {40, 80};
    const TemSounding t = temSounding(truth, 3);
    const SoundingFit fit = SmoothInversion().run(t.problem);
    QVERIFY2(fit.converged, fit.message.c_str());
    QVERIFY(fit.chi <= 1.02);
    double top = 0;
    double leastRho = std::numeric_limits<double>::infinity();
    double leastCentre = 0;
    for (int j = 0; j < fit.model.size(); ++j) {
        const double bottom = j + 1 < fit.model.size() ? top + t.thicknessM[std::size_t(j)] : top + 1e9;
        const double rho = std::exp(fit.model[j]);
        if (top <= 15 && bottom > 15)
            QVERIFY2(std::abs(rho / 100 - 1) <= 0.25, qPrintable(QString::number(rho)));
        if (bottom <= 250 && rho < leastRho) {
            leastRho = rho;
            leastCentre = 0.5 * (top + bottom);
        }
        top = bottom;
    }
    QVERIFY2(leastCentre >= 40 && leastCentre <= 120, qPrintable(QString::number(leastCentre)));
    QVERIFY2(leastRho >= 10 && leastRho <= 35, qPrintable(QString::number(leastRho)));
    QVERIFY(DepthOfInvestigation::depthM(fit.jacobian, t.problem.stdError, t.thicknessM) >= 150);
    // An analytic Jacobian per iteration: a handful of forward calls in all.
    QVERIFY(fit.jacobianCalls + fit.forwardCalls <= 20);
}

void TestSmoothInversion::badInputNeverGivesNaN_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("NaN and infinite data") << "nan-data";
    QTest::newRow("zero, negative and NaN errors") << "bad-errors";
    QTest::newRow("no usable datum") << "no-data";
    QTest::newRow("forward throws always") << "throws";
    QTest::newRow("forward throws for very conductive models") << "throws-sometimes";
    QTest::newRow("forward gives NaN for resistive models") << "nan-sometimes";
    QTest::newRow("forward gives NaN in the Jacobian") << "nan-jacobian";
    QTest::newRow("forward gives the wrong size") << "wrong-size";
    QTest::newRow("no forward") << "no-forward";
    QTest::newRow("no layers") << "no-layers";
    QTest::newRow("NaN start model") << "nan-start";
}

void TestSmoothInversion::badInputNeverGivesNaN()
{
    QFETCH(QString, fault);
    Eigen::VectorXd truth(5);
    truth << std::log(100.0), std::log(100.0), std::log(10.0), std::log(10.0), std::log(300.0);
    SoundingProblem p = toyProblem(truth, 15, 0.03);
    const auto good = p.forward;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (fault == "nan-data") {
        p.observed[2] = nan;
        p.observed[5] = std::numeric_limits<double>::infinity();
    } else if (fault == "bad-errors") {
        p.stdError[0] = 0;
        p.stdError[1] = -0.1;
        p.stdError[2] = nan;
    } else if (fault == "no-data") {
        p.observed.setConstant(nan);
    } else if (fault == "throws") {
        p.forward = [](const Eigen::VectorXd &, Eigen::MatrixXd *) -> Eigen::VectorXd {
            throw std::runtime_error("no convergence");
        };
    } else if (fault == "throws-sometimes") {
        p.forward = [good](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
            if (m.minCoeff() < std::log(5.0))
                throw std::runtime_error("too conductive");
            return good(m, J);
        };
    } else if (fault == "nan-sometimes") {
        p.forward = [good, nan](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
            Eigen::VectorXd d = good(m, J);
            if (m.maxCoeff() > std::log(150.0))
                d[0] = nan;
            return d;
        };
    } else if (fault == "nan-jacobian") {
        p.forward = [good, nan](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
            Eigen::VectorXd d = good(m, J);
            if (J && m[2] < std::log(50.0))
                (*J)(0, 0) = nan;
            return d;
        };
    } else if (fault == "wrong-size") {
        p.forward = [](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
            if (J)
                *J = Eigen::MatrixXd::Zero(3, m.size());
            return Eigen::VectorXd(Eigen::VectorXd::Zero(3));
        };
    } else if (fault == "no-forward") {
        p.forward = nullptr;
    } else if (fault == "no-layers") {
        p.startModel.resize(0);
    } else if (fault == "nan-start") {
        p.startModel[1] = nan;
    }
    const SoundingFit fit = SmoothInversion().run(p);
    if (!fit.converged)
        QVERIFY(!fit.message.empty());
    if (!fit.hasModel()) {
        // No model, and no number that could pass for one.
        QCOMPARE(fit.status, FitStatus::Failed);
        QCOMPARE(fit.model.size(), 0);
        QCOMPARE(fit.predicted.size(), 0);
        QVERIFY(std::isnan(fit.chi));
    } else {
        QVERIFY2(allFinite(fit), qPrintable(fault));
        QCOMPARE(fit.model.size(), p.startModel.size());
        for (int j = 0; j < fit.model.size(); ++j)
            QVERIFY(fit.model[j] >= std::log(0.1) - 1e-12 && fit.model[j] <= std::log(1e5) + 1e-12);
        // What comes back is one consistent state: the predicted data are the
        // forward response of the kept model, and chi is their misfit.
        QCOMPARE(fit.predicted.size(), p.observed.size());
        ORV_COMPARE_NEAR(fit.chi, Misfit::chi(p.observed, fit.predicted, p.stdError), 1e-12);
    }
    if (fault == "nan-data" || fault == "bad-errors" || fault == "throws-sometimes")
        QVERIFY2(fit.converged && fit.status == FitStatus::Converged, fit.message.c_str());
    if (fault == "throws" || fault == "wrong-size" || fault == "no-data" || fault == "no-forward" ||
        fault == "no-layers")
        QCOMPARE(fit.status, FitStatus::Failed);
}

void TestSmoothInversion::cancelKeepsConsistentState()
{
    Eigen::VectorXd truth(8);
    truth << 4.6, 4.6, 4.6, 2.3, 2.3, 2.3, 5.7, 5.7;
    const SoundingProblem p = toyProblem(truth, 24, 0.005);
    int reports = 0;
    double lastChi = 0;
    InversionControl control;
    control.progress = [&](int iteration, double chi) {
        ++reports;
        QCOMPARE(iteration, reports);
        lastChi = chi;
    };
    control.isCanceled = [&] { return reports >= 2; };
    InversionSettings settings;
    settings.targetChi = 1e-6; // out of reach: only the cancel stops it early
    const SoundingFit fit = SmoothInversion(settings).run(p, control);
    QVERIFY(fit.canceled);
    QVERIFY(!fit.converged);
    QCOMPARE(fit.iterations, 2);
    QCOMPARE(reports, 2);
    QVERIFY(allFinite(fit));
    Eigen::MatrixXd J;
    const Eigen::VectorXd predicted = p.forward(fit.model, &J);
    for (int i = 0; i < predicted.size(); ++i)
        ORV_COMPARE_NEAR_ABS(fit.predicted[i], predicted[i], 1e-12);
    QVERIFY((fit.jacobian - J).cwiseAbs().maxCoeff() < 1e-12);
    ORV_COMPARE_NEAR(fit.chi, lastChi, 1e-12);
    ORV_COMPARE_NEAR(fit.chi, Misfit::chi(p.observed, predicted, p.stdError), 1e-12);
}

void TestSmoothInversion::misfitIsRmsOfNormalisedResiduals()
{
    Eigen::VectorXd observed(4), predicted(4), sigma(4);
    observed << 1, 2, 3, std::numeric_limits<double>::quiet_NaN();
    predicted << 1.1, 1.8, 3, 7;
    sigma << 0.1, 0.1, 0.5, 0.1;
    // Residuals 1, 2, 0 over three weighted data: sqrt(5/3).
    ORV_COMPARE_NEAR(Misfit::chi(observed, predicted, sigma), std::sqrt(5.0 / 3.0), 1e-12);
    sigma[1] = 0; // that datum leaves: sqrt(1/2)
    ORV_COMPARE_NEAR(Misfit::chi(observed, predicted, sigma), std::sqrt(0.5), 1e-12);
    predicted[0] = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(std::isinf(Misfit::chi(observed, predicted, sigma)));
}

void TestSmoothInversion::huberMisfit_data()
{
    QTest::addColumn<bool>("robust");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("term");
    QTest::addColumn<double>("weight");
    // Huber (1964) with c = 2: r^2 inside, 2c|r| - c^2 outside, w = min(1, c/|r|).
    QTest::newRow("least squares, large") << false << -5.0 << 25.0 << 1.0;
    QTest::newRow("huber, inside") << true << 1.5 << 2.25 << 1.0;
    QTest::newRow("huber, at the threshold") << true << -2.0 << 4.0 << 1.0;
    QTest::newRow("huber, outside") << true << 3.0 << 8.0 << 2.0 / 3.0;
    QTest::newRow("huber, far outside, negative") << true << -80.0 << 316.0 << 0.025;
}

void TestSmoothInversion::huberMisfit()
{
    QFETCH(bool, robust);
    QFETCH(double, r);
    QFETCH(double, term);
    QFETCH(double, weight);
    const DataMisfit misfit(robust ? DataMisfit::Kind::Huber : DataMisfit::Kind::LeastSquares, 2.0);
    ORV_COMPARE_NEAR(misfit.term(r), term, 1e-14);
    ORV_COMPARE_NEAR(misfit.weight(r), weight, 1e-14);
    // The reweighted quadratic at r equals rho at r and lies above it
    // elsewhere: a step that lowers it lowers the misfit.
    for (double x : {-100.0, -3.0, -0.5, 0.0, 1.0, 2.5, 10.0, 300.0}) {
        const double majoriser = weight * x * x + (term - weight * r * r);
        QVERIFY2(majoriser >= misfit.term(x) - 1e-9 * std::max(1.0, std::fabs(majoriser)),
                 qPrintable(QStringLiteral("r0 %1, r %2").arg(r).arg(x)));
    }
}

// A fixed weight and the robust misfit on a linear problem with one wild
// datum: the model is the minimum of sum rho(r_i) + lambda |R m|^2, checked
// by that convex function's gradient, written out here from its definition.
void TestSmoothInversion::robustFixedLambdaIsHuberMinimum()
{
    LinearCase c = linearCase(30, 10, 0.05, 3);
    c.data[12] += 50 * c.sigma[12];
    const double lambda = 1.0, threshold = 2.0;
    InversionSettings settings;
    settings.fixedLambda = lambda;
    settings.maxIterations = 200;
    settings.robust = true;
    settings.robustThreshold = threshold;
    settings.minResistivityOhmM = 1e-30;
    settings.maxResistivityOhmM = 1e30;
    const SoundingFit fit = SmoothInversion(settings).run(linearProblem(c));
    QVERIFY2(fit.hasModel(), fit.message.c_str());
    const auto gradient = [&](const Eigen::VectorXd &m) {
        const Eigen::MatrixXd R = firstDifference(int(m.size()));
        Eigen::VectorXd g = 2 * lambda * R.transpose() * R * m;
        for (int i = 0; i < c.data.size(); ++i) {
            const double r = (c.data[i] - c.G.row(i).dot(m)) / c.sigma[i];
            const double psi = std::fabs(r) <= threshold ? 2 * r : 2 * threshold * (r > 0 ? 1 : -1);
            g -= psi / c.sigma[i] * c.G.row(i).transpose();
        }
        return g;
    };
    const Eigen::VectorXd leastSquares = closedForm(c.G, c.data, c.sigma, lambda);
    const double scale = gradient(leastSquares).norm();
    QVERIFY(scale > 1.0); // the wild datum moves the least-squares model away from the minimum
    QVERIFY2(gradient(fit.model).norm() < 1e-4 * scale,
             qPrintable(QStringLiteral("%1 of %2").arg(gradient(fit.model).norm()).arg(scale)));
}

// Exact data of a known earth, one datum ten times too large: with the
// robust misfit the model is close to the one the clean data give, and fits
// the other data; least squares is pulled away from it.
void TestSmoothInversion::robustMisfitKeepsTheModelOfTheOtherData()
{
    Eigen::VectorXd truth(8);
    truth << 4.6, 4.6, 4.6, 2.3, 2.3, 2.3, 5.7, 5.7;
    const SoundingProblem clean = toyProblem(truth, 24, 0.03);
    SoundingProblem p = clean;
    p.observed[11] += std::log(10.0);
    InversionSettings settings;
    const SoundingFit reference = SmoothInversion(settings).run(clean);
    settings.robust = true;
    const SoundingFit robust = SmoothInversion(settings).run(p);
    settings.robust = false;
    const SoundingFit plain = SmoothInversion(settings).run(p);
    QVERIFY(reference.hasModel() && robust.hasModel() && plain.hasModel());
    const double robustOff = (robust.model - reference.model).cwiseAbs().maxCoeff();
    const double plainOff = (plain.model - reference.model).cwiseAbs().maxCoeff();
    double others = 0;
    for (int i = 0; i < p.observed.size(); ++i)
        if (i != 11)
            others += std::pow((p.observed[i] - robust.predicted[i]) / p.stdError[i], 2);
    others = std::sqrt(others / (p.observed.size() - 1));
    qInfo("largest ln rho difference from the clean data's model: robust %.3f, least squares %.3f; "
          "chi of the other data %.3f (robust), status %s",
          robustOff, plainOff, others, fitStatusName(robust.status));
    QVERIFY(robustOff < 0.3);
    QVERIFY(plainOff > 2 * robustOff);
    QVERIFY(others <= 1.0);
}

QTEST_GUILESS_MAIN(TestSmoothInversion)
#include "tst_smoothinversion.moc"
