// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentResponse.h"

#include "LoopWire.h"
#include "PhysicalConstants.h"
#include "StepOffDecay.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>
#include <gsl/gsl_sum.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Number of earlier half-cycles (n = 1 to 30) fed to the Levin transform; windowMeans also
// stretches tMax by this many half-periods so the step-off table covers the earliest shifted fall.
constexpr int kRepetitionTerms = 30;
// One Gauss node per 0.05 of ln(t - fallEnd) a window spans: a window from 1 ms to 2 ms after the
// fall's end spans ln 2 = 0.693, so ceil(0.693 / 0.05) = 14 nodes.
constexpr double kLnTimePerNode = 0.05;
constexpr int kMaxWindowNodes = 40;
// Below this ratio of the fall's length to the time after it the exact
// difference of fields would lose digits; a short fall's mean by quadrature.
constexpr double kShortFall = 0.05;
// Nodes of the quadrature mean over a short fall.
constexpr int kFallNodes = 6;

// A Gauss-Legendre rule mapped to [0, 1]; its weights sum to 1, so a weighted sum of samples is
// already a mean over the interval.
struct GaussRule
{
    std::vector<double> x, w; // on [0, 1]
};

// Every rule from 1 to kMaxWindowNodes nodes is built once, by the initialiser of the static flag
// on the first call; n is clamped into that range.
const GaussRule &gaussRule(int n)
{
    static std::vector<std::unique_ptr<GaussRule> > rules(kMaxWindowNodes + 1);
    static bool built = [] {
        for (int m = 1; m <= kMaxWindowNodes; ++m) {
            rules[std::size_t(m)].reset(new GaussRule);
            gsl_integration_glfixed_table *t = gsl_integration_glfixed_table_alloc(std::size_t(m));
            for (int i = 0; t && i < m; ++i) {
                double x = 0.0, w = 0.0;
                gsl_integration_glfixed_point(0.0, 1.0, std::size_t(i), &x, &w, t);
                rules[std::size_t(m)]->x.push_back(x);
                rules[std::size_t(m)]->w.push_back(w);
            }
            if (t)
                gsl_integration_glfixed_table_free(t);
        }
        return true;
    }();
    (void)built;
    return *rules[std::size_t(std::clamp(n, 1, kMaxWindowNodes))];
}

// The geometry is the circle when circleRadiusM > 0, otherwise the rectangle. A zero frequency
// gives an infinite period; otherwise the fall must be shorter than the on-time 1/(4f), e.g. under
// 10 ms at 25 Hz.
bool usable(const ReferenceInstrument &i)
{
    const bool geometry = i.circleRadiusM > 0.0 ? std::isfinite(i.circleRadiusM)
                                                : std::isfinite(i.sideXM) && i.sideXM > 0.0
                                                      && std::isfinite(i.sideYM) && i.sideYM > 0.0;
    const double period = i.baseFrequencyHz > 0.0 ? 1.0 / i.baseFrequencyHz : INFINITY;
    return geometry && std::isfinite(i.ampereTurns) && i.ampereTurns != 0.0 && std::isfinite(i.fallStartS)
           && std::isfinite(i.fallEndS) && i.fallEndS >= i.fallStartS && std::isfinite(i.baseFrequencyHz)
           && i.baseFrequencyHz >= 0.0 && i.fallEndS - i.fallStartS < 0.25 * period;
}

} // namespace

InstrumentResponse::InstrumentResponse(const ReferenceInstrument &instrument) : m_instrument(instrument)
{
}

std::vector<double> InstrumentResponse::windowMeans(const EarthModel &earth, const std::vector<Window> &windows) const
{
    // Starts as all NaN so that each early return yields NaN for every window.
    std::vector<double> result(windows.size(), std::nan(""));
    const ReferenceInstrument &in = m_instrument;
    if (windows.empty() || !usable(in) || !earth.isValid())
        return result;
    double first = INFINITY, last = 0.0;
    for (const Window &w : windows) {
        // One window that opens at or before the fall's end, or has b < a, makes every result NaN;
        // windows need not be sorted.
        if (!(w.first > in.fallEndS && w.second >= w.first && std::isfinite(w.second)))
            return result;
        first = std::min(first, w.first);
        last = std::max(last, w.second);
    }
    const bool repeated = in.baseFrequencyHz > 0.0;
    const double halfPeriod = repeated ? 0.5 / in.baseFrequencyHz : 0.0;
    const double onTime = 0.5 * halfPeriod;
    // Longest time since a step that is ever asked for: the end of the last window after the
    // fall's start, plus 30 half-periods and the on-time for the earliest switch-on. At 25 Hz that
    // adds 30 x 20 ms + 10 ms = 0.61 s.
    const double tMax = last - in.fallStartS + (repeated ? kRepetitionTerms * halfPeriod + onTime : 0.0);
    const double tMin = first - in.fallEndS;

    const LoopWire wire = in.circleRadiusM > 0.0 ? LoopWire::circleCentre(in.circleRadiusM)
                                                 : LoopWire::rectangle(in.sideXM, in.sideYM, in.rxXM, in.rxYM);
    // One interpolation table over [tMin, tMax] serves every later decay() and field() call.
    const StepOffDecay stepOff(wire, earth, tMin, tMax);
    if (!stepOff.isValid())
        return result;

    const double tau = in.fallEndS - in.fallStartS;
    // The fall's response at t: the step-off averaged over the fall.
    auto fall = [&](double t) {
        const double u0 = t - in.fallEndS, u1 = t - in.fallStartS;
        // A zero-length fall is one step at fallEnd.
        if (tau <= 0.0)
            return stepOff.decay(u0);
        // Exact difference of fields while the fall is long beside u0: with u0 = 1 ms, a 0.1 ms
        // fall takes this branch, while a 0.01 ms fall (below 0.05 ms) takes the quadrature.
        if (tau >= kShortFall * u0)
            return (stepOff.field(u0) - stepOff.field(u1)) / tau;
        // The rule's weights sum to 1, so the sum is the mean of the decay over [u0, u1] and needs
        // no division by tau.
        const GaussRule &g = gaussRule(kFallNodes);
        double sum = 0.0;
        for (int i = 0; i < kFallNodes; ++i)
            sum += g.w[std::size_t(i)] * stepOff.decay(u0 + tau * g.x[std::size_t(i)]);
        return sum;
    };
    // The workspace is sized for the 30 terms and freed by the unique_ptr when the call returns.
    std::unique_ptr<gsl_sum_levin_utrunc_workspace, decltype(&gsl_sum_levin_utrunc_free)> levin(
        gsl_sum_levin_utrunc_alloc(kRepetitionTerms), &gsl_sum_levin_utrunc_free);
    auto response = [&](double t) {
        if (!repeated)
            return fall(t);
        auto term = [&](int n) {
            const double shift = n * halfPeriod;
            // Term n: the half-cycle n half-periods earlier, with sign (-1)^n, is its fall minus
            // its switch-on step.
            return (n % 2 == 0 ? 1.0 : -1.0) * (fall(t + shift) - stepOff.decay(t + shift + onTime));
        };
        double terms[kRepetitionTerms];
        for (int n = 1; n <= kRepetitionTerms; ++n)
            terms[n - 1] = term(n);
        double rest = 0.0, error = 0.0;
        // If the workspace is missing or the acceleration fails or is not finite, the plain
        // partial sum of the 30 terms is used instead.
        if (!levin || gsl_sum_levin_utrunc_accel(terms, kRepetitionTerms, levin.get(), &rest, &error) != GSL_SUCCESS
            || !std::isfinite(rest)) {
            rest = 0.0;
            for (double x : terms)
                rest += x;
        }
        // Term 0 (the current half-cycle) is added directly and is not accelerated.
        return term(0) + rest;
    };

    // The step-off gives field per ampere; mu0 turns it into induction and ampereTurns scales it
    // to the real current.
    const double scale = Physics::Mu0 * in.ampereTurns;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const double a = windows[i].first, b = windows[i].second;
        double mean = 0.0;
        if (b == a) {
            mean = response(a);
        } else {
            // Nodes in ln(t - t_end): the decay is smooth there even next to the fall.
            const double la = std::log(a - in.fallEndS), lb = std::log(b - in.fallEndS);
            // Between 3 and 40 nodes whatever the window's width.
            const int n = std::clamp(int(std::ceil((lb - la) / kLnTimePerNode)), 3, kMaxWindowNodes);
            const GaussRule &g = gaussRule(n);
            for (int k = 0; k < n; ++k) {
                // With u = exp(l), dt = u dl, so the integral over [a, b] becomes one over [la,
                // lb], and (lb - la) maps the [0, 1] weights onto it.
                const double u = std::exp(la + (lb - la) * g.x[std::size_t(k)]);
                mean += g.w[std::size_t(k)] * (lb - la) * u * response(u + in.fallEndS);
            }
            mean /= b - a;
        }
        result[i] = scale * mean;
    }
    // Any non-finite window mean turns the whole result into NaN, matching the early returns.
    for (double v : result) {
        if (!std::isfinite(v))
            return std::vector<double>(windows.size(), std::nan(""));
    }
    return result;
}
