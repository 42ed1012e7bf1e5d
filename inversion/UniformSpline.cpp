// SPDX-License-Identifier: GPL-3.0-or-later
#include "UniformSpline.h"

#include <algorithm>
#include <vector>

UniformSpline::UniformSpline(double x0, double step, int n)
    : m_x0(x0)
    , m_step(step)
    , m_n(n)
{
}

void UniformSpline::accumulate(double x, double coef, double *rowY, double *rowZ) const
{
    const double u = std::clamp((x - m_x0) / m_step, 0.0, double(m_n - 1));
    const int k = std::min(int(u), m_n - 2);
    const double b = u - k, a = 1.0 - b;
    const double h2 = m_step * m_step / 6.0;
    rowY[k] += coef * a;
    rowY[k + 1] += coef * b;
    rowZ[k] += coef * (a * a * a - a) * h2;
    rowZ[k + 1] += coef * (b * b * b - b) * h2;
}

void UniformSpline::fold(double *rowY, double *rowZ) const
{
    // rowZ . z = rowZ_int . T^-1 R y = (T^-1 rowZ_int) . R y (T symmetric):
    // one tridiagonal solve (Thomas) for the row, then the band of R.
    const int n = m_n - 2;
    if (n <= 0)
        return;
    std::vector<double> c(n), v(n);
    double beta = 4.0;
    v[0] = rowZ[1] / beta;
    for (int i = 1; i < n; ++i) {
        c[i] = 1.0 / beta;
        beta = 4.0 - c[i];
        v[i] = (rowZ[i + 1] - v[i - 1]) / beta;
    }
    for (int i = n - 2; i >= 0; --i)
        v[i] -= c[i + 1] * v[i + 1];
    const double s = 6.0 / (m_step * m_step);
    for (int i = 0; i < n; ++i) {
        rowY[i] += s * v[i];
        rowY[i + 1] -= 2.0 * s * v[i];
        rowY[i + 2] += s * v[i];
    }
    std::fill(rowZ, rowZ + m_n, 0.0);
}
