// SPDX-License-Identifier: GPL-3.0-or-later
#include "TalbotInversion.h"

#include <algorithm>
#include <cmath>

// Builds the nodes and complex weights of the fixed Talbot rule for one time t: the caller
// evaluates F at nodes(t) and sums Re(w_k F(s_k)) with weights(t), so both methods recompute r =
// 2M/(5t) and theta_k the same way and index k matches. The constructor raises any term count
// below 2 to 2.
TalbotInversion::TalbotInversion(int terms) : m_terms(std::max(2, terms))
{
}

std::vector<std::complex<double> > TalbotInversion::nodes(double t) const
{
    const double r = 2.0 * m_terms / (5.0 * t);
    std::vector<std::complex<double> > s(static_cast<std::size_t>(m_terms));
    s[0] = r;
    for (int k = 1; k < m_terms; ++k) {
        const double theta = k * M_PI / m_terms;
        const double cot = std::cos(theta) / std::sin(theta);
        s[std::size_t(k)] = std::complex<double>(r * theta * cot, r * theta);
    }
    return s;
}

std::vector<std::complex<double> > TalbotInversion::weights(double t) const
{
    const double r = 2.0 * m_terms / (5.0 * t);
    std::vector<std::complex<double> > w(static_cast<std::size_t>(m_terms));
    // Example: M = 16 and t = 1 give r = 6.4 and w_0 = 0.5 e^6.4 · 6.4 / 16. The loop starts at k
    // = 1, so theta_k stays inside (0, pi) and sin theta_k is never 0.
    w[0] = 0.5 * std::exp(r * t) * r / m_terms;
    for (int k = 1; k < m_terms; ++k) {
        const double theta = k * M_PI / m_terms;
        const double cot = std::cos(theta) / std::sin(theta);
        const std::complex<double> s(r * theta * cot, r * theta);
        const double sigma = theta + (theta * cot - 1.0) * cot;
        w[std::size_t(k)] = std::exp(s * t) * std::complex<double>(1.0, sigma) * (r / m_terms);
    }
    return w;
}
