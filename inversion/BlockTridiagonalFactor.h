// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

#include <functional>
#include <vector>

// The block LDL' factor of a symmetric positive definite block-tridiagonal
// matrix T whose off-diagonal blocks are diagonal matrices: blocks D_s
// (n x n, dense) on the diagonal and C_s = diag(c_s) between block s and
// s + 1 (the ties of a chain of soundings). With L the strictly lower block
// part of T (the C_s), T = (P + L) P^-1 (P + L') where the pivot blocks are
//     P_0 = D_0,   P_s = D_s - C_{s-1} P_{s-1}^-1 C_{s-1}
// (block Gaussian elimination; Golub & Van Loan 2013, Matrix Computations,
// 4th ed., sec. 4.5.3). Because the C_s are diagonal, L needs no storage
// and the fill of a general sparse factor never appears: only the Cholesky
// factor of each pivot block is kept, its lower triangle packed column by
// column, n(n+1)/2 numbers a block, in single precision. The pivots are
// formed and factored in double precision; the factor then serves as the
// preconditioner of conjugate gradients on a larger system, where its
// rounding to single precision costs at most a few iterations (none were
// seen in the survey benchmark) and halves its memory. solve() therefore
// applies T^-1 to about single precision relative to T's condition. A
// plain value, not thread-safe while factor() runs; solve() is const.
class BlockTridiagonalFactor
{
public:
    // block(s, D) fills D with D_s (at least its lower triangle; D comes
    // sized n x n); coupling(s, c) fills c with the diagonal of C_s (c comes
    // sized n, zeros), called for s < blocks - 1. False when a pivot block
    // is not positive definite (the factor is then empty). The storage of
    // the previous factor is reused.
    bool factor(int blocks, int n, const std::function<void(int, Eigen::MatrixXd &)> &block,
                const std::function<void(int, Eigen::VectorXd &)> &coupling);
    // x := T^-1 x (x stacked block by block, blocks * n long), to single
    // precision (see above).
    void solve(Eigen::VectorXd &x) const;
    bool isEmpty() const { return m_blocks == 0; }
    // Frees the factor's storage.
    void clear();

private:
    // x := P_s^-1 x, x the n numbers of block s.
    void solvePivot(int s, double *x) const;

    int m_blocks = 0;
    int m_n = 0;
    std::vector<float> m_factor;    // per block the packed lower Cholesky factor of P_s (single precision)
    std::vector<double> m_coupling; // per block s < blocks - 1 the diagonal of C_s
};
