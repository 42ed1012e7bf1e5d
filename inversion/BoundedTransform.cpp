// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoundedTransform.h"

#include <algorithm>
#include <cmath>

BoundedTransform::BoundedTransform(double minResistivityOhmM, double maxResistivityOhmM)
{
    // Unusable bounds fall back to the solvers' defaults rather than giving
    // an empty or inverted range.
    double lo = std::isfinite(minResistivityOhmM) && minResistivityOhmM > 0 ? minResistivityOhmM : 0.1;
    double hi = std::isfinite(maxResistivityOhmM) && maxResistivityOhmM > 0 ? maxResistivityOhmM : 100000.0;
    // Bounds that are equal or nearly so fall back too. For min = max = 50, 50 is not above
    // 50.005, so 0.1 and 100000 are used.
    if (!(hi > lo * 1.0001)) {
        lo = 0.1;
        hi = 100000.0;
    }
    m_a = std::log(lo);
    m_b = std::log(hi);
}

Eigen::VectorXd BoundedTransform::toModel(const Eigen::VectorXd &x) const
{
    Eigen::VectorXd m(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i)
        m[i] = m_a + (m_b - m_a) / (1.0 + std::exp(-x[i]));
    return m;
}

Eigen::VectorXd BoundedTransform::toFree(const Eigen::VectorXd &m) const
{
    // The margin keeps the logit finite. A non-finite entry goes to the midpoint, which is x = 0.
    const double margin = 1e-6 * (m_b - m_a);
    Eigen::VectorXd x(m.size());
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        const double mi = std::isfinite(m[i]) ? std::clamp(m[i], m_a + margin, m_b - margin) : 0.5 * (m_a + m_b);
        x[i] = std::log((mi - m_a) / (m_b - mi));
    }
    return clampFree(x);
}

Eigen::VectorXd BoundedTransform::derivative(const Eigen::VectorXd &x) const
{
    Eigen::VectorXd d(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        const double s = 1.0 / (1.0 + std::exp(-x[i]));
        // The logistic slope peaks at x = 0, where it equals (m_b - m_a) / 4, and fades toward
        // either bound.
        d[i] = (m_b - m_a) * s * (1.0 - s);
    }
    return d;
}

Eigen::VectorXd BoundedTransform::clampFree(const Eigen::VectorXd &x)
{
    Eigen::VectorXd c(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i)
        c[i] = std::isfinite(x[i]) ? std::clamp(x[i], -FreeLimit, FreeLimit) : 0.0;
    return c;
}
