// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElevationProfile.h"

#include "GslErrorHandler.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>
#include <limits>

ElevationProfile::~ElevationProfile()
{
    // Frees the spline through clear(); copying is deleted in the header, so the pointer is never
    // shared between two profiles.
    clear();
}

void ElevationProfile::clear()
{
    if (m_spline)
        gsl_spline_free(m_spline);
    m_spline = nullptr;
    m_x.clear();
    m_y.clear();
    m_xMin = 0.0;
    m_xMax = 0.0;
}

bool ElevationProfile::build(const QVector<QPointF> &points)
{
    GslErrorHandler::switchOff();
    // A failed build leaves no earlier line behind, because clear() runs before any point is
    // checked.
    clear();

    QVector<QPointF> sorted;
    sorted.reserve(points.size());
    for (const QPointF &p : points) {
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            sorted.append(p);
    }
    // The stable sort keeps points of equal x in input order, so the loop below keeps the first
    // one: (1,5),(0,2),(1,7) becomes x 0,1 with y 2,5.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    for (const QPointF &p : qAsConst(sorted)) {
        // Written as !(x > last) so the kept x values are strictly increasing, which
        // gsl_spline_init requires.
        if (!m_x.isEmpty() && !(p.x() > m_x.last()))
            continue;
        m_x.append(p.x());
        m_y.append(p.y());
    }

    const int n = m_x.size();
    if (n < 2) {
        m_x.clear();
        m_y.clear();
        return false;
    }
    // GSL's cubic spline needs at least three points; with two, a straight line is used instead.
    const gsl_interp_type *type = n >= 3 ? gsl_interp_cspline : gsl_interp_linear;
    gsl_spline *spline = gsl_spline_alloc(type, static_cast<size_t>(n));
    if (!spline || gsl_spline_init(spline, m_x.constData(), m_y.constData(), static_cast<size_t>(n)) != GSL_SUCCESS) {
        if (spline)
            gsl_spline_free(spline);
        m_x.clear();
        m_y.clear();
        return false;
    }
    m_spline = spline;
    m_xMin = m_x.first();
    m_xMax = m_x.last();
    return true;
}

double ElevationProfile::elevation(double x) const
{
    // The negated range test also rejects a NaN x.
    if (!m_spline || !(x >= m_xMin && x <= m_xMax))
        return std::numeric_limits<double>::quiet_NaN();
    double y = 0.0;
    if (gsl_spline_eval_e(m_spline, x, nullptr, &y) != GSL_SUCCESS)
        return std::numeric_limits<double>::quiet_NaN();
    return y;
}
