// SPDX-License-Identifier: GPL-3.0-or-later
#include "CentralLoopResponse.h"

#include "DigitalFilter.h"
#include "EmConstants.h"
#include "GaussLegendre.h"
#include "HalfSpaceStepOff.h"
#include "LoopKernelWeights.h"
#include "UniformSpline.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <complex>

// The chain, all of it linear in the frequency-domain kernel except the layer
// recursion:
//
// 1. Secondary field per ampere (Ward & Hohmann 1988, the loop source over a
//    layered earth): Hs(w) = sum_k W_k r_TE(l_k, w) on a fixed wavenumber grid,
//    the loop geometry and receiver layout folded into the weights W_k
//    (LoopKernelWeights: the wire integral of the rectangle, Key's 2009
//    filters), with the TE reflection coefficient of the layer recursion
//        r_TE = (l - U1) / (l + U1),
//        U_n = u_n,  U_i = u_i (U_{i+1} + u_i tanh(u_i h_i)) / (u_i + U_{i+1} tanh(u_i h_i)),
//        u_i = sqrt(l^2 + i w mu0 / rho_i)   (time dependence exp(i w t)).
//    A reference, c times the centre of the circle of the loop's area on a
//    half-space sigma0, is subtracted: c sigma0 is chosen so that the two share
//    the low-frequency limit Im Hs ~ w (Born: Im Hs ~ -(w mu0 / 2) sum_j
//    sigma_j beta_j, beta_j = sum_k W_k (exp(-2 l_k z_j) - exp(-2 l_k z_{j+1})) / (2 l_k^2)),
//    and the reference's step response is added back in closed form (Ward &
//    Hohmann 1988, eqs. 4.97 and 4.98). Without it the late times would be
//    the small remainder of a large linear term.
// 2. Step-off response s(t) = dh/dt and its field integral T(t) = int_t^inf s
//    (= -h(t), the step-off secondary field) from the imaginary part of the
//    causal frequency response:
//        s(t) = (2/pi) int_0^inf Im Hs sin(w t) dw,   T(t) = (2/pi) int_0^inf (Im Hs / w) cos(w t) dw,
//    by Key's (2012) 201-point sine and cosine filters, on a grid of times
//    (24 a decade) spanning every argument the gates need. Im Hs is computed
//    on a grid of frequencies, fifteen a decade, interpolated by a natural
//    cubic spline in ln w; below the grid the difference is ~ w^(3/2), above
//    it ~ w^(-1/2) (the limits of the quasi-static field). T(0) = -h_p, the
//    primary field (the total field does not jump at the turn-off).
// 3. Receiver low-pass, H = 1 / (1 + i w / wc) (impulse response wc exp(-wc t)):
//    applied to s and T on the time grid, s_lp(t) = int_0^t wc exp(-wc (t - w)) s(w) dw,
//    T_lp(t) = exp(-wc t) T(0) + int_0^t wc exp(-wc v) T(t - v) dv, by
//    Gauss-Legendre panels graded over a few 1/wc; below the grid's first time
//    (<= 0.01 / wc) s is represented by its integral T(0) - T(t_first).
// 4. Turn-off: the response to the current I(t) is int (-dI/dtau) s(t - tau) dtau
//    (a step-off for every drop of the current): a jump of the current adds
//    drop * s(t - tau); a linear segment of rate q from tau_a to tau_b adds
//    q (T(t - tau_b) - T(t - tau_a)) (T(0) when t lies inside it), or a
//    Gauss-Legendre rule on s when the segment is short beside t - tau_b.
// 5. Repetition (bipolar, equal on and off times, base frequency f, P = 1/f):
//    on the gates' clock the current switches on as a step at -P/4, falls as
//    the waveform (the fall's shape on the gates' clock), and before that the
//    same pulse with the opposite sign every P/2:
//        V(t) = sum_{n>=0} (-1)^n [R_fall(t + n P/2) - s(t + n P/2 + P/4)],
//    N terms, N - 1 = ceil(198 f t_last): a decay no slower than t^-2 leaves
//    the omitted terms below 1e-4 of the gate. For n >= 1 (the fall short
//    beside its distance) R_fall uses a three-point Gauss rule of the fall's
//    current drops (their moments), exact for a quintic in tau.
// 6. Window mean: Gauss-Legendre quadrature in ln t over each gate (split at
//    the fall's knots inside it), divided by the gate's length.
// Steps 2 to 6 form fixed matrices (gates x frequencies for the kernel, gates
// x times for the reference's closed forms), built once per system and gate
// set; a forward response costs the kernel on the grid (frequencies x
// wavenumbers x layers) and matrix-vector products. The Jacobian carries the
// derivative of U1 through the recursion and the same matrices.

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kFrequenciesPerDecade = 15;
constexpr int kTimesPerDecade = 24;
// Frequency grid span relative to the time grid: from 0.01 / t_max to
// 1e4 / t_min, plus three spline knots on each side so that the natural end
// conditions fade.
constexpr double kLowFrequencyFactor = 1e-2;
constexpr double kHighFrequencyFactor = 1e4;
constexpr double kCoincidentHighFrequencyFactor = 1.2e6;
constexpr int kGuardKnots = 3;
// The time grid's knots beyond the arguments needed: the natural spline's
// end condition (z = 0) fades by 2 - sqrt(3) a knot, to 1e-4 after eight.
constexpr int kTimeGuardKnots = 8;
// Quadrature nodes per gate: enough for dh/dt * t in ln t over the gate.
constexpr double kLnTimePerNode = 0.05;
constexpr int kMinNodes = 3;
constexpr int kMaxNodes = 40;
constexpr double kMaxAttenuation = 18.0;
constexpr int kRepetitionCap = 400;

bool usableSystem(const LoopSystem &s)
{
    return std::isfinite(s.loopSideM) && s.loopSideM > 0 && std::isfinite(s.loopWidthM)
           && s.loopWidthM > 0 && s.turns > 0 && std::isfinite(s.rxAreaM2) && s.rxAreaM2 > 0
           && std::isfinite(s.currentA) && s.currentA != 0 && std::isfinite(s.rxXM) && std::isfinite(s.rxYM)
           && std::isfinite(s.baseFrequencyHz) && s.baseFrequencyHz >= 0 && std::isfinite(s.lowpassHz)
           && s.lowpassHz >= 0 && (!s.circularLoop || s.layout == ReceiverLayout::Central);
}

// The current's drops: jumps (a step-off of size drop at t) and linear
// segments (rate = drop per second from t0 to t1); the drops add up to 1.
struct Fall
{
    struct Jump
    {
        double t, drop;
    };
    struct Ramp
    {
        double t0, t1, rate;
    };
    std::vector<Jump> jumps;
    std::vector<Ramp> ramps;
    double first = 0, last = 0;
    std::vector<double> knots;

    bool build(const TurnOffWaveform &w)
    {
        if (w.isStep()) {
            jumps.push_back({0.0, 1.0});
            knots = {0.0};
            return true;
        }
        const std::size_t n = w.timesS.size();
        if (w.current.size() != n)
            return false;
        for (std::size_t k = 0; k < n; ++k) {
            if (!std::isfinite(w.timesS[k]) || !std::isfinite(w.current[k]) || (k > 0 && w.timesS[k] < w.timesS[k - 1]))
                return false;
        }
        first = w.timesS.front();
        last = w.timesS.back();
        knots = w.timesS;
        if (w.current.front() != 1.0)
            jumps.push_back({first, 1.0 - w.current.front()});
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const double drop = w.current[k] - w.current[k + 1];
            if (drop == 0.0)
                continue;
            const double dt = w.timesS[k + 1] - w.timesS[k];
            if (dt <= 1e-12 * std::max(1e-6, std::fabs(w.timesS[k])))
                jumps.push_back({w.timesS[k], drop});
            else
                ramps.push_back({w.timesS[k], w.timesS[k + 1], drop / dt});
        }
        if (w.current.back() != 0.0)
            jumps.push_back({last, w.current.back()});
        return true;
    }

    // A Gauss rule of the measure of the drops, -dI: nodes and weights with
    // sum w f(tau) = int f(tau) (-dI), exact for polynomials of degree 5
    // (three nodes) when the drops are all positive; false otherwise.
    bool gaussRule(std::vector<double> &nodes, std::vector<double> &weights) const
    {
        std::vector<double> x, w;
        for (const Jump &j : jumps) {
            x.push_back(j.t);
            w.push_back(j.drop);
        }
        const GaussLegendre gl(4);
        for (const Ramp &r : ramps) {
            for (int q = 0; q < 4; ++q) {
                x.push_back(0.5 * (r.t0 + r.t1) + 0.5 * (r.t1 - r.t0) * gl.x[q]);
                w.push_back(r.rate * 0.5 * (r.t1 - r.t0) * gl.w[q]);
            }
        }
        for (double v : w) {
            if (!(v > 0))
                return false;
        }
        if (x.size() <= 3) {
            nodes = x;
            weights = w;
            return true;
        }
        // Lanczos (Stieltjes) on the discrete measure, centred and scaled.
        double m0 = 0, mean = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            m0 += w[i];
            mean += w[i] * x[i];
        }
        mean /= m0;
        double scale = 0;
        for (double v : x)
            scale = std::max(scale, std::fabs(v - mean));
        if (!(scale > 0)) {
            nodes = {mean};
            weights = {m0};
            return true;
        }
        const std::size_t n = x.size();
        std::vector<double> xs(n), p0(n, 1.0), p1(n, 0.0), p2(n);
        for (std::size_t i = 0; i < n; ++i)
            xs[i] = (x[i] - mean) / scale;
        Eigen::Matrix3d jacobi = Eigen::Matrix3d::Zero();
        double normPrev = 0, norm = m0;
        for (int k = 0; k < 3; ++k) {
            double a = 0;
            for (std::size_t i = 0; i < n; ++i)
                a += w[i] * xs[i] * p0[i] * p0[i];
            a /= norm;
            jacobi(k, k) = a;
            if (k == 2)
                break;
            const double b = k == 0 ? 0.0 : norm / normPrev;
            double next = 0;
            for (std::size_t i = 0; i < n; ++i) {
                p2[i] = (xs[i] - a) * p0[i] - b * p1[i];
                next += w[i] * p2[i] * p2[i];
            }
            if (!(next > 1e-300))
                return false;
            jacobi(k, k + 1) = jacobi(k + 1, k) = std::sqrt(next / norm);
            p1 = p0;
            p0 = p2;
            normPrev = norm;
            norm = next;
        }
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(jacobi);
        nodes.resize(3);
        weights.resize(3);
        for (int q = 0; q < 3; ++q) {
            nodes[q] = mean + scale * eig.eigenvalues()(q);
            weights[q] = m0 * eig.eigenvectors()(0, q) * eig.eigenvectors()(0, q);
        }
        return true;
    }
};

// Rows of linear weights on the grid values of s and T (and on T(0)):
// raw layout [sY | sZ | TY | TZ | T0] before the spline fold, [s | T | T0] after.
struct TimeRows
{
    UniformSpline spline;
    int m = 0;
    bool noPrimary = false; // coincident: T(0) stands for T at the grid's first time

    int rawSize() const { return 4 * m + 1; }
    void addS(double *raw, double u, double coef) const
    {
        const double x = std::log(u);
        if (x > spline.last()) // late-time extrapolation ~ t^-5/2
            coef *= std::exp(-2.5 * (x - spline.last()));
        spline.accumulate(x, coef, raw, raw + m);
    }
    void addT(double *raw, double u, double coef) const
    {
        const double x = std::log(u);
        if (x > spline.last()) // ~ t^-3/2
            coef *= std::exp(-1.5 * (x - spline.last()));
        spline.accumulate(x, coef, raw + 2 * m, raw + 3 * m);
    }
    void addT0(double *raw, double coef) const
    {
        if (noPrimary)
            spline.accumulate(spline.first(), coef, raw + 2 * m, raw + 3 * m);
        else
            raw[4 * m] += coef;
    }
    // Raw row -> [s | T | T0] (size 2m + 1).
    void fold(double *raw, double *out) const
    {
        spline.fold(raw, raw + m);
        spline.fold(raw + 2 * m, raw + 3 * m);
        std::copy(raw, raw + m, out);
        std::copy(raw + 2 * m, raw + 3 * m, out + m);
        out[2 * m] = raw[4 * m];
    }
};

} // namespace

struct CentralLoopResponse::Impl
{
    LoopSystem system;
    std::vector<Gate> gates;
    bool valid = false;
    double refRadiusM = 0;
    double voltScale = 0; // A_rx mu0 I turns
    LoopKernelWeights geometry;
    std::vector<double> lambda2, refBorn; // refBorn_k = Wref_k / (2 l_k^2)
    double refBeta = 0;
    std::vector<double> omega;     // frequency grid, rad/s
    std::vector<double> gridTimes; // time grid, s
    Eigen::MatrixXd gateKernel;    // gates x frequencies: gate mean from Im(Hs - reference)
    Eigen::MatrixXd gateRefS, gateRefT; // gates x times: gate mean from the reference's s and T on the grid
    Eigen::VectorXd gateConst;          // the primary field's part (earth-independent)

    void build();
    Eigen::VectorXd kernel(const LayeredEarth &earth, double c, double sigma0, const Eigen::VectorXd *dc,
                           const Eigen::VectorXd *dSigma0, Eigen::MatrixXd *dG) const;
    Eigen::VectorXd gateMeans(const LayeredEarth &earth, Eigen::MatrixXd *jacobian) const;
};

void CentralLoopResponse::Impl::build()
{
    valid = false;
    if (!usableSystem(system) || gates.empty())
        return;
    double tMin = HUGE_VAL, tMax = 0;
    for (const Gate &g : gates) {
        if (!(g.startS > 0) || !(g.endS >= g.startS) || !std::isfinite(g.endS))
            return;
        tMin = std::min(tMin, g.startS);
        tMax = std::max(tMax, g.endS);
    }
    Fall fall;
    if (!fall.build(system.turnOff))
        return;
    const double f = system.baseFrequencyHz;
    const double period = f > 0 ? 1.0 / f : 0.0;
    // The fall must lie in the on-to-off cycle: after the turn-on at -P/4.
    if (f > 0 && (fall.first <= -0.25 * period || tMax >= 0.25 * period))
        return;
    const double wc = 2.0 * kPi * system.lowpassHz;

    refRadiusM = std::sqrt(system.loopSideM * system.loopWidthM / kPi);
    voltScale = system.rxAreaM2 * EmConstants::kMu0 * std::fabs(system.currentA) * system.turns;
    geometry = LoopKernelWeights::build(system, refRadiusM, system.circularLoop);
    if (!geometry.valid)
        return;
    const int nk = int(geometry.lambda.size());
    lambda2.resize(nk);
    refBorn.resize(nk);
    refBeta = 0;
    for (int k = 0; k < nk; ++k) {
        lambda2[k] = geometry.lambda[k] * geometry.lambda[k];
        refBorn[k] = geometry.referenceWeight[k] / (2.0 * lambda2[k]);
        refBeta += refBorn[k];
    }

    // Repetition terms.
    const int terms = f > 0 ? std::min(kRepetitionCap, int(std::ceil(198.0 * f * tMax)) + 1) : 1;

    // The span of arguments of s and T.
    const bool overlap = fall.last >= tMin;
    double lo = overlap ? 1e-3 * tMin : tMin - fall.last;
    if (wc > 0)
        lo = std::min(lo, 0.01 / wc);
    lo = std::max(lo, 1e-10);
    double hi = tMax - std::min(fall.first, 0.0) + (terms - 1) * 0.5 * period + (f > 0 ? 0.25 * period : 0.0);
    hi = std::max(2.0 * hi, 4.0 * lo);

    const double stepT = std::log(10.0) / kTimesPerDecade;
    // Both grids on a fixed lattice in ln t and ln w (multiples of the step):
    // systems and gate sets that differ share their knots where they overlap.
    const double xt0 = std::floor(std::log(lo) / stepT - kTimeGuardKnots) * stepT;
    const int mt = int(std::ceil((std::log(hi) - xt0) / stepT)) + kTimeGuardKnots + 1;
    TimeRows rows;
    rows.spline = UniformSpline(xt0, stepT, mt);
    rows.m = mt;
    rows.noPrimary = system.layout == ReceiverLayout::Coincident && !system.circularLoop;
    gridTimes.resize(mt);
    for (int i = 0; i < mt; ++i)
        gridTimes[i] = std::exp(rows.spline.knot(i));

    // Frequency grid.
    const double stepF = std::log(10.0) / kFrequenciesPerDecade;
    // (From the times three knots beyond the needed ones: the further guard
    // knots of the time grid only bend the spline's ends.)
    const double tLow = gridTimes[kTimeGuardKnots - kGuardKnots], tHigh = gridTimes[mt - 1 - kTimeGuardKnots + kGuardKnots];
    const double x0 = std::floor(std::log(kLowFrequencyFactor / tHigh) / stepF - kGuardKnots) * stepF;
    // A coincident loop's flux approaches its high-frequency limit more
    // slowly than w^(-1/2) (the field next to the wire): its grid reaches
    // the sine filter's last abscissa instead of extrapolating.
    const double highFactor = rows.noPrimary ? kCoincidentHighFrequencyFactor : kHighFrequencyFactor;
    const double x1 = std::log(highFactor / tLow) + kGuardKnots * stepF;
    const int m = std::max(8, int(std::ceil((x1 - x0) / stepF)) + 1);
    omega.resize(m);
    for (int i = 0; i < m; ++i)
        omega[i] = std::exp(x0 + i * stepF);
    const UniformSpline freqSpline(x0, stepF, m);

    // s and T on the time grid from Im Hs on the frequency grid.
    const DigitalFilter &sine = DigitalFilter::keyFourierSine();
    const DigitalFilter &cosine = DigitalFilter::keyFourierCosine();
    const int nf = int(sine.base.size());
    Eigen::MatrixXd filterS(mt, m), filterT(mt, m);
    {
        std::vector<double> y(m), z(3 * m); // z: [unused | spline values | spline second derivatives]
        // The spline interpolates Im Hs / sqrt(w) (smoother in ln w than Im Hs:
        // its power laws w^1 and w^-1 at the two ends bend less than w^(3/2)).
        auto addFrequency = [&](double x, double c) {
            const double u = (x - x0) / stepF;
            if (u <= 0)
                y[0] += c * std::exp(1.5 * (x - x0)); // difference ~ w^(3/2)
            else if (u >= m - 1)
                y[m - 1] += c * std::exp(-0.5 * (x - (x0 + (m - 1) * stepF))); // ~ w^(-1/2)
            else
                freqSpline.accumulate(x, c * std::exp(0.5 * x), z.data() + m, z.data() + 2 * m);
        };
        for (int i = 0; i < mt; ++i) {
            const double t = gridTimes[i], lt = std::log(t);
            for (int pass = 0; pass < 2; ++pass) {
                std::fill(y.begin(), y.end(), 0.0);
                std::fill(z.begin(), z.end(), 0.0);
                const DigitalFilter &filter = pass == 0 ? sine : cosine;
                for (int q = 0; q < nf; ++q) {
                    const double x = std::log(filter.base[q]) - lt; // ln(b/t)
                    // s: (2/pi)(1/t) sum w g(b/t); T: (2/pi)(1/t) sum w g(b/t) / (b/t).
                    const double c = pass == 0 ? 2.0 / kPi / t * filter.weights[q]
                                               : 2.0 / kPi * filter.weights[q] / filter.base[q];
                    addFrequency(x, c);
                }
                freqSpline.fold(z.data() + m, z.data() + 2 * m);
                for (int f = 0; f < m; ++f)
                    y[f] += z[m + f] / std::sqrt(omega[f]);
                (pass == 0 ? filterS : filterT).row(i) = Eigen::Map<const Eigen::RowVectorXd>(y.data(), m);
            }
        }
    }

    const int basis = 2 * mt + 1;
    std::vector<double> raw(rows.rawSize());
    auto clearRaw = [&] { std::fill(raw.begin(), raw.end(), 0.0); };

    // Receiver low-pass on the grid: [s_lp | T_lp | T0] from [s | T | T0].
    Eigen::MatrixXd lowpass;
    if (wc > 0) {
        lowpass = Eigen::MatrixXd::Zero(basis, basis);
        lowpass(2 * mt, 2 * mt) = 1.0;
        const GaussLegendre gl(6);
        const double t0 = gridTimes.front();
        std::vector<double> breaks;
        for (int i = 0; i < mt; ++i) {
            const double t = gridTimes[i];
            const double from = std::max(t0, t - 40.0 / wc);
            breaks.assign({from, t});
            for (int j = 0; j <= i; ++j) {
                if (gridTimes[j] > from && gridTimes[j] < t)
                    breaks.push_back(gridTimes[j]);
            }
            for (double k : {0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
                if (t - k / wc > from)
                    breaks.push_back(t - k / wc);
            }
            std::sort(breaks.begin(), breaks.end());
            for (int pass = 0; pass < 2; ++pass) {
                clearRaw();
                const double e = std::exp(-wc * t);
                if (pass == 0) {
                    // int_0^t0 s = T(0) - T(t0), the weight exp(-wc (t - w)) ~ exp(-wc t) there.
                    rows.addT0(raw.data(), wc * e);
                    rows.addT(raw.data(), t0, -wc * e);
                } else {
                    rows.addT0(raw.data(), e);
                    // T(w) for 0 < w < t0 taken as T(t0).
                    rows.addT(raw.data(), t0, std::exp(-wc * (t - t0)) - e);
                }
                for (std::size_t p = 0; p + 1 < breaks.size(); ++p) {
                    const double a = breaks[p], b = breaks[p + 1];
                    if (!(b > a))
                        continue;
                    for (int q = 0; q < 6; ++q) {
                        const double w = 0.5 * (a + b) + 0.5 * (b - a) * gl.x[q];
                        const double c = 0.5 * (b - a) * gl.w[q] * wc * std::exp(-wc * (t - w));
                        if (pass == 0)
                            rows.addS(raw.data(), w, c);
                        else
                            rows.addT(raw.data(), w, c);
                    }
                }
                std::vector<double> out(basis);
                rows.fold(raw.data(), out.data());
                lowpass.row(pass == 0 ? i : mt + i) = Eigen::Map<const Eigen::RowVectorXd>(out.data(), basis);
            }
        }
    }

    // The fall's response at t (n = 0: exactly, segment by segment).
    const GaussLegendre gl4(4);
    auto addFall = [&](double t, double c) {
        for (const Fall::Jump &j : fall.jumps) {
            if (t > j.t)
                rows.addS(raw.data(), t - j.t, c * j.drop);
        }
        for (const Fall::Ramp &r : fall.ramps) {
            if (t <= r.t0)
                continue;
            const double ub = t - r.t0, ua = std::max(t - r.t1, 0.0);
            const double q = c * r.rate;
            if (ua <= 0) {
                rows.addT0(raw.data(), q);
                rows.addT(raw.data(), ub, -q);
            } else if (ub - ua <= 0.5 * ua) {
                for (int k = 0; k < 4; ++k)
                    rows.addS(raw.data(), 0.5 * (ua + ub) + 0.5 * (ub - ua) * gl4.x[k], q * 0.5 * (ub - ua) * gl4.w[k]);
            } else {
                rows.addT(raw.data(), ua, q);
                rows.addT(raw.data(), ub, -q);
            }
        }
    };
    std::vector<double> ruleNodes, ruleWeights;
    const double firstRepeat = tMin + 0.5 * period - fall.last;
    const bool useRule = terms > 1 && fall.last - fall.first <= 0.2 * firstRepeat
                         && fall.gaussRule(ruleNodes, ruleWeights);

    Eigen::MatrixXd gateRows(gates.size(), basis);
    std::vector<double> out(basis);
    for (std::size_t g = 0; g < gates.size(); ++g) {
        clearRaw();
        const double t0 = gates[g].startS, t1 = gates[g].endS;
        std::vector<std::pair<double, double> > nodes; // time, weight of the window mean
        if (std::log(t1 / t0) < 1e-9) {
            nodes.emplace_back(t0, 1.0);
        } else {
            std::vector<double> breaks = {t0, t1};
            for (double k : fall.knots) {
                if (k > t0 && k < t1)
                    breaks.push_back(k);
            }
            std::sort(breaks.begin(), breaks.end());
            for (std::size_t p = 0; p + 1 < breaks.size(); ++p) {
                const double span = std::log(breaks[p + 1] / breaks[p]);
                const int n = std::clamp(int(std::ceil(span / kLnTimePerNode)) + 2, kMinNodes, kMaxNodes);
                const GaussLegendre gl(n);
                for (int q = 0; q < n; ++q) {
                    const double t = breaks[p] * std::exp(0.5 * span * (gl.x[q] + 1.0));
                    nodes.emplace_back(t, 0.5 * span * gl.w[q] * t / (t1 - t0));
                }
            }
        }
        for (const auto &[t, weight] : nodes) {
            for (int n = 0; n < terms; ++n) {
                const double sign = (n % 2 == 0) ? weight : -weight;
                const double tt = t + n * 0.5 * period;
                if (n > 0 && useRule) {
                    for (std::size_t q = 0; q < ruleNodes.size(); ++q)
                        rows.addS(raw.data(), tt - ruleNodes[q], sign * ruleWeights[q]);
                } else {
                    addFall(tt, sign);
                }
                if (f > 0)
                    rows.addS(raw.data(), tt + 0.25 * period, -sign); // the turn-on step
            }
        }
        rows.fold(raw.data(), out.data());
        gateRows.row(g) = Eigen::Map<const Eigen::RowVectorXd>(out.data(), basis);
    }
    if (wc > 0)
        gateRows = gateRows * lowpass;

    gateRefS = gateRows.leftCols(mt);
    gateRefT = gateRows.middleCols(mt, mt);
    gateKernel.noalias() = gateRefS * filterS;
    gateKernel.noalias() += gateRefT * filterT;
    gateConst = gateRows.col(2 * mt) * (-geometry.primary);
    valid = true;
}

Eigen::VectorXd CentralLoopResponse::Impl::kernel(const LayeredEarth &earth, double c, double sigma0,
                                                  const Eigen::VectorXd *dc, const Eigen::VectorXd *dSigma0,
                                                  Eigen::MatrixXd *dG) const
{
    const int n = int(earth.resistivityOhmM.size());
    const int m = int(omega.size());
    const int nk = int(geometry.lambda.size());
    Eigen::VectorXd g(m);
    if (dG)
        dG->setZero(m, n);

    std::vector<Complex> iwms(n), u(n), p(n), q(n);
    std::vector<Complex> dHs(dG ? n : 0);
    for (int f = 0; f < m; ++f) {
        for (int j = 0; j < n; ++j)
            iwms[j] = Complex(0.0, omega[f] * EmConstants::kMu0 / earth.resistivityOhmM[j]);
        const Complex iwmsRef(0.0, omega[f] * EmConstants::kMu0 * sigma0);
        Complex hs = 0, ref = 0;
        Complex dRef = 0; // d/d sigma0 of the reference's sum
        std::fill(dHs.begin(), dHs.end(), Complex(0));
        for (int k = 0; k < nk; ++k) {
            const double l = geometry.lambda[k];
            const double wk = geometry.weight[k];
            const double wr = geometry.referenceWeight[k];
            const Complex uRef = std::sqrt(lambda2[k] + iwmsRef);
            ref += (l - uRef) / (l + uRef) * wr;
            if (dG)
                dRef += -2.0 * l / ((l + uRef) * (l + uRef)) * (0.5 * iwmsRef / (sigma0 * uRef)) * wr;
            if (wk == 0.0)
                continue;
            // Layers whose top lies more than kMaxAttenuation e-foldings
            // down cannot be seen (their reflection returns attenuated by
            // exp(-2 * 18) ~ 2e-16): the layer above them ends the recursion
            // as a half-space, and their derivatives are zero.
            int nEff = n;
            double attenuation = 0;
            for (int j = 0; j < n; ++j) {
                u[j] = std::sqrt(lambda2[k] + iwms[j]);
                if (j + 1 == n)
                    break;
                attenuation += u[j].real() * earth.thicknessM[j];
                if (attenuation > kMaxAttenuation) {
                    nEff = j + 1;
                    break;
                }
            }
            Complex U = u[nEff - 1];
            if (dG)
                q[nEff - 1] = 1.0;
            for (int i = nEff - 2; i >= 0; --i) {
                const double h = earth.thicknessM[i];
                // tanh(u h) through exp(-2 u h): Re u > 0, so no overflow.
                const Complex e = std::exp(-2.0 * u[i] * h);
                const Complex t = (1.0 - e) / (1.0 + e);
                const Complex num = U + u[i] * t;
                const Complex den = u[i] + U * t;
                const Complex next = u[i] * num / den;
                if (dG) {
                    const Complex sech2 = 1.0 - t * t;
                    // dU_i/dU_{i+1} and dU_i/du_i (tanh' = sech^2).
                    p[i] = u[i] * u[i] * sech2 / (den * den);
                    const Complex dNum = t + u[i] * h * sech2;
                    const Complex dDen = 1.0 + U * h * sech2;
                    q[i] = num / den + u[i] * (dNum * den - num * dDen) / (den * den);
                }
                U = next;
            }
            hs += (l - U) / (l + U) * wk;
            if (dG) {
                // dr/dU1 times the chain down to layer j, times du_j/d ln rho_j = -i w mu0 sigma_j / (2 u_j).
                Complex chain = -2.0 * l / ((l + U) * (l + U)) * wk;
                for (int j = 0; j < nEff; ++j) {
                    dHs[j] += chain * q[j] * (-0.5 * iwms[j] / u[j]);
                    if (j + 1 < nEff)
                        chain *= p[j];
                }
            }
        }
        g(f) = (hs - c * ref).imag();
        if (dG) {
            for (int j = 0; j < n; ++j)
                (*dG)(f, j) = (dHs[j] - (*dc)(j) * ref - c * dRef * (*dSigma0)(j)).imag();
        }
    }
    return g;
}

Eigen::VectorXd CentralLoopResponse::Impl::gateMeans(const LayeredEarth &earth, Eigen::MatrixXd *jacobian) const
{
    const int n = int(earth.resistivityOhmM.size());
    const int nk = int(geometry.lambda.size());
    // The Born weights of the layers (the low-frequency slope of Im Hs, see
    // the top of the file) and the reference c * circle(sigma0) with the same slope.
    Eigen::VectorXd beta = Eigen::VectorXd::Zero(n);
    {
        std::vector<double> above(nk, 1.0); // exp(-2 l z_top)
        double top = 0;
        for (int j = 0; j < n; ++j) {
            const bool last = j + 1 == n;
            const double bottom = last ? HUGE_VAL : top + earth.thicknessM[j];
            double b = 0;
            for (int k = 0; k < nk; ++k) {
                const double below = last ? 0.0 : std::exp(-2.0 * geometry.lambda[k] * bottom);
                b += geometry.weight[k] * (above[k] - below) / (2.0 * lambda2[k]);
                above[k] = below;
            }
            beta(j) = b;
            top = bottom;
        }
    }
    double slope = 0, absSum = 0, absWeighted = 0;
    for (int j = 0; j < n; ++j) {
        const double sigma = 1.0 / earth.resistivityOhmM[j];
        slope += sigma * beta(j);
        absSum += std::fabs(beta(j));
        absWeighted += sigma * std::fabs(beta(j));
    }
    const double sigma0 = absSum > 0 ? absWeighted / absSum : 1.0 / earth.resistivityOhmM[0];
    const double c = slope / (sigma0 * refBeta);
    Eigen::VectorXd dc(n), dSigma0(n);
    for (int j = 0; j < n; ++j) {
        const double sigma = 1.0 / earth.resistivityOhmM[j]; // d sigma_j / d ln rho_j = -sigma_j
        dSigma0(j) = absSum > 0 ? -sigma * std::fabs(beta(j)) / absSum : (j == 0 ? -sigma : 0.0);
        dc(j) = -sigma * beta(j) / (sigma0 * refBeta) - c * dSigma0(j) / sigma0;
    }

    const int mt = int(gridTimes.size());
    Eigen::VectorXd sRef(mt), tRef(mt), dsRef(mt), dtRef(mt);
    for (int i = 0; i < mt; ++i) {
        double ds = 0, dh = 0;
        sRef(i) = HalfSpaceStepOff::dhdt(sigma0, refRadiusM, gridTimes[i], jacobian ? &ds : nullptr);
        tRef(i) = -HalfSpaceStepOff::field(sigma0, refRadiusM, gridTimes[i], jacobian ? &dh : nullptr);
        dsRef(i) = ds;
        dtRef(i) = -dh;
    }
    Eigen::MatrixXd dG;
    Eigen::VectorXd mean = gateKernel * kernel(earth, c, sigma0, &dc, &dSigma0, jacobian ? &dG : nullptr);
    const Eigen::VectorXd refPart = gateRefS * sRef + gateRefT * tRef;
    mean += c * refPart + gateConst;
    if (jacobian) {
        jacobian->noalias() = gateKernel * dG;
        const Eigen::VectorXd dRefPart = gateRefS * dsRef + gateRefT * dtRef;
        *jacobian += refPart * dc.transpose() + c * dRefPart * dSigma0.transpose();
    }
    return mean;
}

CentralLoopResponse::CentralLoopResponse(const LoopSystem &system, std::vector<Gate> gates)
{
    auto impl = std::make_shared<Impl>();
    impl->system = system;
    impl->gates = std::move(gates);
    impl->build();
    m_impl = impl;
}

CentralLoopResponse::~CentralLoopResponse() = default;
CentralLoopResponse::CentralLoopResponse(const CentralLoopResponse &) = default;
CentralLoopResponse &CentralLoopResponse::operator=(const CentralLoopResponse &) = default;

const LoopSystem &CentralLoopResponse::system() const { return m_impl->system; }
const std::vector<Gate> &CentralLoopResponse::gates() const { return m_impl->gates; }
bool CentralLoopResponse::isValid() const { return m_impl->valid; }

double CentralLoopResponse::primaryFieldPerAmpere() const
{
    return m_impl->valid ? m_impl->geometry.primary : std::nan("");
}

bool CentralLoopResponse::isValidEarth(const LayeredEarth &earth)
{
    const std::size_t n = earth.resistivityOhmM.size();
    if (n == 0 || earth.thicknessM.size() != n - 1)
        return false;
    for (double rho : earth.resistivityOhmM) {
        if (!std::isfinite(rho) || rho <= 0)
            return false;
    }
    for (double h : earth.thicknessM) {
        if (!std::isfinite(h) || h <= 0)
            return false;
    }
    return true;
}

std::vector<double> CentralLoopResponse::voltages(const LayeredEarth &earth) const
{
    const Impl &d = *m_impl;
    if (!d.valid || !isValidEarth(earth))
        return std::vector<double>(d.gates.size(), std::nan(""));
    const Eigen::VectorXd mean = d.gateMeans(earth, nullptr);
    std::vector<double> v(mean.size());
    for (Eigen::Index i = 0; i < mean.size(); ++i)
        v[i] = d.voltScale * std::fabs(mean(i));
    return v;
}

std::vector<double> CentralLoopResponse::voltages(const LayeredEarth &earth, Eigen::MatrixXd &jacobianLnRho) const
{
    const Impl &d = *m_impl;
    if (!d.valid || !isValidEarth(earth)) {
        jacobianLnRho.setConstant(Eigen::Index(d.gates.size()), Eigen::Index(earth.resistivityOhmM.size()),
                                  std::nan(""));
        return std::vector<double>(d.gates.size(), std::nan(""));
    }
    const Eigen::VectorXd mean = d.gateMeans(earth, &jacobianLnRho);
    std::vector<double> v(mean.size());
    for (Eigen::Index i = 0; i < mean.size(); ++i) {
        v[i] = d.voltScale * std::fabs(mean(i));
        // |x|' = sign(x) x'
        jacobianLnRho.row(i) *= (mean(i) < 0 ? -d.voltScale : d.voltScale);
    }
    return v;
}
