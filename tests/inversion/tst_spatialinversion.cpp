// SPDX-License-Identifier: GPL-3.0-or-later
// The spatially constrained inversion of several lines: against the dense
// normal equations of a small linear survey built here (the cross ties go
// through the conjugate gradients, the reference is a dense QR), against the
// line inversion when there are no cross ties, a station on one line pulled
// toward its neighbours on the next, and a layout that does not fit.
#include "LateralInversion.h"
#include "SpatialInversion.h"
#include "TestSupport.h"

#include <Eigen/Dense>

#include <QtTest/QtTest>

#include <cmath>
#include <random>

namespace {

Eigen::MatrixXd kernel(int data, int layers)
{
    Eigen::MatrixXd K(data, layers);
    for (int i = 0; i < data; ++i)
        for (int j = 0; j < layers; ++j)
            K(i, j) = std::exp(-std::pow((j - double(i) * layers / data) / 1.5, 2)) + 1e-3;
    return K;
}

SoundingProblem linearStation(const Eigen::MatrixXd &G, const Eigen::VectorXd &truth, double noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    SoundingProblem p;
    p.observed = G * truth;
    for (Eigen::Index i = 0; i < p.observed.size(); ++i)
        p.observed[i] += noise * gauss(rng);
    p.stdError = Eigen::VectorXd::Constant(G.rows(), noise);
    p.startModel = Eigen::VectorXd::Constant(G.cols(), std::log(30.0));
    p.forward = [G](const Eigen::VectorXd &m, Eigen::MatrixXd *J) {
        if (J)
            *J = G;
        return Eigen::VectorXd(G * m);
    };
    return p;
}

// Nonlinear toy station: d_i = ln(sum_j K_ij / rho_j).
SoundingProblem toyStation(const Eigen::VectorXd &truth, int data, double relativeError)
{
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
    p.observed = forward(truth, nullptr);
    p.stdError = Eigen::VectorXd::Constant(data, relativeError);
    p.startModel = Eigen::VectorXd::Constant(truth.size(), std::log(100.0));
    p.forward = forward;
    return p;
}

Eigen::VectorXd layered(std::initializer_list<double> resistivity)
{
    Eigen::VectorXd m(Eigen::Index(resistivity.size()));
    Eigen::Index j = 0;
    for (double r : resistivity)
        m[j++] = std::log(r);
    return m;
}

// Lines of `perLine` stations `step` m apart along y, lines `gap` m apart in
// x; the neighbours are the pairs of the triangulation of that grid written
// out by hand (each cell split along the same diagonal).
SpatialInversion::Layout grid(int lines, int perLine, double step, double gap)
{
    SpatialInversion::Layout layout;
    for (int l = 0; l < lines; ++l)
        for (int s = 0; s < perLine; ++s) {
            layout.line.push_back(l);
            layout.eastingM.push_back(l * gap);
            layout.northingM.push_back(s * step);
        }
    layout.alongSpacingM.assign(std::size_t(lines * perLine - 1), step);
    auto id = [perLine](int l, int s) { return l * perLine + s; };
    for (int l = 0; l < lines; ++l)
        for (int s = 0; s < perLine; ++s) {
            if (s + 1 < perLine)
                layout.neighbours.emplace_back(id(l, s), id(l, s + 1));
            if (l + 1 < lines) {
                layout.neighbours.emplace_back(id(l, s), id(l + 1, s));
                if (s + 1 < perLine)
                    layout.neighbours.emplace_back(id(l, s), id(l + 1, s + 1));
            }
        }
    return layout;
}

} // namespace

class TestSpatialInversion : public QObject
{
    Q_OBJECT

private slots:
    void fixedLambdaMatchesNormalEquations_data();
    void fixedLambdaMatchesNormalEquations();
    void withoutCrossTiesItIsTheLineInversion();
    void stationPulledTowardNeighboursOnTheNextLine();
    void fitsCarryTheJacobianOfTheirModel_data();
    void fitsCarryTheJacobianOfTheirModel();
    void canceledRunKeepsModelsWithoutJacobians();
    void mismatchedLayoutIsRefused();
};

void TestSpatialInversion::fixedLambdaMatchesNormalEquations_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("perLine");
    QTest::addColumn<double>("gap");
    QTest::addColumn<double>("lateralWeight");
    QTest::newRow("3 x 3, lines 100 m apart") << 3 << 3 << 100.0 << 1.0;
    QTest::newRow("2 x 4, lines 30 m apart, strong ties") << 2 << 4 << 30.0 << 20.0;
    QTest::newRow("4 x 2, lines 500 m apart") << 4 << 2 << 500.0 << 3.0;
}

// The survey's objective
//   sum_s |W(d_s - G_s m_s)|^2 + lambda (sum_s |R m_s|^2 + sum_(a,b) w_ab |m_b - m_a|^2),
// w_ab = lateralWeight * d_ref / max(d_ab, 0.1 d_ref), d_ref the along-line
// spacing, minimised densely here.
void TestSpatialInversion::fixedLambdaMatchesNormalEquations()
{
    QFETCH(int, lines);
    QFETCH(int, perLine);
    QFETCH(double, gap);
    QFETCH(double, lateralWeight);
    const double step = 50.0;
    const SpatialInversion::Layout layout = grid(lines, perLine, step, gap);
    const int S = lines * perLine;
    const int n = 5;
    const double lambda = 1.5;
    std::vector<SoundingProblem> stations;
    std::vector<Eigen::MatrixXd> kernels;
    for (int s = 0; s < S; ++s) {
        Eigen::MatrixXd G = kernel(8 + s % 3, n);
        G(0, s % n) += 0.5;
        kernels.push_back(G);
        stations.push_back(linearStation(G, layered({100, 60 + 7.0 * s, 20, 150, 300}), 0.05, 11 + unsigned(s)));
    }
    Eigen::MatrixXd H = Eigen::MatrixXd::Zero(S * n, S * n);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(S * n);
    auto tie = [&](int a, int b, double w) {
        for (int k = 0; k < n; ++k) {
            const int i = a * n + k, j = b * n + k;
            H(i, i) += lambda * w;
            H(j, j) += lambda * w;
            H(i, j) -= lambda * w;
            H(j, i) -= lambda * w;
        }
    };
    for (int s = 0; s < S; ++s) {
        const Eigen::VectorXd w = stations[std::size_t(s)].stdError.cwiseInverse();
        const Eigen::MatrixXd WG = w.asDiagonal() * kernels[std::size_t(s)];
        H.block(s * n, s * n, n, n) += WG.transpose() * WG;
        rhs.segment(s * n, n) = WG.transpose() * w.asDiagonal() * stations[std::size_t(s)].observed;
        for (int k = 0; k + 1 < n; ++k) {
            const int a = s * n + k, b = a + 1;
            H(a, a) += lambda;
            H(b, b) += lambda;
            H(a, b) -= lambda;
            H(b, a) -= lambda;
        }
    }
    int cross = 0;
    for (const auto &pair : layout.neighbours) {
        const int a = pair.first, b = pair.second;
        const double d = std::hypot(layout.eastingM[b] - layout.eastingM[a], layout.northingM[b] - layout.northingM[a]);
        tie(a, b, lateralWeight * step / std::max(d, 0.1 * step));
        if (layout.line[a] != layout.line[b])
            ++cross;
    }
    const Eigen::VectorXd expected = H.colPivHouseholderQr().solve(rhs);

    SpatialInversion::Settings settings;
    settings.inversion.fixedLambda = lambda;
    settings.inversion.maxIterations = 200;
    settings.inversion.minResistivityOhmM = 1e-30;
    settings.inversion.maxResistivityOhmM = 1e30;
    settings.lateralWeight = lateralWeight;
    const SpatialInversion::Result result = SpatialInversion(settings).run(stations, layout);
    QVERIFY2(result.converged, result.message.c_str());
    QCOMPARE(result.alongTies, lines * (perLine - 1));
    QCOMPARE(result.crossTies, cross);
    QVERIFY(result.conjugateGradientIterations > 0);
    QCOMPARE(int(result.stations.size()), S);
    for (int s = 0; s < S; ++s)
        for (int k = 0; k < n; ++k)
            ORV_COMPARE_NEAR_ABS(result.stations[std::size_t(s)].model[k], expected[s * n + k], 1e-6);
}

// Lines so far apart that the cross ties weigh nothing beside the along-line
// ones... is not the same as none: here the layout has no cross pair at all,
// and each line's models are those of the line inversion of that line.
void TestSpatialInversion::withoutCrossTiesItIsTheLineInversion()
{
    SpatialInversion::Layout layout = grid(2, 5, 40.0, 200.0);
    layout.neighbours.erase(std::remove_if(layout.neighbours.begin(), layout.neighbours.end(),
                                           [&](const std::pair<int, int> &p) {
                                               return layout.line[p.first] != layout.line[p.second];
                                           }),
                            layout.neighbours.end());
    std::vector<SoundingProblem> all, first, second;
    for (int s = 0; s < 10; ++s) {
        const SoundingProblem p = toyStation(layered({100, 100, 20.0 + 4 * s, 20, 200, 200}), 18, 0.02);
        all.push_back(p);
        (s < 5 ? first : second).push_back(p);
    }
    SpatialInversion::Settings settings;
    settings.inversion.fixedLambda = 0.7;
    settings.inversion.maxIterations = 60;
    const SpatialInversion::Result survey = SpatialInversion(settings).run(all, layout);
    QVERIFY2(survey.converged, survey.message.c_str());
    QCOMPARE(survey.crossTies, 0);
    LateralInversion::Settings ls;
    ls.inversion = settings.inversion;
    const LateralInversion::Result a = LateralInversion(ls).run(first, std::vector<double>(4, 40.0));
    const LateralInversion::Result b = LateralInversion(ls).run(second, std::vector<double>(4, 40.0));
    for (int s = 0; s < 10; ++s) {
        const Eigen::VectorXd &line = s < 5 ? a.stations[std::size_t(s)].model : b.stations[std::size_t(s - 5)].model;
        QVERIFY((survey.stations[std::size_t(s)].model - line).cwiseAbs().maxCoeff() < 1e-5);
    }
}

// Two lines over one earth, except that the middle station of line 0 sees a
// conductor. Line by line only its own line holds it back; with the cross
// ties its neighbours on line 1 pull it too, so it ends nearer to them, and
// the tighter the lines the nearer.
void TestSpatialInversion::stationPulledTowardNeighboursOnTheNextLine()
{
    const Eigen::VectorXd background = layered({100, 100, 100, 100, 100, 100});
    const Eigen::VectorXd outlier = layered({100, 100, 10, 10, 100, 100});
    std::vector<SoundingProblem> stations;
    for (int s = 0; s < 10; ++s)
        stations.push_back(toyStation(s == 2 ? outlier : background, 18, 0.02));
    SpatialInversion::Settings settings;
    settings.inversion.fixedLambda = 0.5;
    settings.inversion.maxIterations = 100;
    settings.lateralWeight = 3.0;
    double previous = std::numeric_limits<double>::infinity();
    for (double gap : {1e9, 200.0, 50.0, 10.0}) {
        SpatialInversion::Layout layout = grid(2, 5, 50.0, gap);
        const SpatialInversion::Result r = SpatialInversion(settings).run(stations, layout);
        QVERIFY2(r.converged, r.message.c_str());
        const double distance = (r.stations[2].model - r.stations[7].model).norm();
        QVERIFY2(distance < previous, qPrintable(QStringLiteral("gap %1: %2 after %3").arg(gap).arg(distance).arg(previous)));
        previous = distance;
    }
}

// The survey's iterates keep no Jacobians (each is reduced to its station's
// normal block as it is computed); the fits still carry the Jacobian and the
// response of their own final model, here against the toy's closed form.
void TestSpatialInversion::fitsCarryTheJacobianOfTheirModel_data()
{
    QTest::addColumn<bool>("robust");
    QTest::addColumn<double>("fixedLambda");
    QTest::newRow("Occam, least squares") << false << 0.0;
    QTest::newRow("Occam, Huber") << true << 0.0;
    QTest::newRow("fixed weight") << false << 0.5;
}

void TestSpatialInversion::fitsCarryTheJacobianOfTheirModel()
{
    QFETCH(bool, robust);
    QFETCH(double, fixedLambda);
    std::vector<SoundingProblem> stations;
    for (int s = 0; s < 6; ++s)
        stations.push_back(toyStation(layered({100, 100, 15.0 + 5 * s, 20, 200, 200}), 18, 0.02));
    const SpatialInversion::Layout layout = grid(2, 3, 50.0, 60.0);
    SpatialInversion::Settings settings;
    settings.inversion.robust = robust;
    settings.inversion.fixedLambda = fixedLambda;
    settings.inversion.maxIterations = 40;
    const SpatialInversion::Result r = SpatialInversion(settings).run(stations, layout);
    QVERIFY(r.crossTies > 0);
    QVERIFY2(r.converged, r.message.c_str());
    const Eigen::MatrixXd K = kernel(18, 6);
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const SoundingFit &fit = r.stations[s];
        QVERIFY(fit.hasModel());
        // d_i = ln(sum_j K_ij / rho_j): dd_i/d ln rho_j = -K_ij / rho_j / sum_l K_il / rho_l.
        const Eigen::VectorXd c = (-fit.model.array()).exp().matrix();
        const Eigen::VectorXd sum = K * c;
        QCOMPARE(fit.jacobian.rows(), Eigen::Index(18));
        QCOMPARE(fit.jacobian.cols(), Eigen::Index(6));
        for (int i = 0; i < 18; ++i) {
            ORV_COMPARE_NEAR(fit.predicted[i], std::log(sum[i]), 1e-12);
            for (int j = 0; j < 6; ++j)
                ORV_COMPARE_NEAR(fit.jacobian(i, j), -K(i, j) * c[j] / sum[i], 1e-12);
        }
        // One Jacobian per iteration's accepted step, the start's, and the
        // final model's once more.
        QVERIFY(fit.jacobianCalls >= r.iterations + 2);
    }
}

// A canceled survey run keeps its best models, flagged canceled, but
// computes no Jacobians for them: they are no result to store.
void TestSpatialInversion::canceledRunKeepsModelsWithoutJacobians()
{
    std::vector<SoundingProblem> stations;
    for (int s = 0; s < 6; ++s)
        stations.push_back(toyStation(layered({100, 100, 15.0 + 5 * s, 20, 200, 200}), 18, 0.02));
    const SpatialInversion::Layout layout = grid(2, 3, 50.0, 60.0);
    int reported = 0;
    InversionControl control;
    control.progress = [&](int, double) { ++reported; };
    control.isCanceled = [&] { return reported >= 1; };
    const SpatialInversion::Result r = SpatialInversion().run(stations, layout, control);
    QVERIFY(r.canceled);
    QCOMPARE(r.iterations, 1);
    for (const SoundingFit &fit : r.stations) {
        QCOMPARE(fit.status, FitStatus::Canceled);
        QCOMPARE(fit.model.size(), Eigen::Index(6));
        QVERIFY(fit.model.allFinite());
        QCOMPARE(fit.predicted.size(), Eigen::Index(18));
        QCOMPARE(fit.jacobian.size(), Eigen::Index(0));
    }
}

void TestSpatialInversion::mismatchedLayoutIsRefused()
{
    std::vector<SoundingProblem> stations(4, toyStation(layered({100, 30, 300}), 10, 0.02));
    SpatialInversion::Layout layout = grid(2, 2, 50, 50);
    layout.eastingM.pop_back();
    const SpatialInversion::Result r = SpatialInversion().run(stations, layout);
    QVERIFY(!r.converged);
    QVERIFY(!r.message.empty());
    QCOMPARE(int(r.stations.size()), 4);
    // A refused run is a failed fit for every station: no model stands in for one.
    for (const SoundingFit &fit : r.stations)
        QVERIFY(!fit.hasModel());
}

QTEST_GUILESS_MAIN(TestSpatialInversion)
#include "tst_spatialinversion.moc"
