// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

// The natural cubic spline through values y_0..y_{n-1} at the uniform knots
// x_i = x0 + i h, written as linear weights on the values: f(x) = sum_i c_i(x) y_i.
// A row of weights is gathered in two parts, on the values (Y) and on the
// spline's second derivatives (Z); fold() turns the Z part into weights on the
// values through the spline's tridiagonal system (z_0 = z_{n-1} = 0,
// z_{i-1} + 4 z_i + z_{i+1} = 6 (y_{i-1} - 2 y_i + y_{i+1}) / h^2), in O(n).
class UniformSpline
{
public:
    UniformSpline() = default;
    UniformSpline(double x0, double step, int n);

    int size() const { return m_n; }
    double x0() const { return m_x0; }
    double step() const { return m_step; }
    double knot(int i) const { return m_x0 + i * m_step; }
    double first() const { return m_x0; }
    double last() const { return m_x0 + (m_n - 1) * m_step; }

    // Adds coef * (the weights of f(x)) to rowY and rowZ; x is clamped to the knots.
    void accumulate(double x, double coef, double *rowY, double *rowZ) const;
    // rowY += (the weights on the values that rowZ stands for); rowZ is consumed.
    void fold(double *rowY, double *rowZ) const;

private:
    double m_x0 = 0, m_step = 1;
    int m_n = 0;
};
