// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockTridiagonalFactor.h"

#include <Eigen/Cholesky>

#include <algorithm>

namespace {

// Packed lower triangle, column by column: column k holds rows k..n-1.
inline std::size_t packedAt(int n, int r, int k)
{
    return std::size_t(k) * std::size_t(n) - std::size_t(k) * std::size_t(k - 1) / 2 + std::size_t(r - k);
}

} // namespace

void BlockTridiagonalFactor::clear()
{
    m_blocks = 0;
    m_n = 0;
    m_factor = std::vector<float>();
    m_coupling = std::vector<double>();
}

bool BlockTridiagonalFactor::factor(int blocks, int n, const std::function<void(int, Eigen::MatrixXd &)> &block,
                                    const std::function<void(int, Eigen::VectorXd &)> &coupling)
{
    // The storage of the last factor is reused: the solvers factor one
    // matrix for many weights in a row.
    m_blocks = 0;
    if (blocks <= 0 || n <= 0) {
        clear();
        return false;
    }
    const std::size_t packed = std::size_t(n) * std::size_t(n + 1) / 2;
    m_factor.resize(std::size_t(blocks) * packed);
    m_coupling.assign(std::size_t(blocks) * std::size_t(n), 0.0);

    Eigen::MatrixXd D(n, n);
    Eigen::MatrixXd previousInverse; // P_{s-1}^-1, empty when C_{s-1} = 0
    Eigen::VectorXd c(n);
    Eigen::LLT<Eigen::MatrixXd> llt(n);
    for (int s = 0; s < blocks; ++s) {
        D.setZero();
        block(s, D);
        if (previousInverse.size() > 0) {
            // P_s = D_s - C P_{s-1}^-1 C, C = diag(c_{s-1}).
            const Eigen::Map<const Eigen::VectorXd> cp(m_coupling.data() + std::size_t(s - 1) * std::size_t(n), n);
            for (int k = 0; k < n; ++k)
                for (int r = k; r < n; ++r)
                    D(r, k) -= cp[r] * previousInverse(r, k) * cp[k];
        }
        llt.compute(D); // reads the lower triangle only
        if (llt.info() != Eigen::Success) {
            clear();
            return false;
        }
        const Eigen::MatrixXd &L = llt.matrixLLT();
        float *f = m_factor.data() + std::size_t(s) * packed;
        for (int k = 0; k < n; ++k)
            for (int r = k; r < n; ++r)
                *f++ = float(L(r, k));
        previousInverse.resize(0, 0);
        if (s + 1 < blocks) {
            c.setZero();
            coupling(s, c);
            if (!c.allFinite()) {
                clear();
                return false;
            }
            std::copy(c.data(), c.data() + n, m_coupling.begin() + std::ptrdiff_t(s) * n);
            if (!c.isZero(0.0))
                previousInverse = llt.solve(Eigen::MatrixXd::Identity(n, n));
        }
    }
    m_blocks = blocks;
    m_n = n;
    return true;
}

void BlockTridiagonalFactor::solvePivot(int s, double *x) const
{
    const int n = m_n;
    const float *f = m_factor.data() + std::size_t(s) * std::size_t(n) * std::size_t(n + 1) / 2;
    // L y = x, column by column.
    for (int k = 0; k < n; ++k) {
        const float *col = f + packedAt(n, k, k);
        x[k] /= col[0];
        for (int r = k + 1; r < n; ++r)
            x[r] -= col[r - k] * x[k];
    }
    // L' z = y, from the last row up.
    for (int k = n - 1; k >= 0; --k) {
        const float *col = f + packedAt(n, k, k);
        double sum = x[k];
        for (int r = k + 1; r < n; ++r)
            sum -= col[r - k] * x[r];
        x[k] = sum / col[0];
    }
}

void BlockTridiagonalFactor::solve(Eigen::VectorXd &x) const
{
    const int n = m_n;
    if (m_blocks == 0 || x.size() != Eigen::Index(m_blocks) * n)
        return;
    double *v = x.data();
    // (P + L) u = x: u_s = P_s^-1 (x_s - C_{s-1} u_{s-1}).
    for (int s = 0; s < m_blocks; ++s) {
        double *xs = v + std::size_t(s) * std::size_t(n);
        if (s > 0) {
            const double *c = m_coupling.data() + std::size_t(s - 1) * std::size_t(n);
            const double *u = xs - n;
            for (int k = 0; k < n; ++k)
                xs[k] -= c[k] * u[k];
        }
        solvePivot(s, xs);
    }
    // (P + L') z = P u: z_s = u_s - P_s^-1 C_s z_{s+1}.
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int s = m_blocks - 2; s >= 0; --s) {
        const double *c = m_coupling.data() + std::size_t(s) * std::size_t(n);
        const double *z = v + std::size_t(s + 1) * std::size_t(n);
        bool any = false;
        for (int k = 0; k < n; ++k) {
            t[std::size_t(k)] = c[k] * z[k];
            any = any || t[std::size_t(k)] != 0.0;
        }
        if (!any)
            continue;
        solvePivot(s, t.data());
        double *xs = v + std::size_t(s) * std::size_t(n);
        for (int k = 0; k < n; ++k)
            xs[k] -= t[std::size_t(k)];
    }
}
