// SPDX-License-Identifier: GPL-3.0-or-later
#include "StepOffDecay.h"

#include "TalbotInversion.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>

namespace {

// Talbot contour size M; the smallest |s| on the contour for time t is 2M / (5t).
constexpr int kTalbotTerms = 16;
// Grid step ln(10) / 16, about 0.144 in ln t.
constexpr int kTimesPerDecade = 16;

struct SplineDeleter
{
    void operator()(gsl_spline *s) const { gsl_spline_free(s); }
};

} // namespace

// Cubic splines of ln decay and ln field against ln t, kept out of the header.
struct StepOffDecay::Splines
{
    std::unique_ptr<gsl_spline, SplineDeleter> decay, field;
};

StepOffDecay::StepOffDecay(const LoopWire &wire, const EarthModel &earth, double tMinS, double tMaxS)
    : m_splines(new Splines)
{
    // Unless 0 < tMin < tMax and tMax is finite, the object stays invalid and decay() and field()
    // return NaN.
    if (!(tMinS > 0.0 && tMaxS > tMinS && std::isfinite(tMaxS)))
        return;
    // The grid reaches one node beyond each end, so that the natural spline's
    // end conditions sit outside the range used.
    const double step = std::log(10.0) / kTimesPerDecade;
    m_lnTMin = std::log(tMinS);
    m_lnTMax = std::log(tMaxS);
    // ceil(range / step) + 3 nodes from one step below tMin put the last node at least one step
    // beyond tMax; the minimum of 4 keeps a short range splinable.
    const int nodes = std::max(4, int(std::ceil((m_lnTMax - m_lnTMin) / step)) + 3);
    const double lnStart = m_lnTMin - step;
    // The latest grid time gives the smallest |s| any inversion will use, so the Laplace field is
    // resolved down to it.
    const LoopLaplaceField laplace(wire, earth, 2.0 * kTalbotTerms / (5.0 * std::exp(lnStart + (nodes - 1) * step)));
    if (!laplace.isValid())
        return;
    std::vector<double> lnT(std::size_t(nodes), 0.0), lnS(lnT.size(), 0.0), lnH(lnT.size(), 0.0);
    for (int i = 0; i < nodes; ++i) {
        const double lt = lnStart + i * step;
        double s = 0.0, h = 0.0;
        // Logarithms need positive values, so any failed or non-positive inversion leaves the
        // table invalid.
        if (!direct(laplace, std::exp(lt), &s, &h) || !(s > 0.0) || !(h > 0.0))
            return;
        lnT[std::size_t(i)] = lt;
        lnS[std::size_t(i)] = std::log(s);
        lnH[std::size_t(i)] = std::log(h);
    }
    m_splines->decay.reset(gsl_spline_alloc(gsl_interp_cspline, lnT.size()));
    m_splines->field.reset(gsl_spline_alloc(gsl_interp_cspline, lnT.size()));
    // Valid only if both splines were allocated and initialised.
    m_valid = m_splines->decay && m_splines->field
              && gsl_spline_init(m_splines->decay.get(), lnT.data(), lnS.data(), lnT.size()) == GSL_SUCCESS
              && gsl_spline_init(m_splines->field.get(), lnT.data(), lnH.data(), lnT.size()) == GSL_SUCCESS;
}

StepOffDecay::~StepOffDecay() = default;

// decay is the Talbot inverse of Hs(s); field is the inverse of -Hs(s)/s, which is minus the
// integral from 0 to t of the decay. The contour object is built once and shared.
bool StepOffDecay::direct(const LoopLaplaceField &laplace, double t, double *decay, double *field)
{
    static const TalbotInversion talbot(kTalbotTerms);
    if (!(t > 0.0) || !laplace.isValid())
        return false;
    const std::vector<std::complex<double> > s = talbot.nodes(t);
    const std::vector<std::complex<double> > w = talbot.weights(t);
    double sumDecay = 0.0, sumField = 0.0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const std::complex<double> hs = laplace.secondary(s[k]);
        sumDecay += std::real(w[k] * hs);
        sumField -= std::real(w[k] * hs / s[k]);
    }
    *decay = sumDecay;
    *field = sumField;
    return std::isfinite(sumDecay) && std::isfinite(sumField);
}

double StepOffDecay::decay(double t) const
{
    const double lt = std::log(t);
    // ln t is allowed 1e-12 past either end, so a range end that has gone through log and exp
    // still passes; t <= 0 or a time outside the range gives NaN.
    if (!m_valid || !(lt >= m_lnTMin - 1e-12 && lt <= m_lnTMax + 1e-12))
        return std::nan("");
    return std::exp(gsl_spline_eval(m_splines->decay.get(), lt, nullptr));
}

double StepOffDecay::field(double t) const
{
    // Same range check as decay(), on the field spline.
    const double lt = std::log(t);
    if (!m_valid || !(lt >= m_lnTMin - 1e-12 && lt <= m_lnTMax + 1e-12))
        return std::nan("");
    return std::exp(gsl_spline_eval(m_splines->field.get(), lt, nullptr));
}
