// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContourRasterData.h"

#include "GslErrorHandler.h"

#include <QDebug>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_interp2d.h>
#include <gsl/gsl_spline2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncation toward zero that stays defined for values beyond int.
int truncToInt(double v)
{
    // NaN maps to 0. Any other value is truncated toward zero and clamped, so 3.7 gives 3, -3.7
    // gives -3 and 1e12 gives the largest int.
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

bool strictlyIncreasing(const QVector<double> &v)
{
    // Any non-finite entry fails. An empty or one-element vector passes, which setData rules out
    // with its own size check.
    for (int i = 0; i < v.size(); ++i) {
        if (!std::isfinite(v[i]) || (i > 0 && !(v[i] > v[i - 1])))
            return false;
    }
    return true;
}

} // namespace

QSpectrogramData::QSpectrogramData(QObject *parent)
    : QObject(parent)
{
    GslErrorHandler::switchOff();
}

QSpectrogramData::~QSpectrogramData()
{
    clearSurface();
}

void QSpectrogramData::clearSurface()
{
    if (m_spline2d)
        gsl_spline2d_free(m_spline2d);
    // The pointer is reset to null so hasSurface reports false and a later clearSurface does not
    // free the same spline twice.
    m_spline2d = nullptr;
}

void QSpectrogramData::setData(const QVector<double> *x, const QVector<double> *y, const QVector<double> *z,
                               InvParam param)
{
    if (!x || !y || !z) {
        qDebug() << "function QSpectrogramData setData 输入有误1";
        return;
    }
    // The sizes are widened to 64 bits so that nx * ny cannot overflow before it is compared with
    // the z count.
    const qint64 nx = x->size();
    const qint64 ny = y->size();
    if (nx * ny != z->size()) {
        qDebug() << "function QSpectrogramData setData 输入有误2";
        return;
    }
    // A bilinear surface needs two strictly increasing coordinates per axis
    // and finite values at every node.
    const bool finiteZ = std::all_of(z->cbegin(), z->cend(), [](double v) { return std::isfinite(v); });
    if (nx < 2 || ny < 2 || !strictlyIncreasing(*x) || !strictlyIncreasing(*y) || !finiteZ) {
        qDebug() << "function QSpectrogramData setData: grid of" << nx << "x" << ny
                 << "nodes cannot form a surface";
        return;
    }

    // The old surface is dropped before allocating, so each failure from here on leaves the data
    // with no surface rather than the previous one.
    clearSurface();
    gsl_spline2d *spline = gsl_spline2d_alloc(gsl_interp2d_bilinear, static_cast<size_t>(nx), static_cast<size_t>(ny));
    if (!spline) {
        qDebug() << "function QSpectrogramData setData: no memory for the surface";
        return;
    }
    // za is filled through gsl_spline2d_set, which places node (i, j) where GSL's own layout
    // expects it, instead of assuming the input order already matches.
    QVector<double> za(static_cast<int>(nx * ny));
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i)
            gsl_spline2d_set(spline, za.data(), static_cast<size_t>(i), static_cast<size_t>(j), z->at(j * nx + i));
    }
    // GSL can still refuse to initialise the spline; it is then freed here, since it was never
    // stored in m_spline2d.
    if (gsl_spline2d_init(spline, x->constData(), y->constData(), za.constData(), static_cast<size_t>(nx),
                          static_cast<size_t>(ny)) != GSL_SUCCESS) {
        gsl_spline2d_free(spline);
        qDebug() << "function QSpectrogramData setData: surface rejected";
        return;
    }
    // The spline is stored only once it is initialised, so value() never evaluates a half-built
    // surface.
    m_spline2d = spline;
    m_gridXMin = x->first();
    m_gridXMax = x->last();
    m_gridYMin = y->first();
    m_gridYMax = y->last();

    const auto zRange = std::minmax_element(z->cbegin(), z->cend());
    // The integer bounds feed the Qwt intervals and the getters. value() checks them together with
    // the exact grid extent, so only points inside both are evaluated. Example: x nodes from 0.5
    // to 99.7 give bounds 0 and 99, so x = 0.2 and x = 99.5 both fall outside the evaluated range.
    m_xMin = truncToInt(x->first());
    m_xMax = truncToInt(x->last());
    m_yMin = truncToInt(y->first());
    m_yMax = truncToInt(y->last());
    m_zMin = truncToInt(*zRange.first);
    m_zMax = truncToInt(*zRange.second);
    qDebug() << m_xMax << m_xMin;
    qDebug() << m_yMax << m_yMin;
    qDebug() << m_zMax << m_zMin;

    setInterval(Qt::XAxis, QwtInterval(m_xMin, m_xMax));
    setInterval(Qt::YAxis, QwtInterval(m_yMin, m_yMax));
    setInterval(Qt::ZAxis, QwtInterval(m_zMin, m_zMax));

    // Integer step: the top value itself is never a level.
    const qint64 step = (static_cast<qint64>(m_zMax) - m_zMin) / contourLevelCount;
    m_contourLevels.clear();
    for (int k = 0; k < contourLevelCount; ++k)
        m_contourLevels.append(static_cast<double>(m_zMin + k * step));

    m_elevationEnabled = param.TopoUsed;
    if (m_elevationEnabled) {
        // If the profile cannot be built, masking is switched off and the surface is still shown,
        // unmasked.
        if (m_elevation.build(param.TopoPoints)) {
            m_elevationXMin = m_elevation.xMin();
            m_elevationXMax = m_elevation.xMax();
        } else {
            qDebug() << "function QSpectrogramData setData: topography unusable, terrain masking off";
            m_elevationEnabled = false;
        }
    }
}

double QSpectrogramData::value(double x, double y) const
{
    // NaN is returned outside the bounds, when no surface exists, or when evaluation fails.
    double v = std::numeric_limits<double>::quiet_NaN();
    if (m_spline2d && x >= m_xMin && x <= m_xMax && y >= m_yMin && y <= m_yMax && x >= m_gridXMin
        && x <= m_gridXMax && y >= m_gridYMin && y <= m_gridYMax) {
        // No accelerators: they cache the last cell and would be shared
        // between render threads.
        double z = 0.0;
        if (gsl_spline2d_eval_e(m_spline2d, x, y, nullptr, nullptr, &z) == GSL_SUCCESS)
            v = z;
    }
    if (m_elevationEnabled) {
        // Masking overrides the result, NaN included. Any x outside the profile's span, or any y
        // above the profile's elevation at x, yields maskedValue.
        if (x > m_elevationXMax || x < m_elevationXMin || y > m_elevation.elevation(x))
            return maskedValue;
    }
    return v;
}
