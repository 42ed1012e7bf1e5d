// SPDX-License-Identifier: GPL-3.0-or-later
#include "CentralLoopResponse.h"

#include "DigitalFilter.h"
#include "EmConstants.h"
#include "HalfSpaceStepOff.h"

#include <Eigen/LU>

#include <algorithm>
#include <cmath>
#include <complex>

// The chain, all of it linear in the frequency-domain kernel except the layer
// recursion:
//
// 1. Secondary field at the centre of a circular loop of radius a on the
//    surface, per ampere (Ward & Hohmann 1988, the loop source over a layered
//    earth, with the TE reflection coefficient of the layer recursion):
//        Hs(w) = (a/2) int_0^inf r_TE(l, w) l J1(l a) dl,
//        r_TE = (l - U1) / (l + U1),
//        U_n = u_n,  U_i = u_i (U_{i+1} + u_i tanh(u_i h_i)) / (u_i + U_{i+1} tanh(u_i h_i)),
//        u_i = sqrt(l^2 + i w mu0 / rho_i)   (time dependence exp(i w t)).
//    The integral is Key's (2009) 201-point J1 filter at offset a, so the
//    wavenumbers l_k = base_k / a are fixed for the loop.
// 2. Step-off response from the imaginary part of the causal frequency
//    response (Ward & Hohmann 1988; Key 2012 uses the same sine transform):
//        dh/dt(t) = (2/pi) int_0^inf Im Hs(w) sin(w t) dw,
//    by Key's (2012) 201-point sine filter. Im Hs is computed on a grid of
//    frequencies, fifteen a decade, and interpolated by a natural cubic spline in
//    ln w; below the grid Im Hs ~ w, above it ~ w^(-1/2) (the low- and
//    high-frequency limits of the quasi-static field).
// 3. Window average: Gauss-Legendre quadrature of dh/dt in ln t over each
//    gate, divided by the gate's length.
// Steps 2 and 3 form one fixed matrix (gates x frequencies), built once per
// gate set; a forward response costs the kernel on the grid (frequencies x
// 201 wavenumbers x layers) and one matrix-vector product. The Jacobian
// carries the derivative of U1 through the recursion and the same matrix.

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kFrequenciesPerDecade = 15;
// Grid span relative to the gates: from 0.01 / t_max to 1e4 / t_min, plus
// three spline knots on each side so that the natural end conditions fade.
constexpr double kLowFrequencyFactor = 1e-2;
constexpr double kHighFrequencyFactor = 1e4;
constexpr int kGuardKnots = 3;
// Quadrature nodes per gate: enough for dh/dt * t in ln t over the gate.
constexpr double kLnTimePerNode = 0.05;
constexpr int kMinNodes = 3;
constexpr int kMaxNodes = 40;
constexpr double kMaxAttenuation = 18.0;

// Gauss-Legendre nodes and weights on [-1, 1] (Golub-Welsch by Newton on P_n).
void gaussLegendre(int n, std::vector<double> &x, std::vector<double> &w)
{
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    for (int i = 0; i < (n + 1) / 2; ++i) {
        double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
        double dp = 0.0;
        for (int iter = 0; iter < 100; ++iter) {
            double p0 = 1.0, p1 = 0.0;
            for (int j = 1; j <= n; ++j) {
                const double p2 = p1;
                p1 = p0;
                p0 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p2) / j;
            }
            dp = n * (z * p0 - p1) / (z * z - 1.0);
            const double dz = p0 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-15)
                break;
        }
        x[i] = -z;
        x[n - 1 - i] = z;
        w[i] = w[n - 1 - i] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
}

bool usableSystem(const LoopSystem &s)
{
    return std::isfinite(s.loopSideM) && s.loopSideM > 0 && std::isfinite(s.loopWidthM)
           && s.loopWidthM > 0 && s.turns > 0 && std::isfinite(s.rxAreaM2) && s.rxAreaM2 > 0
           && std::isfinite(s.currentA) && s.currentA != 0;
}

} // namespace

struct CentralLoopResponse::Impl
{
    LoopSystem system;
    std::vector<Gate> gates;
    bool valid = false;
    double radiusM = 0;   // circle of the loop's area
    double voltScale = 0; // A_rx mu0 I turns
    std::vector<double> lambda, lambda2, hankelWeight; // Hs = sum_k r_k hankelWeight_k
    std::vector<double> omega;                         // frequency grid, rad/s
    Eigen::MatrixXd gateMatrix; // gates x frequencies: gate mean of dh/dt per ampere from Im Hs
    // Per gate: times (s) and weights w with gate mean = sum w f(t).
    std::vector<std::vector<std::pair<double, double> > > nodes;

    void build();
    // Im Hs on the grid minus that of the reference half-space sigmaRef;
    // with dG (frequencies x layers) the derivatives by ln rho_j, sigmaRef
    // following the layers as dSigmaRef gives.
    Eigen::VectorXd kernel(const LayeredEarth &earth, double sigmaRef, const std::vector<double> &dSigmaRef,
                           Eigen::MatrixXd *dG) const;
    // Gate mean of dh/dt per ampere (signed, A/m/s); with jacobian, d/d ln rho_j.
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

    radiusM = std::sqrt(system.loopSideM * system.loopWidthM / kPi);
    voltScale = system.rxAreaM2 * EmConstants::kMu0 * std::fabs(system.currentA) * system.turns;

    const DigitalFilter &hankel = DigitalFilter::keyHankelJ1();
    const int nk = int(hankel.base.size());
    lambda.resize(nk);
    lambda2.resize(nk);
    hankelWeight.resize(nk);
    for (int k = 0; k < nk; ++k) {
        lambda[k] = hankel.base[k] / radiusM;
        lambda2[k] = lambda[k] * lambda[k];
        // (a/2) (1/a) sum r(l_k) l_k w_k
        hankelWeight[k] = 0.5 * lambda[k] * hankel.weights[k];
    }

    const double step = std::log(10.0) / kFrequenciesPerDecade;
    const double x0 = std::log(kLowFrequencyFactor / tMax) - kGuardKnots * step;
    const double x1 = std::log(kHighFrequencyFactor / tMin) + kGuardKnots * step;
    const int m = std::max(8, int(std::ceil((x1 - x0) / step)) + 1);
    omega.resize(m);
    for (int i = 0; i < m; ++i)
        omega[i] = std::exp(x0 + i * step);

    // Natural cubic spline on the uniform grid in x = ln w: second
    // derivatives z = Z y, with z_0 = z_{m-1} = 0 and
    // z_{i-1} + 4 z_i + z_{i+1} = 6 (y_{i-1} - 2 y_i + y_{i+1}) / h^2.
    Eigen::MatrixXd tri = Eigen::MatrixXd::Zero(m - 2, m - 2);
    Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(m - 2, m);
    for (int i = 0; i < m - 2; ++i) {
        tri(i, i) = 4.0;
        if (i > 0)
            tri(i, i - 1) = 1.0;
        if (i + 1 < m - 2)
            tri(i, i + 1) = 1.0;
        rhs(i, i) = rhs(i, i + 2) = 6.0 / (step * step);
        rhs(i, i + 1) = -12.0 / (step * step);
    }
    Eigen::MatrixXd z = Eigen::MatrixXd::Zero(m, m);
    z.middleRows(1, m - 2) = tri.partialPivLu().solve(rhs);

    // Accumulate each gate's weights on the knot values (rowY) and on the
    // second derivatives (rowZ); the gate row is rowY + rowZ * Z.
    const DigitalFilter &sine = DigitalFilter::keyFourierSine();
    const int nf = int(sine.base.size());
    std::vector<double> logBase(nf);
    for (int i = 0; i < nf; ++i)
        logBase[i] = std::log(sine.base[i]);

    gateMatrix.resize(gates.size(), m);
    nodes.assign(gates.size(), {});
    std::vector<double> gx, gw;
    Eigen::RowVectorXd rowY(m), rowZ(m);
    for (std::size_t g = 0; g < gates.size(); ++g) {
        rowY.setZero();
        rowZ.setZero();
        const double t0 = gates[g].startS, t1 = gates[g].endS;
        // Nodes in ln t and the factor that turns sum_q into the window mean:
        // mean = 1/(t1-t0) int dh/dt t d(ln t), and dh/dt(t) = (2/pi)/t sum_i w_i g(b_i/t).
        std::vector<double> nodeLnT, nodeFactor;
        std::vector<std::pair<double, double> > &gateNodes = nodes[g];
        const double span = std::log(t1 / t0);
        if (span < 1e-9) {
            nodeLnT.push_back(std::log(t0));
            nodeFactor.push_back(2.0 / kPi / t0);
            gateNodes.emplace_back(t0, 1.0);
        } else {
            const int n = std::clamp(int(std::ceil(span / kLnTimePerNode)) + 2, kMinNodes, kMaxNodes);
            gaussLegendre(n, gx, gw);
            for (int q = 0; q < n; ++q) {
                const double lt = std::log(t0) + 0.5 * span * (gx[q] + 1.0);
                nodeLnT.push_back(lt);
                // 0.5 span gw: weight in ln t; times t (measure) times 1/t (filter).
                nodeFactor.push_back(2.0 / kPi * 0.5 * span * gw[q] / (t1 - t0));
                const double t = std::exp(lt);
                gateNodes.emplace_back(t, 0.5 * span * gw[q] * t / (t1 - t0));
            }
        }
        for (std::size_t q = 0; q < nodeLnT.size(); ++q) {
            for (int i = 0; i < nf; ++i) {
                const double c = nodeFactor[q] * sine.weights[i];
                const double x = logBase[i] - nodeLnT[q]; // ln(b_i / t)
                const double u = (x - x0) / step;
                if (u <= 0) {
                    rowY(0) += c * std::exp(1.5 * (x - x0)); // difference ~ w^(3/2)
                } else if (u >= m - 1) {
                    rowY(m - 1) += c * std::exp(-0.5 * (x - (x0 + (m - 1) * step))); // ~ w^(-1/2)
                } else {
                    const int k = std::min(int(u), m - 2);
                    const double b = u - k, a = 1.0 - b;
                    rowY(k) += c * a;
                    rowY(k + 1) += c * b;
                    rowZ(k) += c * (a * a * a - a) * step * step / 6.0;
                    rowZ(k + 1) += c * (b * b * b - b) * step * step / 6.0;
                }
            }
        }
        gateMatrix.row(g) = rowY + rowZ * z;
    }
    valid = true;
}

Eigen::VectorXd CentralLoopResponse::Impl::kernel(const LayeredEarth &earth, double sigmaRef,
                                                  const std::vector<double> &dSigmaRef, Eigen::MatrixXd *dG) const
{
    const int n = int(earth.resistivityOhmM.size());
    const int m = int(omega.size());
    const int nk = int(lambda.size());
    Eigen::VectorXd g(m);
    if (dG)
        dG->setZero(m, n);

    std::vector<Complex> iwms(n), u(n), p(n), q(n), dU(n);
    for (int f = 0; f < m; ++f) {
        for (int j = 0; j < n; ++j)
            iwms[j] = Complex(0.0, omega[f] * EmConstants::kMu0 / earth.resistivityOhmM[j]);
        const Complex iwmsRef(0.0, omega[f] * EmConstants::kMu0 * sigmaRef);
        Complex hs = 0;
        Complex dHsRef = 0; // d/d sigmaRef
        std::vector<Complex> dHs(dG ? n : 0, Complex(0));
        for (int k = 0; k < nk; ++k) {
            const double l = lambda[k];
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
            const Complex uRef = std::sqrt(lambda2[k] + iwmsRef);
            const Complex r = (l - U) / (l + U) - (l - uRef) / (l + uRef);
            hs += r * hankelWeight[k];
            if (dG)
                dHsRef -= -2.0 * l / ((l + uRef) * (l + uRef)) * (0.5 * iwmsRef / (sigmaRef * uRef)) * hankelWeight[k];
            if (dG) {
                // dr/dU1 times the chain down to layer j, times du_j/d ln rho_j = -i w mu0 sigma_j / (2 u_j).
                Complex chain = -2.0 * l / ((l + U) * (l + U)) * hankelWeight[k];
                for (int j = 0; j < nEff; ++j) {
                    dHs[j] += chain * q[j] * (-0.5 * iwms[j] / u[j]);
                    if (j + 1 < nEff)
                        chain *= p[j];
                }
            }
        }
        g(f) = hs.imag();
        if (dG) {
            for (int j = 0; j < n; ++j)
                (*dG)(f, j) = (dHs[j] + dHsRef * dSigmaRef[j]).imag();
        }
    }
    return g;
}

Eigen::VectorXd CentralLoopResponse::Impl::gateMeans(const LayeredEarth &earth, Eigen::MatrixXd *jacobian) const
{
    const int n = int(earth.resistivityOhmM.size());
    // Reference half-space with the same low-frequency limit Im Hs ~ w: the
    // Born approximation gives Hs ~ -(i w mu0 / 4) int sigma(z) W(z) dz with
    // W(z) = 1 - 2z / sqrt(4z^2 + a^2) (integral a/2), so sigmaRef is the
    // W-weighted mean conductivity. Its step response is known in closed form;
    // only the difference, which falls like w^(3/2) at low frequencies, goes
    // through the frequency grid and the sine filter. Without this the late
    // times would be the small remainder of a large linear term.
    const double a = radiusM;
    auto primitive = [a](double z) { return z - 0.5 * std::sqrt(4.0 * z * z + a * a); }; // -> 0 at depth
    double sigmaRef = 0;
    std::vector<double> dSigmaRef(n);
    double top = 0;
    for (int j = 0; j < n; ++j) {
        const double sigma = 1.0 / earth.resistivityOhmM[j];
        const double bottom = j + 1 < n ? top + earth.thicknessM[j] : HUGE_VAL;
        const double weight = 2.0 / a * ((j + 1 < n ? primitive(bottom) : 0.0) - primitive(top));
        sigmaRef += sigma * weight;
        dSigmaRef[j] = -sigma * weight; // d sigma_j / d ln rho_j = -sigma_j
        top = bottom;
    }

    // A uniform earth is its own reference: the difference is zero, not the
    // filters' rounding of zero (its derivatives are not zero).
    bool uniform = !jacobian;
    for (int j = 1; j < n && uniform; ++j)
        uniform = earth.resistivityOhmM[j] == earth.resistivityOhmM[0];
    Eigen::MatrixXd dG = Eigen::MatrixXd::Zero(Eigen::Index(omega.size()), n);
    Eigen::VectorXd mean = uniform ? Eigen::VectorXd::Zero(gateMatrix.rows())
                                   : Eigen::VectorXd(gateMatrix * kernel(earth, sigmaRef, dSigmaRef,
                                                                        jacobian ? &dG : nullptr));
    Eigen::VectorXd dMeanRef = Eigen::VectorXd::Zero(mean.size()); // d/d sigmaRef of the closed form
    for (Eigen::Index g = 0; g < mean.size(); ++g) {
        for (const auto &node : nodes[g]) {
            double derivative = 0;
            mean(g) += node.second * HalfSpaceStepOff::dhdt(sigmaRef, a, node.first, jacobian ? &derivative : nullptr);
            dMeanRef(g) += node.second * derivative;
        }
    }
    if (jacobian) {
        jacobian->noalias() = gateMatrix * dG;
        *jacobian += dMeanRef * Eigen::Map<const Eigen::RowVectorXd>(dSigmaRef.data(), n);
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
