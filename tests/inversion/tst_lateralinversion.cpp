// SPDX-License-Identifier: GPL-3.0-or-later
// The laterally constrained inversion of a line: against the dense normal
// equations of a small linear line built here, identical soundings, an
// outlier pulled in by the ties, threads, cancel and failing stations.
#include "LateralInversion.h"
#include "Misfit.h"
#include "SmoothInversion.h"
#include "TestSupport.h"

#include <Eigen/Dense>

#include <QtTest/QtTest>

#include <cmath>
#include <random>
#include <stdexcept>

namespace {

Eigen::MatrixXd kernel(int data, int layers)
{
    Eigen::MatrixXd K(data, layers);
    for (int i = 0; i < data; ++i)
        for (int j = 0; j < layers; ++j)
            K(i, j) = std::exp(-std::pow((j - double(i) * layers / data) / 1.5, 2)) + 1e-3;
    return K;
}

// Linear station: d = G m.
SoundingProblem linearStation(const Eigen::MatrixXd &G, const Eigen::VectorXd &truth, double noise, unsigned seed)
{
    // The generator is seeded per station, so every run draws the same noise. Setting stdError to
    // the noise level makes each weighted residual unit-variance.
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    SoundingProblem p;
    p.observed = G * truth;
    for (Eigen::Index i = 0; i < p.observed.size(); ++i)
        p.observed[i] += noise * gauss(rng);
    p.stdError = Eigen::VectorXd::Constant(G.rows(), noise);
    p.startModel = Eigen::VectorXd::Constant(G.cols(), std::log(30.0));
    // The forward model is linear: the Jacobian is G itself whatever m is. This makes the
    // fixed-lambda objective quadratic, so its minimiser can be found exactly by a dense solve. J
    // is written only when the caller passes a pointer.
    p.forward = [G](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
        if (J)
            *J = G;
        return Eigen::VectorXd(G * m);
    };
    return p;
}

// Nonlinear toy station (see tst_smoothinversion): d_i = ln(sum_j K_ij / rho_j).
SoundingProblem toyStation(const Eigen::VectorXd &truth, int data, double relativeError)
{
    // Here c_j = exp(-m_j) is the conductivity, s = K c and d = ln s. Differentiating gives J_ij =
    // -K_ij c_j / s_i. Because the data are logarithms, the constant stdError acts as a relative
    // error.
    const Eigen::MatrixXd K = kernel(data, int(truth.size()));
    auto forward = [K](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
        const Eigen::VectorXd c = (-m.array()).exp().matrix();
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
    // The observed data are the noise-free response of the truth; no Jacobian is requested.
    p.observed = forward(truth, nullptr);
    p.stdError = Eigen::VectorXd::Constant(data, relativeError);
    p.startModel = Eigen::VectorXd::Constant(truth.size(), std::log(100.0));
    p.forward = forward;
    return p;
}

// Turns resistivities in ohm-m into the log-resistivity model vector that the forward functions
// take.
Eigen::VectorXd layered(std::initializer_list<double> resistivity)
{
    Eigen::VectorXd m(Eigen::Index(resistivity.size()));
    Eigen::Index j = 0;
    for (double r : resistivity)
        m[j++] = std::log(r);
    return m;
}

// Re-runs the forward model at the returned model. The stored predicted data and Jacobian must
// match it to 1e-12, and chi must match above max(1, chi) times 1e-12. This shows the fit's fields
// belong to its final model and not to an earlier iterate.
bool consistent(const SoundingProblem &p, const SoundingFit &fit)
{
    Eigen::MatrixXd J;
    const Eigen::VectorXd predicted = p.forward(fit.model, &J);
    return fit.model.allFinite() && (predicted - fit.predicted).cwiseAbs().maxCoeff() < 1e-12 &&
           (J - fit.jacobian).cwiseAbs().maxCoeff() < 1e-12 &&
           std::abs(fit.chi - Misfit::chi(p.observed, predicted, p.stdError)) < 1e-12 * std::max(1.0, fit.chi);
}

} // namespace

class TestLateralInversion : public QObject
{
    Q_OBJECT

private slots:
    void fixedLambdaMatchesNormalEquations_data();
    void fixedLambdaMatchesNormalEquations();
    void identicalSoundingsGiveIdenticalModels();
    void outlierPulledTowardNeighbours();
    void threadsDoNotChangeTheResult();
    void cancelKeepsConsistentState();
    void failingStationIsCarriedByNeighbours();
    void mismatchedInputIsRefused_data();
    void mismatchedInputIsRefused();
};

void TestLateralInversion::fixedLambdaMatchesNormalEquations_data()
{
    // Each spacing vector holds the gaps between neighbouring stations, one fewer than the
    // stations. A reference of 0 makes the reference spacing the median gap.
    QTest::addColumn<QVector<double>>("spacing");
    QTest::addColumn<double>("lateralWeight");
    QTest::addColumn<double>("referenceSpacing");
    QTest::newRow("even spacing") << QVector<double>{50, 50, 50, 50} << 1.0 << 0.0;
    QTest::newRow("uneven spacing, median reference") << QVector<double>{20, 50, 50, 200} << 3.0 << 0.0;
    // The 0.5 m gap is below 0.1 * 25 = 2.5, so the reference formula clamps it. Its weight
    // becomes 0.5 * 25 / 2.5 = 5 instead of 25.
    QTest::newRow("given reference, close pair") << QVector<double>{0.5, 25, 100, 40} << 0.5 << 25.0;
}

// The line's objective
//   sum_s |W(d_s - G_s m_s)|^2 + lambda (sum_s |R m_s|^2 + sum_s w_s |m_{s+1} - m_s|^2),
// w_s = lateralWeight * d_ref / max(d_s, 0.1 d_ref), minimised densely here.
void TestLateralInversion::fixedLambdaMatchesNormalEquations()
{
    QFETCH(QVector<double>, spacing);
    QFETCH(double, lateralWeight);
    QFETCH(double, referenceSpacing);
    const int S = spacing.size() + 1;
    const int n = 6;
    const double lambda = 2.0;
    std::vector<SoundingProblem> stations;
    std::vector<Eigen::MatrixXd> kernels;
    for (int s = 0; s < S; ++s) {
        // Data counts of 9 + s and the bump at column s % n give every station its own kernel. The
        // truth's third layer of 20 + 5s varies along the line.
        Eigen::MatrixXd G = kernel(9 + s, n);
        G(0, s % n) += 0.5; // each station its own kernel
        kernels.push_back(G);
        stations.push_back(linearStation(G, layered({100, 80, 20 + 5.0 * s, 20, 150, 300}), 0.05, 3 + unsigned(s)));
    }
    double dref = referenceSpacing;
    // The upper median is taken. For {20, 50, 50, 200}, sorted[2] = 50, so the first gap's weight
    // is 3 * 50 / 20 = 7.5 and the last gap's is 0.75.
    if (dref <= 0) {
        std::vector<double> sorted(spacing.begin(), spacing.end());
        std::sort(sorted.begin(), sorted.end());
        dref = sorted[sorted.size() / 2];
    }
    // These are the normal equations of the whole line, with one n-block per station. Data misfit
    // and vertical roughness fill the diagonal blocks; lateral ties fill the neighbouring
    // off-diagonal blocks.
    Eigen::MatrixXd H = Eigen::MatrixXd::Zero(S * n, S * n);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(S * n);
    for (int s = 0; s < S; ++s) {
        const Eigen::VectorXd w = stations[std::size_t(s)].stdError.cwiseInverse();
        const Eigen::MatrixXd WG = w.asDiagonal() * kernels[std::size_t(s)];
        H.block(s * n, s * n, n, n) += WG.transpose() * WG;
        // With w the inverse standard errors, this block of the right-hand side is G^T W^T W d.
        rhs.segment(s * n, n) = WG.transpose() * w.asDiagonal() * stations[std::size_t(s)].observed;
        // The vertical roughness R is the first difference of adjacent layers in one station.
        // Adding lambda R^T R puts +lambda on both diagonals and -lambda on the two cross terms of
        // each pair.
        for (int k = 0; k + 1 < n; ++k) {
            const int a = s * n + k, b = a + 1;
            H(a, a) += lambda;
            H(b, b) += lambda;
            H(a, b) -= lambda;
            H(b, a) -= lambda;
        }
    }
    for (int s = 0; s + 1 < S; ++s) {
        // A lateral tie joins the same layer in stations s and s+1, with the gap weight scaled by
        // lambda. It uses the same four-entry pattern as the roughness.
        const double w = lateralWeight * dref / std::max(spacing[s], 0.1 * dref);
        for (int k = 0; k < n; ++k) {
            const int a = s * n + k, b = (s + 1) * n + k;
            H(a, a) += lambda * w;
            H(b, b) += lambda * w;
            H(a, b) -= lambda * w;
            H(b, a) -= lambda * w;
        }
    }
    // Because the objective is quadratic, this single dense solve gives the exact minimiser that
    // the iterative run must reach.
    const Eigen::VectorXd expected = H.colPivHouseholderQr().solve(rhs);

    LateralInversion::Settings settings;
    settings.inversion.fixedLambda = lambda;
    settings.inversion.maxIterations = 200;
    // The resistivity bounds are wide enough never to clip, so the bounded solve has the same
    // minimiser as the unbounded dense one.
    settings.inversion.minResistivityOhmM = 1e-30;
    settings.inversion.maxResistivityOhmM = 1e30;
    settings.lateralWeight = lateralWeight;
    settings.referenceSpacingM = referenceSpacing;
    const LateralInversion::Result result =
        LateralInversion(settings).run(stations, std::vector<double>(spacing.begin(), spacing.end()));
    QVERIFY2(result.converged, result.message.c_str());
    QCOMPARE(int(result.stations.size()), S);
    for (int s = 0; s < S; ++s)
        for (int k = 0; k < n; ++k)
            ORV_COMPARE_NEAR_ABS(result.stations[std::size_t(s)].model[k], expected[s * n + k], 1e-6);
}

void TestLateralInversion::identicalSoundingsGiveIdenticalModels()
{
    const SoundingProblem one = toyStation(layered({100, 100, 100, 20, 20, 20, 300, 300}), 24, 0.02);
    // Seven copies of one sounding, 40 m apart.
    const std::vector<SoundingProblem> stations(7, one);
    const LateralInversion::Result line = LateralInversion().run(stations, std::vector<double>(6, 40.0));
    QVERIFY2(line.converged, line.message.c_str());
    for (const SoundingFit &fit : line.stations)
        QVERIFY((fit.model - line.stations.front().model).cwiseAbs().maxCoeff() < 1e-9);
    // The ties cost nothing between equal models, so the line is the single
    // inversion repeated.
    const SoundingFit single = SmoothInversion().run(one);
    QVERIFY((line.stations.front().model - single.model).cwiseAbs().maxCoeff() < 1e-6);
    ORV_COMPARE_NEAR(line.chi, single.chi, 1e-6);
}

// Station 2 of 5 sees a conductor its neighbours do not: as the lateral
// weight grows its model moves monotonically toward theirs, and without
// ties it is its own single inversion.
void TestLateralInversion::outlierPulledTowardNeighbours()
{
    const Eigen::VectorXd background = layered({100, 100, 100, 100, 100, 100});
    const Eigen::VectorXd outlier = layered({100, 100, 10, 10, 100, 100});
    std::vector<SoundingProblem> stations;
    for (int s = 0; s < 5; ++s)
        stations.push_back(toyStation(s == 2 ? outlier : background, 18, 0.02));
    const std::vector<double> spacing(4, 50.0);
    // Starting at infinity lets the first weight pass the decrease check.
    double previous = std::numeric_limits<double>::infinity();
    double untied = 0;
    for (double weight : {0.0, 1.0, 10.0, 100.0, 1e3, 1e4, 1e5}) {
        LateralInversion::Settings settings;
        settings.inversion.fixedLambda = 0.5;
        settings.inversion.maxIterations = 100;
        settings.lateralWeight = weight;
        const LateralInversion::Result line = LateralInversion(settings).run(stations, spacing);
        QVERIFY2(line.converged, line.message.c_str());
        // The distance is measured, in log-resistivity, from the mean of the two direct
        // neighbours' models.
        const Eigen::VectorXd neighbours = 0.5 * (line.stations[1].model + line.stations[3].model);
        const double distance = (line.stations[2].model - neighbours).norm();
        // The distance must fall strictly at each tenfold step of the weight.
        QVERIFY2(distance < previous, qPrintable(QStringLiteral("weight %1: %2 after %3").arg(weight).arg(distance).arg(previous)));
        previous = distance;
        // With no ties the stations decouple. Station 2 must then match a lone SmoothInversion run
        // with the same inversion settings.
        if (weight == 0.0) {
            untied = distance;
            InversionSettings alone = settings.inversion;
            const SoundingFit single = SmoothInversion(alone).run(stations[2]);
            QVERIFY((single.model - line.stations[2].model).cwiseAbs().maxCoeff() < 1e-5);
        }
    }
    // The untied outlier lies far from its neighbours, and at weight 1e5 it is pulled within a
    // tenth of that distance.
    QVERIFY(untied > 2.0);
    QVERIFY(previous < 0.1 * untied);
}

void TestLateralInversion::threadsDoNotChangeTheResult()
{
    std::vector<SoundingProblem> stations;
    for (int s = 0; s < 12; ++s)
        stations.push_back(toyStation(layered({100, 100, 30.0 + 5 * s, 30, 200, 200}), 18, 0.02));
    const std::vector<double> spacing(11, 25.0);
    InversionControl one;
    one.threads = 1;
    InversionControl two;
    two.threads = 2;
    const LateralInversion::Result a = LateralInversion().run(stations, spacing, one);
    const LateralInversion::Result b = LateralInversion().run(stations, spacing, two);
    QCOMPARE(a.iterations, b.iterations);
    for (std::size_t s = 0; s < stations.size(); ++s)
        QVERIFY((a.stations[s].model - b.stations[s].model).cwiseAbs().maxCoeff() == 0.0);
}

void TestLateralInversion::cancelKeepsConsistentState()
{
    std::vector<SoundingProblem> stations;
    // The data are noise-free and targetChi is 1e-6, so only the cancel request stops the run.
    for (int s = 0; s < 6; ++s)
        stations.push_back(toyStation(layered({300, 300, 10, 10, 10, 1000, 1000}), 20, 0.003));
    int reports = 0;
    double reportedChi = 0;
    InversionControl control;
    // The callback records the number of progress reports and the latest reported chi.
    control.progress = [&](int, double chi) {
        ++reports;
        reportedChi = chi;
    };
    // The run is canceled as soon as the first progress report has arrived, which the test expects
    // after one iteration.
    control.isCanceled = [&] { return reports >= 1; };
    LateralInversion::Settings settings;
    settings.inversion.targetChi = 1e-6;
    const LateralInversion::Result line = LateralInversion(settings).run(stations, std::vector<double>(5, 30.0), control);
    QVERIFY(line.canceled);
    QVERIFY(!line.converged);
    QCOMPARE(line.iterations, 1);
    ORV_COMPARE_NEAR(line.chi, reportedChi, 1e-12);
    double sum = 0;
    int count = 0;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        QVERIFY(line.stations[s].canceled);
        QVERIFY(consistent(stations[s], line.stations[s]));
        sum += std::pow(line.stations[s].chi, 2) * stations[s].dataCount();
        count += stations[s].dataCount();
    }
    // The line's chi is the pooled RMS over all data. For example, two stations of 20 data with
    // chi 1 and 3 give sqrt((20 + 180) / 40) ≈ 2.24.
    ORV_COMPARE_NEAR(line.chi, std::sqrt(sum / count), 1e-12);
}

// A station whose forward always throws is carried through the ties by its
// neighbours in the solve but comes back failed, without a model or a
// misfit; the others are inverted as usual. A station whose forward fails
// only for some models never passes NaN on.
void TestLateralInversion::failingStationIsCarriedByNeighbours()
{
    std::vector<SoundingProblem> stations;
    for (int s = 0; s < 5; ++s)
        stations.push_back(toyStation(layered({100, 100, 20, 20, 100}), 15, 0.02));
    // Station 1 can never be evaluated.
    stations[1].forward = [](const Eigen::VectorXd &, Eigen::MatrixXd *) -> Eigen::VectorXd {
        throw std::runtime_error("broken");
    };
    const auto good = stations[3].forward;
    // Station 3's response gets a NaN in its first datum whenever any layer drops below 12 ohm-m.
    // Its truth stays at 20 or more, so only some trial models hit this.
    stations[3].forward = [good](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
        Eigen::VectorXd d = good(m, J);
        if (m.minCoeff() < std::log(12.0))
            d[0] = std::numeric_limits<double>::quiet_NaN();
        return d;
    };
    // Station 4 has one missing observation.
    stations[4].observed[2] = std::numeric_limits<double>::quiet_NaN();
    // The spacings include a zero, a NaN and a negative gap, and the run must still return a
    // finite chi.
    std::vector<double> spacing{40, 0, std::numeric_limits<double>::quiet_NaN(), -5};
    LateralInversion::Settings settings;
    settings.lateralWeight = 5;
    const LateralInversion::Result line = LateralInversion(settings).run(stations, spacing);
    QVERIFY(std::isfinite(line.chi));
    // Station 1's own data were never computed: it has no model, a status
    // that says so and no misfit, while the others have theirs.
    QCOMPARE(line.stations[1].status, FitStatus::Failed);
    QVERIFY(!line.stations[1].hasModel());
    QVERIFY(!line.stations[1].converged);
    QVERIFY(line.stations[1].predicted.size() == 0);
    QVERIFY(line.stations[1].model.size() == 0);
    QVERIFY(std::isnan(line.stations[1].chi));
    QVERIFY(!line.stations[1].message.empty());
    for (std::size_t s = 0; s < stations.size(); ++s) {
        if (s == 1)
            continue;
        const SoundingFit &fit = line.stations[s];
        QVERIFY(fit.hasModel());
        QVERIFY(fit.model.allFinite() && fit.predicted.allFinite() && fit.jacobian.allFinite());
        QVERIFY(std::isfinite(fit.chi));
        QVERIFY(consistent(stations[s], fit));
    }
}

void TestLateralInversion::mismatchedInputIsRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("spacings missing") << "spacing";
    QTest::newRow("layer counts differ") << "layers";
    QTest::newRow("no forward") << "forward";
}

void TestLateralInversion::mismatchedInputIsRefused()
{
    QFETCH(QString, fault);
    // The base case is valid: three stations of three layers with two 10 m gaps. Each row breaks
    // one thing.
    std::vector<SoundingProblem> stations(3, toyStation(layered({100, 50, 200}), 9, 0.02));
    std::vector<double> spacing(2, 10.0);
    if (fault == "spacing")
        spacing.pop_back();
    else if (fault == "layers")
        stations[2].startModel = Eigen::VectorXd::Constant(5, 4.0);
    else
        stations[0].forward = nullptr;
    // Refused input comes back Failed with a NaN chi, yet still has one entry per station.
    const LateralInversion::Result line = LateralInversion().run(stations, spacing);
    QVERIFY(!line.converged);
    QVERIFY(!line.message.empty());
    QCOMPARE(line.status, FitStatus::Failed);
    QVERIFY(std::isnan(line.chi));
    QCOMPARE(line.stations.size(), stations.size());
    // No station comes back with a model that would pass for a result.
    for (std::size_t s = 0; s < stations.size(); ++s) {
        QCOMPARE(line.stations[s].status, FitStatus::Failed);
        QCOMPARE(line.stations[s].model.size(), 0);
    }
}

// Creates a QCoreApplication, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestLateralInversion)
#include "tst_lateralinversion.moc"
