// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

// The bounded transform between ln rho (m) and the free parameter x of the
// solvers: m = a + (b - a) / (1 + exp(-x)) with a = ln(min rho), b = ln(max rho),
// so a Gauss-Newton step in x can never leave the bounds. x is kept within
// +-FreeLimit, where dm/dx is still > 0 (a parameter never freezes).
class BoundedTransform
{
public:
    static constexpr double FreeLimit = 20.0;

    BoundedTransform(double minResistivityOhmM, double maxResistivityOhmM);

    double lower() const { return m_a; }
    double upper() const { return m_b; }

    // ln rho for free parameters x.
    Eigen::VectorXd toModel(const Eigen::VectorXd &x) const;
    // Free parameters for ln rho m; m is first clamped just inside the bounds,
    // non-finite entries become the middle of the range.
    Eigen::VectorXd toFree(const Eigen::VectorXd &m) const;
    // dm/dx at x (all > 0).
    Eigen::VectorXd derivative(const Eigen::VectorXd &x) const;
    // x clamped to +-FreeLimit, non-finite entries to 0.
    static Eigen::VectorXd clampFree(const Eigen::VectorXd &x);

private:
    double m_a;
    double m_b;
};
