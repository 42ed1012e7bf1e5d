// SPDX-License-Identifier: GPL-3.0-or-later
#include "OccamSolver.h"

#include "BlockTridiagonalFactor.h"
#include "DataMisfit.h"
#include "Misfit.h"
#include "ResistivityBounds.h"

#include <Eigen/Cholesky>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs body(i) for i in [0, count) on up to `threads` threads (the calling
// thread is one of them). body must not throw.
void parallelFor(int count, int threads, const std::function<void(int)> &body)
{
    threads = std::max(1, std::min(threads, count));
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++)
            body(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();
}

// One station's fixed data, cleaned once: unweighted data become 0 so that
// products with their zero weight stay 0 (never NaN).
struct Station
{
    const SoundingProblem *problem = nullptr;
    Eigen::VectorXd observed;
    Eigen::VectorXd weights; // 1/stdError, or 0 for a datum without weight
    Eigen::VectorXd reference; // the tie's reference model, empty without a tie
    double referenceWeight = 0;
    int weighted = 0;
    bool usable = true; // false once its forward failed at every start tried
    int forwardCalls = 0;
    int jacobianCalls = 0;
};

// One station at one model.
struct StationState
{
    Eigen::VectorXd m;         // ln rho, within the bounds
    Eigen::VectorXd predicted; // empty while never evaluated
    Eigen::MatrixXd J;         // d predicted / d m, when evaluated with the Jacobian and kept
    double sumSq = 0;          // sum of squared weighted residuals
    double phi = 0;            // the data misfit minimised (DataMisfit), sumSq for least squares
    bool ok = false;
    // The station's share of the linearised misfit at this model (with its
    // blocks in LineState): |r|^2 of the reweighted residuals r and the
    // IRLS majoriser's constant phi - |r|^2.
    double residualSq = 0;
    double offset = 0;
};

// The whole line at one iterate.
struct LineState
{
    std::vector<StationState> st;
    bool ok = false;
    bool hasJacobian = false;
    double sumSq = 0;
    double phi = 0;
    double chi = kInf; // sqrt(phi / N)
    double roughness = 0;
    // Each station's share of the linearised system at this iterate, with
    // G = diag(g) J the weighted Jacobian (g the data weights times the
    // square root of the IRLS weights of the residuals) and r the
    // reweighted residuals: G'G (the lower triangle of its n x n block,
    // column by column) and G'r, station after station; empty until formed.
    // One allocation each for all stations: freed whole, the space serves
    // the next iterate's (or the factor's) without fragmenting the heap.
    Eigen::VectorXd normals;
    Eigen::VectorXd gradients;
    void releaseDataTerm()
    {
        normals = Eigen::VectorXd();
        gradients = Eigen::VectorXd();
    }
    double objective(double lambda) const { return phi + lambda * roughness; }
};

class Run
{
public:
    Run(const InversionSettings &settings, const std::vector<const SoundingProblem *> &problems,
        const std::vector<OccamSolver::Tie> &ties, bool tiesValid, const InversionControl &control)
        : m_settings(settings), m_tiesValid(tiesValid), m_control(control),
          m_bounds(settings.minResistivityOhmM, settings.maxResistivityOhmM),
          m_misfit(settings.robust ? DataMisfit::Kind::Huber : DataMisfit::Kind::LeastSquares,
                   settings.robustThreshold)
    {
        m_stations.resize(problems.size());
        for (std::size_t s = 0; s < problems.size(); ++s) {
            Station &st = m_stations[s];
            st.problem = problems[s];
            st.weights = Misfit::weights(st.problem->observed, st.problem->stdError);
            st.observed = Eigen::VectorXd::Zero(st.problem->observed.size());
            for (Eigen::Index i = 0; i < st.observed.size(); ++i) {
                if (st.weights[i] != 0) {
                    st.observed[i] = st.problem->observed[i];
                    ++st.weighted;
                }
            }
            m_weightedTotal += st.weighted;
            const double tie = st.problem->referenceWeight;
            if (std::isfinite(tie) && tie > 0 && st.problem->referenceModel.size() == st.problem->startModel.size() &&
                st.problem->referenceModel.allFinite()) {
                st.reference = m_bounds.clamp(st.problem->referenceModel);
                st.referenceWeight = tie;
            }
        }
        // Ties between consecutive stations go into the block-tridiagonal
        // matrix (m_chain[s] ties s and s + 1); all others are cross ties.
        const int S = int(m_stations.size());
        m_chain.assign(std::size_t(std::max(0, S - 1)), 0.0);
        for (const OccamSolver::Tie &t : ties) {
            if (t.a < 0 || t.b < 0 || t.a >= S || t.b >= S || t.a == t.b || !std::isfinite(t.weight)) {
                m_tiesValid = false;
                continue;
            }
            if (!(t.weight > 0))
                continue;
            const int a = std::min(t.a, t.b), b = std::max(t.a, t.b);
            if (b == a + 1)
                m_chain[std::size_t(a)] += t.weight;
            else
                m_cross.push_back(OccamSolver::Tie{a, b, t.weight});
        }
        m_matrixFree = !m_cross.empty();
    }

    long conjugateGradientIterations() const { return m_cgIterations; }

    OccamSolver::Outcome run();

private:
    int stationCount() const { return int(m_stations.size()); }
    int layers() const { return m_layers; }

    // Station s of the iterate; with the Jacobian on the matrix-free path,
    // line's data term must be allocated.
    void evaluateStation(int s, LineState &line, bool withJacobian);
    // Forms the station's share of the linearised system from its Jacobian
    // (line.normals and gradients sized).
    void reduce(int s, LineState &line, const Eigen::MatrixXd &J) const;
    void allocateDataTerm(LineState &line) const;
    void evaluate(LineState &line, bool withJacobian);
    double roughness(const LineState &line) const;
    bool start(LineState &line);

    // The linearised system at the current iterate.
    void linearise(LineState &line);
    // Lower triangle of one station's n x n block, and where (r, k), r >= k,
    // lies in it (column k holds rows k..n-1, as the sparse matrix does).
    Eigen::Index packedSize() const { return Eigen::Index(m_layers) * (m_layers + 1) / 2; }
    Eigen::Index packedAt(int r, int k) const { return Eigen::Index(k) * m_layers - Eigen::Index(k) * (k - 1) / 2 + (r - k); }
    double normal(int s, int r, int k) const
    {
        return m_linearisedAt->normals[Eigen::Index(s) * packedSize() + packedAt(r, k)];
    }
    // The regulariser's block of station s at (r, k), r >= k.
    double regulariser(int s, int r, int k) const
    {
        return r == k ? m_regDiagonal[Eigen::Index(s) * m_layers + k] : r == k + 1 ? -1.0 : 0.0;
    }
    // The sparse system's pattern and its analysis, made when the first
    // solve needs them and kept for the run (released with the rest of the
    // linearisation before the outcome is made: rebuilding it at every
    // iteration left the heap fragmented and the peak higher).
    bool analyse();
    void releaseSystem();
    void releaseLinearisation();
    bool solveFor(double lambda, Eigen::VectorXd &delta);
    // The normal matrix's entry (r, k), r >= k, of station s's block at
    // lambda (ridge and damping included; a held parameter's row and column
    // are those of the identity).
    double blockEntry(int s, int r, int k, double lambda, double ridge) const;
    // y = H x without forming H (the matrix-free path): the stations'
    // blocks, the chain and the cross ties.
    void applyNormal(double lambda, double ridge, const Eigen::VectorXd &x, Eigen::VectorXd &y) const;
    // The chain part of H (the blocks and the ties s -- s+1), factored.
    bool factorChain(double lambda, double ridge);
    bool conjugateGradients(double lambda, double ridge, const Eigen::VectorXd &rhs, Eigen::VectorXd &delta);
    // The Jacobians of the best iterate, one station at a time (the
    // matrix-free path keeps none during the run).
    void recomputeJacobians(LineState &best);
    // Clamping with care: a parameter at a bound whose step points out of
    // the range is held there and the step re-solved without it, so the
    // other parameters do not move as if it had gone on.
    bool holdAtBounds(const LineState &line, double lambda, Eigen::VectorXd &delta);
    // The linearised misfit along a step d, as a function of the fraction f
    // taken: phi(f) = constant - 2 f linear + f^2 quadratic.
    struct StepMisfit
    {
        double constant = 0;
        double linear = 0;
        double quadratic = 0;
    };
    StepMisfit linearisedAlong(const Eigen::VectorXd &step) const;
    double linearisedChi(const StepMisfit &along, double fraction) const;
    double linearisedChi(const Eigen::VectorXd &delta) const { return linearisedChi(linearisedAlong(delta), 1.0); }
    // The matrix-free path frees the current iterate's share of the
    // linearisation while the line search evaluates trial iterates (each
    // trial forms its own), and forms it again only if the damped steps
    // need it.
    void releaseDataTerm(LineState &line);
    bool reformDataTerm(LineState &line);
    // The Occam choice of lambda for a goal misfit; fills delta. False when
    // no lambda gave a usable step.
    bool searchLambda(double goal, double &lambda, Eigen::VectorXd &delta);

    bool atTarget(double chi) const { return chi <= m_settings.targetChi * (1.0 + m_settings.targetTolerance); }
    bool acceptable(const LineState &trial, const LineState &current, double lambda) const;
    LineState stepped(const LineState &from, const Eigen::VectorXd &delta, double fraction) const;
    // Moves the best iterate's models, predictions and Jacobians into the outcome.
    OccamSolver::Outcome finish(LineState &best, FitStatus status, const std::string &message);
    OccamSolver::Outcome failed(const std::string &message);

    InversionSettings m_settings;
    std::vector<Station> m_stations;
    bool m_tiesValid = true;
    std::vector<double> m_chain;              // weight of the tie s -- s+1
    std::vector<OccamSolver::Tie> m_cross;    // ties between stations that are not consecutive
    // With cross ties the normal equations are solved matrix-free (see
    // solveFor) and no iterate keeps its Jacobians: each station's is
    // reduced to its share of the linearised system as soon as it is
    // computed. Then the memory of the run is the stations' normal blocks
    // and a few vectors: no global sparse matrix, factor or Jacobian.
    bool m_matrixFree = false;
    BlockTridiagonalFactor m_chainFactor;
    bool m_dataTermReleased = false;
    long m_cgIterations = 0;
    Eigen::VectorXd m_lastDelta;              // warm start of the conjugate gradients
    const InversionControl &m_control;
    ResistivityBounds m_bounds;
    DataMisfit m_misfit;
    int m_layers = 0;
    int m_weightedTotal = 0;
    int m_iterations = 0;
    double m_lambda = 0;
    bool m_canceled = false;
    bool m_converged = false;
    // The fallback step (see run()): Marquardt damping mu diag(J'WJ) added
    // to the normal matrix, and the data gradient alone on the right.
    double m_damping = 0.0;
    bool m_descentOnly = false;

    // Linearisation of the current iterate: the data part is held by the
    // iterate (LineState::normals, gradients). The
    // regulariser's block is the vertical first-difference band (2 on the
    // diagonal, 1 at the ends, -1 beside it) plus a diagonal (reference and
    // lateral ties), so only that diagonal is kept; the lateral ties'
    // off-diagonal is -m_chain[s].
    const LineState *m_linearisedAt = nullptr;
    Eigen::VectorXd m_regDiagonal;        // diagonal of the regulariser's blocks, stacked
    Eigen::VectorXd m_gradReg;            // regulariser gradient term, stacked
    double m_lambdaScale = 1.0;
    // Parameters held at a bound in this iteration's step (stacked), see
    // holdAtBounds().
    std::vector<char> m_fixed;

    // Sparse system of a line: pattern built once, values rewritten per lambda.
    using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    SparseMatrix m_H;
    std::vector<int> m_blockStart; // per column: index in valuePtr of its diagonal entry
    std::unique_ptr<Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>>> m_sparse;
    bool m_analysed = false;
};

void Run::evaluateStation(int s, LineState &line, bool withJacobian)
{
    Station &station = m_stations[std::size_t(s)];
    StationState &state = line.st[std::size_t(s)];
    state.ok = false;
    if (!station.usable)
        return;
    const Eigen::Index n = station.observed.size();
    try {
        Eigen::MatrixXd J;
        if (withJacobian)
            ++station.jacobianCalls;
        else
            ++station.forwardCalls;
        Eigen::VectorXd p = station.problem->forward(state.m, withJacobian ? &J : nullptr);
        if (p.size() != n || !p.allFinite())
            return;
        if (withJacobian && (J.rows() != n || J.cols() != layers() || !J.allFinite()))
            return;
        const Eigen::VectorXd r = station.weights.cwiseProduct(station.observed - p);
        const double sumSq = r.squaredNorm();
        const double phi = m_misfit.value(r);
        if (!std::isfinite(sumSq) || !std::isfinite(phi))
            return;
        state.predicted = std::move(p);
        state.sumSq = sumSq;
        state.phi = phi;
        state.ok = true;
        if (withJacobian) {
            if (m_matrixFree)
                reduce(s, line, J);
            else
                state.J = std::move(J);
        }
    } catch (...) {
        // A forward that throws is a failed evaluation, like one returning NaN.
    }
}

void Run::evaluate(LineState &line, bool withJacobian)
{
    if (withJacobian && m_matrixFree)
        allocateDataTerm(line);
    parallelFor(stationCount(), m_control.threads, [&](int s) { evaluateStation(s, line, withJacobian); });
    line.ok = true;
    line.sumSq = 0;
    line.phi = 0;
    for (int s = 0; s < stationCount(); ++s) {
        const StationState &st = line.st[std::size_t(s)];
        if (!m_stations[std::size_t(s)].usable)
            continue;
        if (!st.ok) {
            line.ok = false;
            break;
        }
        line.sumSq += st.sumSq;
        line.phi += st.phi;
    }
    line.hasJacobian = withJacobian && line.ok;
    line.chi = !line.ok ? kInf : m_weightedTotal > 0 ? std::sqrt(line.phi / m_weightedTotal) : 0.0;
    if (!std::isfinite(line.chi)) {
        line.ok = false;
        line.chi = kInf;
    }
    line.roughness = roughness(line);
}

double Run::roughness(const LineState &line) const
{
    double r = 0;
    for (int s = 0; s < stationCount(); ++s) {
        const Eigen::VectorXd &m = line.st[std::size_t(s)].m;
        for (int k = 0; k + 1 < layers(); ++k)
            r += (m[k + 1] - m[k]) * (m[k + 1] - m[k]);
        if (s + 1 < stationCount())
            r += m_chain[std::size_t(s)] * (line.st[std::size_t(s + 1)].m - m).squaredNorm();
        const Station &station = m_stations[std::size_t(s)];
        if (station.referenceWeight > 0)
            r += station.referenceWeight * (m - station.reference).squaredNorm();
    }
    for (const OccamSolver::Tie &t : m_cross)
        r += t.weight * (line.st[std::size_t(t.b)].m - line.st[std::size_t(t.a)].m).squaredNorm();
    return r;
}

// Evaluates the start models; a station whose forward fails there is tried
// once more as the uniform half-space of its mean start value, and left out
// of the data (carried by its neighbours) when that fails too.
bool Run::start(LineState &line)
{
    line.st.resize(std::size_t(stationCount()));
    for (int s = 0; s < stationCount(); ++s)
        line.st[std::size_t(s)].m = m_bounds.clamp(m_stations[std::size_t(s)].problem->startModel);
    evaluate(line, true);
    if (line.ok)
        return true;
    for (int s = 0; s < stationCount(); ++s) {
        StationState &st = line.st[std::size_t(s)];
        if (st.ok || !m_stations[std::size_t(s)].usable)
            continue;
        st.m = Eigen::VectorXd::Constant(st.m.size(), st.m.mean());
        evaluateStation(s, line, true);
        if (!st.ok) {
            Station &station = m_stations[std::size_t(s)];
            station.usable = false;
            m_weightedTotal -= station.weighted;
            station.weights.setZero();
            station.observed.setZero();
            station.weighted = 0;
        }
    }
    evaluate(line, true);
    return std::any_of(m_stations.begin(), m_stations.end(), [](const Station &s) { return s.usable; }) && line.ok;
}

void Run::allocateDataTerm(LineState &line) const
{
    const Eigen::Index S = stationCount();
    if (line.normals.size() != S * packedSize())
        line.normals = Eigen::VectorXd::Zero(S * packedSize());
    if (line.gradients.size() != S * layers())
        line.gradients = Eigen::VectorXd::Zero(S * layers());
}

void Run::reduce(int s, LineState &line, const Eigen::MatrixXd &J) const
{
    const Station &station = m_stations[std::size_t(s)];
    StationState &state = line.st[std::size_t(s)];
    const int n = layers();
    // IRLS (Farquharson & Oldenburg 1998): the data reweighted by sqrt(w(r))
    // at the current residuals; w = 1 for least squares.
    const Eigen::VectorXd r = station.weights.cwiseProduct(station.observed - state.predicted);
    const Eigen::VectorXd root = m_misfit.weights(r).cwiseSqrt();
    const Eigen::MatrixXd G = station.weights.cwiseProduct(root).asDiagonal() * J; // scratch of this station only
    const Eigen::VectorXd reweighted = root.cwiseProduct(r);
    const Eigen::MatrixXd A = G.transpose() * G;
    double *normal = line.normals.data() + std::size_t(s) * std::size_t(packedSize());
    for (int k = 0; k < n; ++k)
        for (int i = k; i < n; ++i)
            normal[packedAt(i, k)] = A(i, k);
    line.gradients.segment(Eigen::Index(s) * n, n) = G.transpose() * reweighted;
    state.residualSq = reweighted.squaredNorm();
    state.offset = m_misfit.isRobust() ? state.phi - state.residualSq : 0.0;
}

void Run::linearise(LineState &line)
{
    const int S = stationCount();
    const int n = layers();
    m_linearisedAt = &line;
    m_regDiagonal = Eigen::VectorXd::Zero(Eigen::Index(S) * n);
    m_gradReg = Eigen::VectorXd::Zero(Eigen::Index(S) * n);
    m_fixed.assign(std::size_t(S) * std::size_t(n), 0);
    m_dataTermReleased = false;
    allocateDataTerm(line);

    parallelFor(S, m_control.threads, [&](int s) {
        const Station &station = m_stations[std::size_t(s)];
        StationState &st = line.st[std::size_t(s)];
        if (!station.usable || !st.ok) {
            // Carried by its neighbours: no data term.
            line.normals.segment(Eigen::Index(s) * packedSize(), packedSize()).setZero();
            line.gradients.segment(Eigen::Index(s) * n, n).setZero();
            st.residualSq = 0;
            st.offset = 0;
        } else if (!m_matrixFree) {
            reduce(s, line, st.J);
        }

        // Vertical first differences c = m[k+1] - m[k]; the step dm makes
        // them c + dm[k+1] - dm[k] (exactly: the regulariser is quadratic).
        auto diagonal = m_regDiagonal.segment(Eigen::Index(s) * n, n);
        const Eigen::VectorXd &m = st.m;
        for (int k = 0; k + 1 < n; ++k) {
            const double c = m[k + 1] - m[k];
            diagonal[k] += 1;
            diagonal[k + 1] += 1;
            m_gradReg[Eigen::Index(s) * n + k] -= c;
            m_gradReg[Eigen::Index(s) * n + k + 1] += c;
        }
        // The tie to a reference model: W |m - m_ref|^2.
        if (station.referenceWeight > 0) {
            for (int k = 0; k < n; ++k) {
                diagonal[k] += station.referenceWeight;
                m_gradReg[Eigen::Index(s) * n + k] += station.referenceWeight * (m[k] - station.reference[k]);
            }
        }
    });
    // Lateral ties (serial: they touch two stations).
    for (int s = 0; s + 1 < S; ++s) {
        const double w = m_chain[std::size_t(s)];
        const Eigen::VectorXd &m0 = line.st[std::size_t(s)].m;
        const Eigen::VectorXd &m1 = line.st[std::size_t(s + 1)].m;
        for (int k = 0; k < n; ++k) {
            const double c = m1[k] - m0[k];
            m_regDiagonal[Eigen::Index(s) * n + k] += w;
            m_regDiagonal[Eigen::Index(s + 1) * n + k] += w;
            m_gradReg[Eigen::Index(s) * n + k] -= w * c;
            m_gradReg[Eigen::Index(s + 1) * n + k] += w * c;
        }
    }
    // Cross ties: their diagonal in the stations' blocks (and so in the
    // preconditioner), their off-diagonal applied by applyNormal().
    for (const OccamSolver::Tie &t : m_cross) {
        const Eigen::VectorXd &m0 = line.st[std::size_t(t.a)].m;
        const Eigen::VectorXd &m1 = line.st[std::size_t(t.b)].m;
        for (int k = 0; k < n; ++k) {
            const double c = m1[k] - m0[k];
            m_regDiagonal[Eigen::Index(t.a) * n + k] += t.weight;
            m_regDiagonal[Eigen::Index(t.b) * n + k] += t.weight;
            m_gradReg[Eigen::Index(t.a) * n + k] -= t.weight * c;
            m_gradReg[Eigen::Index(t.b) * n + k] += t.weight * c;
        }
    }
    // The search range of lambda scales with the data term over the vertical
    // term alone, so that a line of identical soundings searches the same
    // weights as one of them (the ties cost nothing between equal models).
    double traceA = 0, traceB = 0, traceAll = 0;
    for (int s = 0; s < S; ++s) {
        double a = 0, b = 0; // each station's traces summed in order, then added
        for (int k = 0; k < n; ++k) {
            a += normal(s, k, k);
            b += m_regDiagonal[Eigen::Index(s) * n + k];
        }
        traceA += a;
        traceB += 2.0 * (n - 1); // the vertical band's trace
        traceAll += b;
    }
    if (!(traceB > 0))
        traceB = traceAll;
    m_lambdaScale = (traceA > 0 && traceB > 0 && std::isfinite(traceA / traceB)) ? traceA / traceB : 1.0;
}

bool Run::analyse()
{
    if (m_analysed)
        return true;
    const int S = stationCount();
    const int n = layers();
    // The pattern: each station's dense lower block and the diagonal of the
    // lateral ties below it. The unknowns are ordered station by station, so
    // the natural ordering keeps the factor within the block band (fill
    // O(S n^2), work O(S n^3)).
    {
        std::vector<Eigen::Triplet<double>> triplets;
        triplets.reserve(std::size_t(S) * std::size_t(n * (n + 1) / 2 + n));
        for (int s = 0; s < S; ++s) {
            for (int k = 0; k < n; ++k) {
                const int col = s * n + k;
                for (int r = k; r < n; ++r)
                    triplets.emplace_back(s * n + r, col, 0.0);
                if (s + 1 < S)
                    triplets.emplace_back((s + 1) * n + k, col, 0.0);
            }
        }
        m_H.resize(S * n, S * n);
        m_H.setFromTriplets(triplets.begin(), triplets.end());
    }
    m_H.makeCompressed();
    m_blockStart.resize(std::size_t(S) * std::size_t(n));
    for (int c = 0; c < S * n; ++c)
        m_blockStart[std::size_t(c)] = m_H.outerIndexPtr()[c];
    m_sparse = std::make_unique<Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>>>();
    m_sparse->analyzePattern(m_H);
    m_analysed = m_sparse->info() == Eigen::Success;
    return m_analysed;
}

void Run::releaseSystem()
{
    m_sparse.reset();
    m_H = SparseMatrix();
    m_blockStart = std::vector<int>();
    m_analysed = false;
}

void Run::releaseLinearisation()
{
    releaseSystem();
    m_chainFactor.clear();
    m_linearisedAt = nullptr;
    m_regDiagonal = Eigen::VectorXd();
    m_gradReg = Eigen::VectorXd();
    m_lastDelta = Eigen::VectorXd();
}

bool Run::solveFor(double lambda, Eigen::VectorXd &delta)
{
    const int S = stationCount();
    const int n = layers();
    Eigen::VectorXd rhs(Eigen::Index(S) * n);
    for (int s = 0; s < S; ++s) {
        const double *gradient = m_linearisedAt->gradients.data() + std::size_t(s) * std::size_t(n);
        for (int k = 0; k < n; ++k) {
            const Eigen::Index p = Eigen::Index(s) * n + k;
            rhs[p] = m_fixed[std::size_t(p)] ? 0.0
                     : m_descentOnly         ? gradient[k]
                                             : gradient[k] - lambda * m_gradReg[p];
        }
    }
    // A tiny ridge keeps the factorisation definite when lambda is small
    // and some direction has no data; it changes the step negligibly.
    double diagMean = 0;
    for (int s = 0; s < S; ++s) {
        double trace = 0;
        for (int k = 0; k < n; ++k)
            trace += normal(s, k, k) + lambda * regulariser(s, k, k);
        diagMean += trace;
    }
    diagMean /= double(S) * n;
    const double ridge = 1e-10 * (std::isfinite(diagMean) && diagMean > 0 ? diagMean : 1.0);

    if (S == 1) {
        Eigen::MatrixXd H(n, n);
        for (int k = 0; k < n; ++k)
            for (int r = k; r < n; ++r)
                H(r, k) = H(k, r) = normal(0, r, k) + lambda * regulariser(0, r, k);
        H.diagonal().array() += ridge;
        for (int k = 0; k < n; ++k)
            H(k, k) += m_damping * normal(0, k, k);
        for (int p = 0; p < n; ++p) {
            if (m_fixed[std::size_t(p)]) {
                H.row(p).setZero();
                H.col(p).setZero();
                H(p, p) = 1;
            }
        }
        Eigen::LDLT<Eigen::MatrixXd> ldlt(H);
        if (ldlt.info() != Eigen::Success)
            return false;
        delta = ldlt.solve(rhs);
    } else if (!m_matrixFree) {
        if (!analyse())
            return false;
        double *values = m_H.valuePtr();
        for (int s = 0; s < S; ++s) {
            for (int k = 0; k < n; ++k) {
                // Column s*n + k holds rows k..n-1 of the block, then the tie.
                const bool fixedColumn = m_fixed[std::size_t(s * n + k)];
                int at = m_blockStart[std::size_t(s * n + k)];
                for (int r = k; r < n; ++r)
                    values[at++] = blockEntry(s, r, k, lambda, ridge);
                if (s + 1 < S)
                    values[at] = fixedColumn || m_fixed[std::size_t((s + 1) * n + k)]
                                     ? 0.0
                                     : lambda * -m_chain[std::size_t(s)];
            }
        }
        m_sparse->factorize(m_H);
        if (m_sparse->info() != Eigen::Success)
            return false;
        delta = m_sparse->solve(rhs);
        if (m_sparse->info() != Eigen::Success)
            return false;
    } else if (!factorChain(lambda, ridge) || !conjugateGradients(lambda, ridge, rhs, delta)) {
        return false;
    }
    return delta.size() == rhs.size() && delta.allFinite();
}

double Run::blockEntry(int s, int r, int k, double lambda, double ridge) const
{
    const int n = layers();
    if (m_fixed[std::size_t(s * n + k)] || m_fixed[std::size_t(s * n + r)])
        return r == k ? 1.0 : 0.0;
    return normal(s, r, k) + lambda * regulariser(s, r, k) + (r == k ? ridge + m_damping * normal(s, k, k) : 0.0);
}

bool Run::factorChain(double lambda, double ridge)
{
    const int n = layers();
    auto block = [&](int s, Eigen::MatrixXd &D) {
        for (int k = 0; k < n; ++k)
            for (int r = k; r < n; ++r)
                D(r, k) = blockEntry(s, r, k, lambda, ridge);
    };
    auto coupling = [&](int s, Eigen::VectorXd &c) {
        for (int k = 0; k < n; ++k)
            c[k] = m_fixed[std::size_t(s * n + k)] || m_fixed[std::size_t((s + 1) * n + k)]
                       ? 0.0
                       : lambda * -m_chain[std::size_t(s)];
    };
    return m_chainFactor.factor(stationCount(), n, block, coupling);
}

void Run::applyNormal(double lambda, double ridge, const Eigen::VectorXd &x, Eigen::VectorXd &y) const
{
    const int S = stationCount();
    const int n = layers();
    y.setZero(x.size());
    // The stations' blocks, symmetric, from their lower triangles.
    for (int s = 0; s < S; ++s) {
        const double *xs = x.data() + std::size_t(s) * std::size_t(n);
        double *ys = y.data() + std::size_t(s) * std::size_t(n);
        for (int k = 0; k < n; ++k) {
            ys[k] += blockEntry(s, k, k, lambda, ridge) * xs[k];
            for (int r = k + 1; r < n; ++r) {
                const double a = blockEntry(s, r, k, lambda, ridge);
                ys[r] += a * xs[k];
                ys[k] += a * xs[r];
            }
        }
    }
    // The ties between stations: -lambda w between the same layers.
    auto tie = [&](int a, int b, double weight) {
        const double w = -lambda * weight;
        for (int k = 0; k < n; ++k) {
            const std::size_t pa = std::size_t(a) * std::size_t(n) + std::size_t(k);
            const std::size_t pb = std::size_t(b) * std::size_t(n) + std::size_t(k);
            if (m_fixed[pa] || m_fixed[pb])
                continue;
            y[Eigen::Index(pa)] += w * x[Eigen::Index(pb)];
            y[Eigen::Index(pb)] += w * x[Eigen::Index(pa)];
        }
    };
    for (int s = 0; s + 1 < S; ++s)
        if (m_chain[std::size_t(s)] != 0)
            tie(s, s + 1, m_chain[std::size_t(s)]);
    for (const OccamSolver::Tie &t : m_cross)
        tie(t.a, t.b, t.weight);
}

// Preconditioned conjugate gradients (Hestenes & Stiefel 1952; Saad 2003,
// Iterative Methods for Sparse Linear Systems, 2nd ed., Algorithm 9.1) on
// the whole normal matrix H, applied block by block (applyNormal) and never
// formed, preconditioned by its chain part M (the stations' blocks and the
// ties s -- s+1, in m_chainFactor): the along-line part of the system is
// solved exactly at every step, and only the weaker cross ties are left to
// the iteration. Warm-started from the last step; the residual is brought
// below 1e-9 of the right-hand side.
bool Run::conjugateGradients(double lambda, double ridge, const Eigen::VectorXd &rhs, Eigen::VectorXd &delta)
{
    const double rhsNorm = rhs.norm();
    if (!(rhsNorm > 0)) {
        delta = Eigen::VectorXd::Zero(rhs.size());
        return true;
    }
    Eigen::VectorXd x = m_lastDelta.size() == rhs.size() && m_lastDelta.allFinite()
                            ? m_lastDelta
                            : Eigen::VectorXd(Eigen::VectorXd::Zero(rhs.size()));
    for (Eigen::Index p = 0; p < x.size(); ++p)
        if (m_fixed[std::size_t(p)])
            x[p] = 0;
    // Four vectors: x, r, p and one for both z = M^-1 r and q = H p, whose
    // lives do not overlap.
    Eigen::VectorXd zq;
    applyNormal(lambda, ridge, x, zq);
    Eigen::VectorXd r = rhs - zq;
    zq = r;
    m_chainFactor.solve(zq);
    Eigen::VectorXd p = zq;
    double rz = r.dot(zq);
    const double tolerance = 1e-9 * rhsNorm;
    const int maxIterations = 1000;
    double residual = r.norm();
    for (int it = 0; it < maxIterations && residual > tolerance; ++it) {
        applyNormal(lambda, ridge, p, zq);
        const double pq = p.dot(zq);
        if (!(pq > 0) || !std::isfinite(pq))
            break;
        const double alpha = rz / pq;
        x += alpha * p;
        r -= alpha * zq;
        residual = r.norm();
        ++m_cgIterations;
        if (residual <= tolerance)
            break;
        zq = r;
        m_chainFactor.solve(zq);
        const double rzNext = r.dot(zq);
        p = zq + (rzNext / rz) * p;
        rz = rzNext;
    }
    if (!(residual <= 1e-6 * rhsNorm) || !x.allFinite())
        return false;
    delta = x;
    m_lastDelta = std::move(x);
    return true;
}

// |r - f G d|^2 = |r|^2 - 2 f d'G'r + f^2 d'G'G d per station, from its
// share of the linearisation (the Jacobians need not be kept).
Run::StepMisfit Run::linearisedAlong(const Eigen::VectorXd &step) const
{
    const int n = layers();
    StepMisfit along;
    for (int s = 0; s < stationCount(); ++s) {
        const StationState &st = m_linearisedAt->st[std::size_t(s)];
        const double *d = step.data() + std::size_t(s) * std::size_t(n);
        const double *gradient = m_linearisedAt->gradients.data() + std::size_t(s) * std::size_t(n);
        const double *normal = m_linearisedAt->normals.data() + std::size_t(s) * std::size_t(packedSize());
        double quadratic = 0, linear = 0;
        for (int k = 0; k < n; ++k) {
            linear += d[k] * gradient[k];
            double column = 0.5 * normal[packedAt(k, k)] * d[k];
            for (int r = k + 1; r < n; ++r)
                column += normal[packedAt(r, k)] * d[r];
            quadratic += d[k] * column;
        }
        along.constant += st.residualSq + st.offset;
        along.linear += linear;
        along.quadratic += 2.0 * quadratic;
    }
    return along;
}

double Run::linearisedChi(const StepMisfit &along, double fraction) const
{
    // A sum of squares: below 0 only by round-off.
    const double sum =
        std::max(0.0, along.constant - 2.0 * fraction * along.linear + fraction * fraction * along.quadratic);
    const double chi = m_weightedTotal > 0 ? std::sqrt(sum / m_weightedTotal) : 0.0;
    return std::isfinite(chi) ? chi : kInf;
}

void Run::releaseDataTerm(LineState &line)
{
    line.releaseDataTerm();
    m_dataTermReleased = true;
}

bool Run::reformDataTerm(LineState &line)
{
    if (!m_dataTermReleased)
        return true;
    m_dataTermReleased = false;
    // The same models: the same responses, now with their Jacobians reduced
    // (the blocks of stations without data stay zero).
    evaluate(line, true);
    return line.ok;
}

// Occam's choice (Constable et al. 1987): the linearised misfit grows
// monotonically with lambda, so the largest lambda (the smoothest model)
// whose linearised chi reaches the goal is found by bisection in log lambda.
// When even the smallest lambda misses the goal, the goal becomes 2 % above
// that least chi: the smoothest model that fits about as well as any.
bool Run::searchLambda(double goal, double &lambda, Eigen::VectorXd &delta)
{
    double lo = std::log(m_settings.lambdaMinRelative * m_lambdaScale);
    double hi = std::log(m_settings.lambdaMaxRelative * m_lambdaScale);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= lo) {
        lo = std::log(1e-5 * m_lambdaScale);
        hi = std::log(1e4 * m_lambdaScale);
    }
    Eigen::VectorXd trial;
    if (solveFor(std::exp(hi), trial)) {
        const double chiHi = linearisedChi(trial);
        if (chiHi <= goal) {
            lambda = std::exp(hi);
            delta = trial;
            return true;
        }
    }
    // The least-misfit end; if its solve fails, move up until one works.
    Eigen::VectorXd best;
    double chiLo = kInf;
    while (lo < hi) {
        if (solveFor(std::exp(lo), best)) {
            chiLo = linearisedChi(best);
            break;
        }
        lo += std::log(10.0);
    }
    if (!std::isfinite(chiLo))
        return false;
    const double want = std::max(goal, 1.02 * chiLo);
    // Bisection to a tenth of a decade or better.
    const double step = std::log(10.0) / std::max(1, m_settings.lambdaPointsPerDecade) / 2.5;
    while (hi - lo > step) {
        const double mid = 0.5 * (lo + hi);
        if (solveFor(std::exp(mid), trial) && linearisedChi(trial) <= want) {
            lo = mid;
            best = trial;
        } else {
            hi = mid;
        }
    }
    lambda = std::exp(lo);
    delta = best;
    return true;
}

bool Run::holdAtBounds(const LineState &line, double lambda, Eigen::VectorXd &delta)
{
    const int n = layers();
    const double tolerance = 1e-9 * (m_bounds.upper() - m_bounds.lower());
    for (int round = 0; round < 4; ++round) {
        bool changed = false;
        for (int s = 0; s < stationCount(); ++s) {
            const Eigen::VectorXd &m = line.st[std::size_t(s)].m;
            for (int k = 0; k < n; ++k) {
                const std::size_t p = std::size_t(s) * std::size_t(n) + std::size_t(k);
                const double step = delta[Eigen::Index(p)];
                if (m_fixed[p])
                    continue;
                if ((m[k] <= m_bounds.lower() + tolerance && step < 0) ||
                    (m[k] >= m_bounds.upper() - tolerance && step > 0)) {
                    m_fixed[p] = 1;
                    changed = true;
                }
            }
        }
        if (!changed)
            return true;
        if (!solveFor(lambda, delta))
            return false;
    }
    return true;
}

LineState Run::stepped(const LineState &from, const Eigen::VectorXd &delta, double fraction) const
{
    const int n = layers();
    LineState trial;
    trial.st.resize(from.st.size());
    for (int s = 0; s < stationCount(); ++s)
        trial.st[std::size_t(s)].m =
            m_bounds.clamp(from.st[std::size_t(s)].m + fraction * delta.segment(Eigen::Index(s) * n, n));
    return trial;
}

bool Run::acceptable(const LineState &trial, const LineState &current, double lambda) const
{
    if (!trial.ok)
        return false;
    if (m_settings.fixedLambda > 0)
        return trial.objective(lambda) < current.objective(lambda);
    if (atTarget(current.chi))
        return atTarget(trial.chi) && trial.roughness < current.roughness;
    return trial.chi < current.chi;
}

OccamSolver::Outcome Run::failed(const std::string &message)
{
    OccamSolver::Outcome out;
    out.status = FitStatus::Failed;
    out.chi = std::numeric_limits<double>::quiet_NaN();
    out.misfitChi = out.chi;
    out.message = message;
    out.iterations = m_iterations;
    for (std::size_t s = 0; s < m_stations.size(); ++s) {
        SoundingFit fit;
        fit.status = FitStatus::Failed;
        fit.message = message;
        fit.iterations = m_iterations;
        fit.forwardCalls = m_stations[s].forwardCalls;
        fit.jacobianCalls = m_stations[s].jacobianCalls;
        out.stations.push_back(fit);
    }
    return out;
}

void Run::recomputeJacobians(LineState &best)
{
    // Freed first: the Jacobians take the space.
    best.releaseDataTerm();
    parallelFor(stationCount(), m_control.threads, [&](int s) {
        Station &station = m_stations[std::size_t(s)];
        StationState &st = best.st[std::size_t(s)];
        if (!station.usable || !st.ok)
            return;
        try {
            ++station.jacobianCalls;
            Eigen::MatrixXd J;
            const Eigen::VectorXd p = station.problem->forward(st.m, &J);
            if (p.size() == st.predicted.size() && J.rows() == p.size() && J.cols() == layers() && J.allFinite())
                st.J = std::move(J);
        } catch (...) {
            // Left without a Jacobian: the station's fit fails in finish().
        }
    });
}

OccamSolver::Outcome Run::finish(LineState &best, FitStatus status, const std::string &message)
{
    if (status == FitStatus::Failed || best.st.size() != m_stations.size() || !best.ok)
        return failed(message.empty() ? std::string("no usable model") : message);
    OccamSolver::Outcome out;
    out.status = status;
    out.chi = m_weightedTotal > 0 ? std::sqrt(best.sumSq / m_weightedTotal) : 0.0;
    out.misfitChi = std::isfinite(best.chi) ? best.chi : std::numeric_limits<double>::quiet_NaN();
    out.lambda = std::isfinite(m_lambda) ? m_lambda : 0.0;
    out.iterations = m_iterations;
    out.converged = status == FitStatus::Converged;
    out.canceled = status == FitStatus::Canceled;
    out.message = message;
    const int n = layers();
    if (m_matrixFree && status != FitStatus::Canceled)
        recomputeJacobians(best);
    out.stations.resize(std::size_t(stationCount()));
    for (int s = 0; s < stationCount(); ++s) {
        const Station &station = m_stations[std::size_t(s)];
        StationState &st = best.st[std::size_t(s)];
        SoundingFit &fit = out.stations[std::size_t(s)];
        fit.iterations = m_iterations;
        fit.lambda = out.lambda;
        fit.forwardCalls = station.forwardCalls;
        fit.jacobianCalls = station.jacobianCalls;
        // A canceled matrix-free run has no Jacobians (computing them would
        // delay the cancel by a pass of forward calls; its models are no
        // result to store).
        const bool jacobian = st.J.rows() == st.predicted.size() || (m_matrixFree && status == FitStatus::Canceled);
        if (!station.usable || !st.ok || st.m.size() != n || !st.m.allFinite()) {
            // Carried by its neighbours through the ties, but its own data
            // could never be computed: no model of its own.
            fit.status = FitStatus::Failed;
            fit.message = "the forward model failed at the start model and at a uniform half-space";
            continue;
        }
        if (!jacobian) {
            fit.status = FitStatus::Failed;
            fit.message = "the forward model failed when the Jacobian of the final model was computed";
            continue;
        }
        fit.status = status;
        fit.converged = out.converged;
        fit.canceled = out.canceled;
        fit.model = st.m;
        for (int k = 0; k + 1 < n; ++k)
            fit.roughness += (fit.model[k + 1] - fit.model[k]) * (fit.model[k + 1] - fit.model[k]);
        fit.predicted = std::move(st.predicted);
        fit.jacobian = std::move(st.J);
        fit.chi = station.weighted > 0 ? std::sqrt(st.sumSq / station.weighted) : 0.0;
        fit.misfitChi = station.weighted > 0 ? std::sqrt(st.phi / station.weighted) : 0.0;
        fit.message = message;
    }
    return out;
}

OccamSolver::Outcome Run::run()
{
    // Checks of the input: every station needs a forward call, matching
    // data sizes and the same layer count.
    if (m_stations.empty())
        return failed("no soundings");
    m_layers = int(m_stations.front().problem->startModel.size());
    bool valid = m_layers > 0 && m_tiesValid;
    for (const Station &s : m_stations) {
        valid = valid && s.problem->forward && s.problem->startModel.size() == m_layers &&
                s.problem->stdError.size() == s.problem->observed.size();
    }
    if (!valid)
        return failed("unusable input: no layers, no forward model, or mismatched sizes");

    LineState current;
    if (!start(current))
        return failed("the forward model failed at the start model and at a uniform half-space");
    if (m_weightedTotal == 0)
        return failed("no usable data (every datum lacks a finite value or a positive standard error)");

    const bool fixed = m_settings.fixedLambda > 0;
    m_lambda = fixed ? m_settings.fixedLambda : 0.0;
    int smoothing = 0;
    std::string message;
    for (int iteration = 1; iteration <= std::max(0, m_settings.maxIterations); ++iteration) {
        if (m_control.canceled()) {
            m_canceled = true;
            message = "canceled";
            break;
        }
        const bool wasAtTarget = atTarget(current.chi);
        linearise(current);
        double lambda = m_lambda;
        Eigen::VectorXd delta;
        if (fixed) {
            if (!solveFor(lambda, delta)) {
                message = "the normal equations could not be solved";
                break;
            }
        } else {
            const double goal = wasAtTarget
                                    ? m_settings.targetChi
                                    : std::max(m_settings.targetChi, m_settings.chiReductionGoal * current.chi);
            if (!searchLambda(goal, lambda, delta)) {
                message = "the normal equations could not be solved";
                break;
            }
        }

        if (!holdAtBounds(current, lambda, delta)) {
            message = "the normal equations could not be solved";
            break;
        }
        // The step is chosen: the line search needs no factor (a damped
        // step below makes its own), and on the matrix-free path no normal
        // blocks of the current iterate either: the trial iterates' take
        // their place.
        m_chainFactor.clear();
        StepMisfit along = linearisedAlong(delta);
        if (m_matrixFree)
            releaseDataTerm(current);

        // Line search: the full step with its Jacobian (the usual case), then
        // halved steps on the forward alone. While the misfit is being
        // lowered, a step that gains less than a quarter of what its
        // linearisation promised is compared with its half (a Gauss-Newton
        // step that overshoots would otherwise zig-zag for many iterations).
        LineState next;
        const bool lowering = fixed || !wasAtTarget;
        auto merit = [&](const LineState &state) { return fixed ? state.objective(lambda) : state.phi; };
        auto lineSearch = [&](const Eigen::VectorXd &step) {
            for (int h = 0; h <= std::max(0, m_settings.maxStepHalvings); ++h) {
                const double fraction = std::ldexp(1.0, -h);
                next = stepped(current, step, fraction);
                // With the current iterate's normal blocks still held (the
                // damped steps of the matrix-free path), a trial's Jacobian
                // is computed only once the trial is accepted.
                evaluate(next, h == 0 && (!m_matrixFree || m_dataTermReleased));
                if (!acceptable(next, current, lambda))
                    continue;
                if (lowering && h < m_settings.maxStepHalvings) {
                    const double chiLin = linearisedChi(along, fraction);
                    double predicted = chiLin * chiLin * m_weightedTotal;
                    if (fixed)
                        predicted += lambda * roughness(next);
                    const double promised = merit(current) - predicted;
                    if (promised > 0 && merit(current) - merit(next) < 0.25 * promised) {
                        LineState half = stepped(current, step, 0.5 * fraction);
                        evaluate(half, false);
                        if (acceptable(half, current, lambda) && merit(half) < merit(next))
                            next = std::move(half);
                    }
                }
                if (!next.hasJacobian) {
                    if (m_matrixFree)
                        releaseDataTerm(current);
                    evaluate(next, true);
                }
                if (next.ok && next.hasJacobian)
                    return true;
            }
            return false;
        };
        bool accepted = lineSearch(delta);
        // No step of the Occam weight lowered the misfit (a strongly
        // nonlinear start, or a wild datum the smooth models cannot follow):
        // before giving up, Levenberg-Marquardt steps on the data misfit
        // alone (Marquardt 1963, SIAM J. Appl. Math. 11, 431-441), damped
        // ten-fold more each time. For a large enough damping such a step
        // points down the misfit, so the run ends at the best compromise it
        // can reach, not at its start model.
        if (!accepted && !fixed && !wasAtTarget) {
            m_descentOnly = true;
            m_damping = 1e-2;
            for (int increase = 0; increase < std::max(0, m_settings.maxDampedSteps) && !accepted; ++increase) {
                if (!reformDataTerm(current))
                    break;
                Eigen::VectorXd damped;
                std::fill(m_fixed.begin(), m_fixed.end(), char(0));
                if (solveFor(lambda, damped) && holdAtBounds(current, lambda, damped)) {
                    along = linearisedAlong(damped);
                    accepted = lineSearch(damped);
                }
                m_damping *= 10.0;
            }
            m_descentOnly = false;
            m_damping = 0.0;
        }
        if (!accepted) {
            message = wasAtTarget ? std::string() : "the misfit stopped improving";
            if (fixed)
                m_converged = true; // no descent left: a stationary point of the objective
            break;
        }

        const double chiGain = (current.chi - next.chi) / std::max(current.chi, 1e-300);
        const double roughGain = (current.roughness - next.roughness) / std::max(current.roughness, 1e-300);
        const double objectiveGain =
            (current.objective(lambda) - next.objective(lambda)) / std::max(current.objective(lambda), 1e-300);
        current = std::move(next);
        m_dataTermReleased = false; // the accepted trial's own
        m_lambda = lambda;
        m_iterations = iteration;
        m_control.report(iteration, current.chi);

        if (fixed) {
            if (objectiveGain < 1e-12) {
                m_converged = true;
                break;
            }
            continue;
        }
        if (atTarget(current.chi)) {
            if (wasAtTarget) {
                ++smoothing;
                if (roughGain < m_settings.stallFraction)
                    break;
            }
            if (smoothing >= m_settings.smoothingIterations)
                break;
        } else if (chiGain < m_settings.stallFraction) {
            message = "the misfit stopped improving";
            break;
        }
        if (iteration == m_settings.maxIterations)
            message = "the iteration limit was reached before the target misfit";
    }
    if (!fixed)
        m_converged = atTarget(current.chi);
    if (m_converged && !m_canceled)
        message.clear();
    FitStatus status = FitStatus::Stalled;
    if (m_canceled)
        status = FitStatus::Canceled;
    else if (m_converged)
        status = FitStatus::Converged;
    else if (m_iterations >= m_settings.maxIterations)
        status = FitStatus::IterationLimit;
    else if (m_iterations == 0) {
        // Not one step lowered the misfit: the start model is no result.
        status = FitStatus::Failed;
        if (message.empty())
            message = "no step lowered the misfit of the start model";
    }
    releaseLinearisation();
    return finish(current, status, message);
}

} // namespace

OccamSolver::Outcome OccamSolver::solve(const InversionSettings &settings,
                                        const std::vector<const SoundingProblem *> &problems,
                                        const std::vector<double> &lateralWeights, const InversionControl &control)
{
    // The chain of a line: station s tied to s + 1.
    std::vector<Tie> ties;
    const bool sized = lateralWeights.size() + 1 == problems.size();
    for (std::size_t s = 0; sized && s < lateralWeights.size(); ++s)
        ties.push_back(Tie{int(s), int(s) + 1,
                           std::isfinite(lateralWeights[s]) && lateralWeights[s] > 0 ? lateralWeights[s] : 0.0});
    Run run(settings, problems, ties, sized, control);
    return run.run();
}

OccamSolver::Outcome OccamSolver::solve(const InversionSettings &settings,
                                        const std::vector<const SoundingProblem *> &problems,
                                        const std::vector<Tie> &ties, const InversionControl &control,
                                        long *conjugateGradientIterations)
{
    Run run(settings, problems, ties, !problems.empty(), control);
    Outcome outcome = run.run();
    if (conjugateGradientIterations)
        *conjugateGradientIterations = run.conjugateGradientIterations();
    return outcome;
}
