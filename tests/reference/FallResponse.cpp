// SPDX-License-Identifier: GPL-3.0-or-later
#include "FallResponse.h"

#include <gsl/gsl_integration.h>

#include <cmath>
#include <memory>

namespace
{

// Gauss–Legendre rule mapped to [0, 1].
struct Rule {
    QVector<double> x; // nodes on [0, 1]
    QVector<double> w; // weights, summing to 1
};

Rule gaussLegendre(int n)
{
    Rule r;
    // If the GSL table allocation fails, the loop runs zero times and the rule comes back empty,
    // so later sums get no nodes.
    std::unique_ptr<gsl_integration_glfixed_table, decltype(&gsl_integration_glfixed_table_free)> table(
        gsl_integration_glfixed_table_alloc(std::size_t(n)), &gsl_integration_glfixed_table_free);
    for (int i = 0; table && i < n; ++i) {
        double xi = 0.0, wi = 0.0;
        gsl_integration_glfixed_point(0.0, 1.0, std::size_t(i), &xi, &wi, table.get());
        r.x.append(xi);
        r.w.append(wi);
    }
    return r;
}

// Nodes and weights of int_lo^hi f(u) du = int f(e^v) e^v dv over v = ln u.
void logNodes(const Rule &rule, double lo, double hi, QVector<double> *u, QVector<double> *w)
{
    // Integrates in ln u, so lo and hi must be positive. Each weight carries the Jacobian (b - a)
    // · u.
    const double a = std::log(lo), b = std::log(hi);
    for (int i = 0; i < rule.x.size(); ++i) {
        const double ui = std::exp(a + (b - a) * rule.x[i]);
        u->append(ui);
        w->append(rule.w[i] * (b - a) * ui);
    }
}

} // namespace

QVector<double> FallResponse::windowMeans(const StepOff &stepOff, double startS, double endS,
                                          const QVector<Window> &windows)
{
    // Built once: 6 nodes per window and 16 per fall.
    static const Rule outer = gaussLegendre(6);
    static const Rule inner = gaussLegendre(16);
    // tau is the fall's duration. A negative or NaN tau, or an empty stepOff, leaves every window
    // NaN.
    const double tau = endS - startS;
    QVector<double> result(windows.size(), std::nan(""));
    if (!(tau >= 0.0) || !stepOff)
        return result;

    // Every time S is needed at, then one call for all of them.
    QVector<double> times, weights;
    // first[g] is where window g's nodes start in the flat times list. The extra last slot closes
    // the final range. Windows starting at or before endS, or with b < a, get no nodes and stay
    // NaN.
    QVector<int> first(windows.size() + 1, 0);
    for (int g = 0; g < windows.size(); ++g) {
        first[g] = times.size();
        const double a = windows[g].first, b = windows[g].second;
        if (!(a > endS) || !(b >= a))
            continue;
        // Times t in the window, as offsets after the fall's end.
        QVector<double> t, wt;
        // Dividing the outer weights by the width turns the integral into the window mean. A
        // zero-width window uses its single time.
        if (b > a) {
            logNodes(outer, a - endS, b - endS, &t, &wt);
            for (double &x : wt)
                x /= b - a;
        } else {
            t = {a - endS};
            wt = {1.0};
        }
        // With tau > 0, each outer time is replaced by the mean of S over [t, t + tau], using
        // inner weights divided by tau.
        for (int i = 0; i < t.size(); ++i) {
            if (tau == 0.0) {
                times.append(t[i]);
                weights.append(wt[i]);
                continue;
            }
            QVector<double> u, wu;
            logNodes(inner, t[i], t[i] + tau, &u, &wu);
            for (int k = 0; k < u.size(); ++k) {
                times.append(u[k]);
                weights.append(wt[i] * wu[k] / tau);
            }
        }
    }
    first[windows.size()] = times.size();
    // One call evaluates every node. A result of the wrong length leaves every window NaN.
    const QVector<double> s = stepOff(times);
    if (s.size() != times.size())
        return result;
    for (int g = 0; g < windows.size(); ++g) {
        if (first[g + 1] == first[g])
            continue;
        double sum = 0.0;
        for (int k = first[g]; k < first[g + 1]; ++k)
            sum += weights[k] * s[k];
        result[g] = sum;
    }
    return result;
}
