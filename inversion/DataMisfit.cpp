// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataMisfit.h"

#include <cmath>
#include <limits>

// A non-finite or non-positive threshold falls back to 2.
DataMisfit::DataMisfit(Kind kind, double threshold)
    : m_kind(kind)
    , m_threshold(std::isfinite(threshold) && threshold > 0.0 ? threshold : 2.0)
{
}

double DataMisfit::term(double r) const
{
    // An infinite term makes value() infinite, so a residual of a failed forward model can never
    // look like a good fit.
    if (!std::isfinite(r))
        return std::numeric_limits<double>::infinity();
    const double a = std::fabs(r);
    // Example with c = 2: r = 3 gives 2 * 2 * 3 - 4 = 8 instead of 9.
    if (m_kind == Kind::LeastSquares || a <= m_threshold)
        return r * r;
    // Huber (1964): continuous with its first derivative at |r| = c.
    return 2.0 * m_threshold * a - m_threshold * m_threshold;
}

double DataMisfit::value(const Eigen::VectorXd &r) const
{
    double sum = 0.0;
    for (Eigen::Index i = 0; i < r.size(); ++i)
        sum += term(r[i]);
    return sum;
}

double DataMisfit::weight(double r) const
{
    const double a = std::fabs(r);
    // Written as !(a > c) so that a NaN residual gets weight 1.
    if (m_kind == Kind::LeastSquares || !(a > m_threshold))
        return 1.0;
    // rho'(r) / (2r) for |r| > c.
    return m_threshold / a;
}

Eigen::VectorXd DataMisfit::weights(const Eigen::VectorXd &r) const
{
    Eigen::VectorXd w(r.size());
    for (Eigen::Index i = 0; i < r.size(); ++i)
        w[i] = weight(r[i]);
    return w;
}
