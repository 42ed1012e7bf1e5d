// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

// The bounds of ln rho that the solvers keep every model within.
class ResistivityBounds
{
public:
    // Unusable bounds (not finite, <= 0, or an empty range) fall back to
    // 0.1 .. 100000 ohm-m.
    ResistivityBounds(double minResistivityOhmM, double maxResistivityOhmM);

    double lower() const { return m_lower; } // ln of the least resistivity
    double upper() const { return m_upper; } // ln of the largest resistivity

    // m clamped into the bounds; a non-finite entry becomes the middle of
    // the range (ln of the geometric mean of the bounds).
    Eigen::VectorXd clamp(const Eigen::VectorXd &m) const;

private:
    double m_lower;
    double m_upper;
};
