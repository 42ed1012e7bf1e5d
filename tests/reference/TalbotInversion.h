// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <vector>

// Numerical inversion of a Laplace transform on the fixed Talbot contour
// (Abate & Valko 2004, Int. J. Numer. Meth. Engng 60, 979-993, eq. 12):
//     f(t) ~ (r/M) [ F(r) e^{rt} / 2 + sum_{k=1}^{M-1} Re( e^{t s_k} F(s_k) (1 + i sigma_k) ) ],
//     s_k = r theta_k (cot theta_k + i),  sigma_k = theta_k + (theta_k cot theta_k - 1) cot theta_k,
//     theta_k = k pi / M,  r = 2M / (5t).
// About 0.6 M significant digits when F is exact; in double precision the
// factor e^{rt} = e^{0.4 M} limits M to about 20. F must be analytic to the
// left of the contour's crossing of the real axis except on (-inf, 0], and
// real on the real axis (F(conj s) = conj F(s)), which the rule uses.
// The contour for one t is a set of nodes and complex weights, so that
// several transforms can be inverted from the same evaluations.
class TalbotInversion
{
public:
    explicit TalbotInversion(int terms = 16);

    int terms() const { return m_terms; }
    // The M points s_k (upper half-plane, k = 0 first) at which F is needed for time t > 0.
    std::vector<std::complex<double> > nodes(double t) const;
    // f(t) = sum_k Re(weight_k F(s_k)) with the weights of nodes(t).
    std::vector<std::complex<double> > weights(double t) const;

private:
    int m_terms;
};
