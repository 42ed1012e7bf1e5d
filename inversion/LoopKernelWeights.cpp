// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopKernelWeights.h"

#include "DigitalFilter.h"
#include "GaussLegendre.h"
#include "UniformSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// One filter tap: a wavenumber, as ln lambda, and the coefficient that multiplies r_TE at that
// wavenumber.
struct Tap
{
    double lnLambda, coef;
};

constexpr double kPi = 3.14159265358979323846;
constexpr int kPanelNodes = 10;
// Extra knots beyond the outermost taps on each side, so that no tap lies near an end of the
// spline grid.
constexpr int kGuardKnots = 3;
constexpr double kGridRefinement = 1.0; // grid step = filter step

// K1(rho) = (1/rho) sum_i r(b_i/rho) (b_i/rho) w_i, times coef.
void addK1(std::vector<Tap> &taps, double rho, double coef)
{
    const DigitalFilter &f = DigitalFilter::keyHankelJ1();
    const double lnRho = std::log(rho);
    // The filter's wavenumbers b_i / rho become ln b_i - ln rho, and coef * (b_i / rho) * w_i /
    // rho matches the sum above.
    for (std::size_t i = 0; i < f.base.size(); ++i)
        taps.push_back({std::log(f.base[i]) - lnRho, coef * f.base[i] * f.weights[i] / (rho * rho)});
}

// Panels on [0, len], graded geometrically away from foot with scale h.
std::vector<double> gradedBreaks(double len, double foot, double h)
{
    std::vector<double> b = {0.0, len};
    if (foot > 0 && foot < len)
        b.push_back(foot);
    // Breaks at foot +- h, +-2h, +-4h and so on give short panels where the integrand peaks near
    // the foot. For example, len 10, foot 3 and h 1 give the breaks 0, 1, 2, 3, 4, 5, 7, 10.
    for (double d = h; d < 2.0 * len; d *= 2.0) {
        for (double p : {foot - d, foot + d}) {
            if (p > 0 && p < len)
                b.push_back(p);
        }
    }
    std::sort(b.begin(), b.end());
    // Merges breaks closer than 1e-12 len, so that no panel has near-zero width.
    b.erase(std::unique(b.begin(), b.end(), [len](double x, double y) { return y - x < 1e-12 * len; }), b.end());
    return b;
}

// Spreads each tap's coefficient over the spline's knots, then folds it into one weight per knot
// on the shared grid.
std::vector<double> fold(const std::vector<Tap> &taps, const UniformSpline &spline)
{
    std::vector<double> y(spline.size(), 0.0), z(spline.size(), 0.0);
    for (const Tap &t : taps)
        spline.accumulate(t.lnLambda, t.coef, y.data(), z.data());
    spline.fold(y.data(), z.data());
    return y;
}

} // namespace

LoopKernelWeights LoopKernelWeights::build(const LoopSystem &s, double referenceRadiusM, bool circular)
{
    const double L = s.loopSideM, W = s.loopWidthM;
    const GaussLegendre gl(kPanelNodes);
    std::vector<Tap> taps;
    double primary = 0;
    // A circle of radius a has the kernel (a/2) K1(a) at its centre, and its free-space field per
    // ampere is 1/(2a).
    if (circular) {
        addK1(taps, referenceRadiusM, 0.5 * referenceRadiusM);
        primary = 0.5 / referenceRadiusM;
    } else if (s.layout == ReceiverLayout::Coincident) {
        const double dMin = 1e-3 * std::min(L, W);
        // The formula's 1/pi over the loop's area, which makes the flux a mean field.
        const double scale = 1.0 / (kPi * L * W);
        // Runs once with each pair of parallel sides as len, the other side's length as other.
        for (auto [len, other] : {std::pair<double, double>{L, W}, std::pair<double, double>{W, L}}) {
            // len^2/2 int_0^other K1(x) dx - int_0^len (len - d)^2/2 [K1(d) - K1(R) d/R] dd,
            // R = sqrt(d^2 + other^2); below dMin by the midpoint rule.
            auto panels = [dMin](double upTo) {
                // Doubling breaks from dMin, fine near zero distance. With dMin 0.1 and upTo 100
                // they run 0.1, 0.2, ..., 51.2, 100, which makes 10 panels.
                std::vector<double> breaks = {dMin};
                for (double d = 2.0 * dMin; d < upTo; d *= 2.0)
                    breaks.push_back(d);
                breaks.push_back(upTo);
                return breaks;
            };
            // The stretch [0, dMin] of the first integral as one midpoint tap at dMin / 2, of
            // width dMin.
            addK1(taps, 0.5 * dMin, scale * dMin * (0.5 * len * len));
            const std::vector<double> across = panels(other);
            for (std::size_t p = 0; p + 1 < across.size(); ++p) {
                const double a = across[p], b = across[p + 1];
                for (int q = 0; q < kPanelNodes; ++q)
                    addK1(taps, 0.5 * (a + b) + 0.5 * (b - a) * gl.x[q], scale * 0.5 * (b - a) * gl.w[q] * 0.5 * len * len);
            }
            // int_0^dMin (len - d)^2 / 2 dd
            addK1(taps, 0.5 * dMin, -scale * (std::pow(len, 3) - std::pow(len - dMin, 3)) / 6.0);
            const std::vector<double> along = panels(len);
            for (std::size_t p = 0; p + 1 < along.size(); ++p) {
                const double a = along[p], b = along[p + 1];
                for (int q = 0; q < kPanelNodes; ++q) {
                    const double d = 0.5 * (a + b) + 0.5 * (b - a) * gl.x[q];
                    const double c = scale * 0.5 * (b - a) * gl.w[q] * 0.5 * (len - d) * (len - d);
                    // The distance between the two parallel sides at along-side offset d. It gives
                    // the tap K1(R) d/R, which is subtracted from K1(d).
                    const double r = std::hypot(d, other);
                    addK1(taps, d, -c);
                    addK1(taps, r, c * d / r);
                }
            }
        }
    } else {
        // A central receiver sits at the loop's centre, the origin.
        const double rx = s.layout == ReceiverLayout::Offset ? s.rxXM : 0.0;
        const double ry = s.layout == ReceiverLayout::Offset ? s.rxYM : 0.0;
        // Sides counter-clockwise: start corner, direction, length, outward normal.
        struct Side
        {
            double x, y, tx, ty, len, nx, ny;
        };
        const Side sides[4] = {{-L / 2, -W / 2, 1, 0, L, 0, -1},
                               {L / 2, -W / 2, 0, 1, W, 1, 0},
                               {L / 2, W / 2, -1, 0, L, 0, 1},
                               {-L / 2, W / 2, 0, -1, W, -1, 0}};
        for (const Side &side : sides) {
            // Signed distance of the side's line from the receiver, along the outward normal.
            const double h = (side.x - rx) * side.nx + (side.y - ry) * side.ny;
            // The receiver's projection onto the side's line, measured from the side's start
            // corner.
            const double foot = (rx - side.x) * side.tx + (ry - side.y) * side.ty;
            if (std::fabs(h) < 1e-9 * std::max(L, W)) {
                if (foot >= 0 && foot <= side.len)
                    return LoopKernelWeights(); // the receiver on the wire
                continue;      // on the side's line beyond it: n' . (r' - r) = 0
            }
            // Panels graded on the scale |h|, the receiver's distance from the side's line.
            const std::vector<double> breaks = gradedBreaks(side.len, foot, std::fabs(h));
            for (std::size_t p = 0; p + 1 < breaks.size(); ++p) {
                const double a = breaks[p], b = breaks[p + 1];
                for (int q = 0; q < kPanelNodes; ++q) {
                    const double sAlong = 0.5 * (a + b) + 0.5 * (b - a) * gl.x[q];
                    const double rho = std::hypot(sAlong - foot, h);
                    // Along a side, n' . (r' - r) equals h at every point, so each node's factor
                    // is its Gauss weight times h / rho / 4pi.
                    const double c = 0.5 * (b - a) * gl.w[q] * h / rho / (4.0 * kPi);
                    addK1(taps, rho, c);
                    // Free space (r_TE = -1 at infinite frequency): int l J1(l rho) dl = 1/rho^2.
                    primary += c / (rho * rho);
                }
            }
        }
    }
    std::vector<Tap> referenceTaps;
    addK1(referenceTaps, referenceRadiusM, 0.5 * referenceRadiusM);
    // One grid must cover the taps of both the loop and the reference circle.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const std::vector<Tap> *list : {&taps, &referenceTaps}) {
        for (const Tap &t : *list) {
            lo = std::min(lo, t.lnLambda);
            hi = std::max(hi, t.lnLambda);
        }
    }
    const DigitalFilter &f = DigitalFilter::keyHankelJ1();
    // The grid step is the filter's own log spacing.
    const double step = std::log(f.base[1] / f.base[0]) / kGridRefinement;
    const double x0 = lo - kGuardKnots * step;
    // Knots from x0 to past hi, plus the guard. For example, hi - x0 = 10.3 steps gives 11 + 3 + 1
    // = 15 knots.
    const int n = int(std::ceil((hi - x0) / step)) + kGuardKnots + 1;
    const UniformSpline spline(x0, step, n);
    LoopKernelWeights w;
    w.lambda.resize(n);
    for (int k = 0; k < n; ++k)
        w.lambda[k] = std::exp(spline.knot(k));
    w.weight = fold(taps, spline);
    w.referenceWeight = fold(referenceTaps, spline);
    // For a coincident rectangle the flux sum is not used, and primary is reported as 0.
    w.primary = s.layout == ReceiverLayout::Coincident && !circular ? 0.0 : primary;
    w.valid = true;
    return w;
}
