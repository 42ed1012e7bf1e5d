// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayeredEarthResponse.h"

#include "HalfSpaceResponse.h"
#include "PhysicalConstants.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_spline.h>
#include <gsl/gsl_sum.h>

#include <cmath>

namespace {

constexpr int StehfestTerms = 16;
constexpr int GaussPoints = 40;
constexpr int TailTerms = 40;
constexpr int MaxIntervals = 20000;

// Gaver-Stehfest weights V_k, k = 1..N (N even).
QVector<double> stehfestWeights(int terms)
{
    {
        const int n = terms;
        const int half = n / 2;
        auto fact = [](int k) {
            double f = 1.0;
            for (int i = 2; i <= k; ++i)
                f *= i;
            return f;
        };
        QVector<double> v(n);
        for (int k = 1; k <= n; ++k) {
            double sum = 0.0;
            for (int j = (k + 1) / 2; j <= std::min(k, half); ++j) {
                sum += std::pow(double(j), half) * fact(2 * j)
                       / (fact(half - j) * fact(j) * fact(j - 1) * fact(k - j) * fact(2 * j - k));
            }
            v[k - 1] = ((k + half) % 2 == 0 ? 1.0 : -1.0) * sum;
        }
        return v;
    }
}

double besselZero(int m)
{
    gsl_sf_result r;
    if (gsl_sf_bessel_zero_J1_e(static_cast<unsigned>(m), &r) != GSL_SUCCESS)
        return (m + 0.25) * M_PI; // McMahon's leading term
    return r.val;
}

struct IntegrandContext
{
    const LayeredEarthResponse *self;
    double s;
    double radius;
    double sigmaRef; // 0: no reference half-space subtracted
};

} // namespace

LayeredEarthResponse::LayeredEarthResponse(const EarthModel &model, double loopRadius,
                                           double current, int stehfestTerms)
    : m_model(model),
      m_radius(loopRadius),
      m_current(current),
      m_weights(stehfestWeights(std::max(2, stehfestTerms + stehfestTerms % 2))),
      m_table(gsl_integration_glfixed_table_alloc(GaussPoints))
{
}

LayeredEarthResponse::~LayeredEarthResponse()
{
    gsl_integration_glfixed_table_free(static_cast<gsl_integration_glfixed_table *>(m_table));
}

bool LayeredEarthResponse::isValid() const
{
    return m_table && m_model.isValid() && std::isfinite(m_radius) && m_radius > 0.0
           && std::isfinite(m_current);
}

// TE reflection coefficient of the layered earth seen from the air,
// r = (l - U1) / (l + U1), U1 from the usual impedance recursion upwards.
double LayeredEarthResponse::reflection(double lambda, double s) const
{
    const int n = m_model.resistivities.size();
    const double l2 = lambda * lambda;
    double uHat = std::sqrt(l2 + s * Physics::Mu0 / m_model.resistivities[n - 1]);
    for (int i = n - 2; i >= 0; --i) {
        const double u = std::sqrt(l2 + s * Physics::Mu0 / m_model.resistivities[i]);
        const double th = std::tanh(u * m_model.thicknesses[i]);
        uHat = u * (uHat + u * th) / (u + uHat * th);
    }
    return (lambda - uHat) / (lambda + uHat);
}

double LayeredEarthResponse::integrand(double lambda, void *context)
{
    const auto *c = static_cast<IntegrandContext *>(context);
    double r = c->self->reflection(lambda, c->s);
    if (c->sigmaRef > 0.0) {
        const double uRef = std::sqrt(lambda * lambda + c->s * Physics::Mu0 * c->sigmaRef);
        r -= (lambda - uRef) / (lambda + uRef);
    }
    return r * lambda * gsl_sf_bessel_J1(lambda * c->radius);
}

double LayeredEarthResponse::integrateInterval(double from, double to, double s,
                                               double sigmaRef) const
{
    IntegrandContext ctx{this, s, m_radius, sigmaRef};
    gsl_function f;
    f.function = &LayeredEarthResponse::integrand;
    f.params = &ctx;
    return gsl_integration_glfixed(&f, from, to,
                                   static_cast<gsl_integration_glfixed_table *>(m_table));
}

double LayeredEarthResponse::secondaryHz(double s) const
{
    return secondaryHzDifference(s, 0.0);
}

double LayeredEarthResponse::secondaryHzDifference(double s, double sigmaRef) const
{
    if (!isValid() || !(s > 0.0))
        return std::nan("");
    // The reflection coefficient falls off once lambda exceeds the largest
    // induction number; from there the tail alternates between J1 zeros.
    const double kMax = std::sqrt(s * Physics::Mu0 * std::max(m_model.maxConductivity(), sigmaRef));
    double thinnest = 1e30;
    for (double h : m_model.thicknesses)
        thinnest = std::min(thinnest, h);
    const double lambdaTail = std::max({6.0 * kMax, 30.0 / m_radius,
                                        m_model.isHalfSpace() ? 0.0 : 2.0 / thinnest});

    double sum = 0.0;
    double lower = 0.0;
    int m = 1;
    for (; m < MaxIntervals && lower < lambdaTail; ++m) {
        const double upper = besselZero(m) / m_radius;
        sum += integrateInterval(lower, upper, s, sigmaRef);
        lower = upper;
    }

    double terms[TailTerms];
    for (int i = 0; i < TailTerms; ++i, ++m) {
        const double upper = besselZero(m) / m_radius;
        terms[i] = integrateInterval(lower, upper, s, sigmaRef);
        lower = upper;
    }
    double tail = 0.0;
    double tailError = 0.0;
    gsl_sum_levin_utrunc_workspace *w = gsl_sum_levin_utrunc_alloc(TailTerms);
    if (!w || gsl_sum_levin_utrunc_accel(terms, TailTerms, w, &tail, &tailError) != GSL_SUCCESS
        || !std::isfinite(tail)) {
        tail = 0.0;
        for (double t : terms)
            tail += t;
    }
    if (w)
        gsl_sum_levin_utrunc_free(w);

    return 0.5 * m_current * m_radius * (sum + tail);
}

// Conductivity of the half-space whose secondary field has the same small-s
// limit Hs(s)/s as this model. From the first-order (Born) expansion of the
// reflection coefficient, r ~ -(s mu0 / 2l) int sigma(z) exp(-2 l z) dz, that
// limit is -(I mu0 / 4) int sigma(z) w(z) dz with w(z) = 1 - 2z / sqrt(4z^2 + a^2),
// and w integrates to a/2; so the equivalent conductivity is a w-weighted mean.
double LayeredEarthResponse::equivalentConductivity() const
{
    const double a = m_radius;
    // G(z) = z - sqrt(4z^2 + a^2) / 2 is a primitive of w, with G -> 0 at depth.
    auto g = [a](double z) { return z - 0.5 * std::sqrt(4.0 * z * z + a * a); };
    double integral = 0.0;
    double top = 0.0;
    const int n = m_model.resistivities.size();
    for (int i = 0; i < n; ++i) {
        const double sigma = 1.0 / m_model.resistivities[i];
        const double bottom = i < n - 1 ? top + m_model.thicknesses[i] : 0.0;
        integral += sigma * ((i < n - 1 ? g(bottom) : 0.0) - g(top));
        top = bottom;
    }
    return 2.0 * integral / a;
}

double LayeredEarthResponse::dBzdt(double t) const
{
    if (!(t > 0.0) || !isValid())
        return std::nan("");
    // Hs(s) grows linearly in s for small s; that term belongs to the delta
    // function at t = 0, but the Stehfest weights do not cancel it (sum k V_k
    // = 1/60), which ruins late times. The half-space with the same linear
    // term is known in closed form, so only the difference is inverted.
    const double sigmaRef = equivalentConductivity();
    const HalfSpaceResponse reference(1.0 / sigmaRef, m_radius, m_current);
    const QVector<double> &v = m_weights;
    const double ln2t = M_LN2 / t;
    double sum = 0.0;
    for (int k = 1; k <= v.size(); ++k)
        sum += v[k - 1] * secondaryHzDifference(k * ln2t, sigmaRef);
    // Hs falls from 0 towards -I/(2a) as s grows, so L^-1[Hs] is positive for
    // t > 0; the constant limit only contributes at t = 0.
    return reference.dBzdt(t) + Physics::Mu0 * ln2t * sum;
}

QVector<double> LayeredEarthResponse::dBzdt(const QVector<double> &times) const
{
    QVector<double> result(times.size(), std::nan(""));
    if (times.isEmpty() || !isValid())
        return result;
    double tMin = times.first();
    double tMax = times.first();
    for (double t : times) {
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    if (!(tMin > 0.0))
        return result;

    // Twelve nodes a decade, and at least four nodes in all.
    const double decades = std::log10(tMax / tMin);
    const int nodes = std::max(4, int(std::ceil(decades * 12.0)) + 1);
    QVector<double> logT(nodes);
    QVector<double> logV(nodes);
    for (int i = 0; i < nodes; ++i) {
        const double lt = std::log10(tMin) + decades * i / (nodes - 1);
        logT[i] = lt;
        const double value = dBzdt(std::pow(10.0, lt));
        // A layered earth's central-loop decay keeps its sign; a non-positive
        // value can only be a numerical failure at the very latest times.
        logV[i] = value > 0.0 ? std::log10(value) : -300.0;
    }

    gsl_interp_accel *acc = gsl_interp_accel_alloc();
    gsl_spline *spline = gsl_spline_alloc(gsl_interp_cspline, nodes);
    if (acc && spline && gsl_spline_init(spline, logT.constData(), logV.constData(), nodes)
                                 == GSL_SUCCESS) {
        for (int i = 0; i < times.size(); ++i) {
            const double lt = std::min(std::max(std::log10(times[i]), logT.first()), logT.last());
            double lv = 0.0;
            if (gsl_spline_eval_e(spline, lt, acc, &lv) == GSL_SUCCESS)
                result[i] = std::pow(10.0, lv);
        }
    }
    if (spline)
        gsl_spline_free(spline);
    if (acc)
        gsl_interp_accel_free(acc);
    return result;
}
