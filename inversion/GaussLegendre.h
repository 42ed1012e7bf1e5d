// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// Gauss-Legendre nodes and weights on [-1, 1] (Newton's method on the
// Legendre polynomial P_n; exact for polynomials of degree 2n - 1).
struct GaussLegendre
{
    std::vector<double> x, w;
    explicit GaussLegendre(int n);
};
