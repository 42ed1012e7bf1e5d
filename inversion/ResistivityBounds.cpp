// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResistivityBounds.h"

#include <algorithm>
#include <cmath>

ResistivityBounds::ResistivityBounds(double minResistivityOhmM, double maxResistivityOhmM)
{
    double lo = std::isfinite(minResistivityOhmM) && minResistivityOhmM > 0 ? minResistivityOhmM : 0.1;
    double hi = std::isfinite(maxResistivityOhmM) && maxResistivityOhmM > 0 ? maxResistivityOhmM : 100000.0;
    // The range must be wider than lo by more than 0.01% (lo 10 with hi 10.0005 fails); then both
    // fall back together, so a usable bound is never paired with a default one.
    if (!(hi > lo * 1.0001)) {
        lo = 0.1;
        hi = 100000.0;
    }
    m_lower = std::log(lo);
    m_upper = std::log(hi);
}

Eigen::VectorXd ResistivityBounds::clamp(const Eigen::VectorXd &m) const
{
    Eigen::VectorXd c(m.size());
    for (Eigen::Index i = 0; i < m.size(); ++i)
        c[i] = std::isfinite(m[i]) ? std::clamp(m[i], m_lower, m_upper) : 0.5 * (m_lower + m_upper);
    return c;
}
