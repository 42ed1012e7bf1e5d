// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

// The data term the solvers minimise, on error-normalised residuals
// r_i = (d_i - f_i) / sigma_i:
// - least squares, phi = sum r_i^2;
// - Huber's robust measure (Huber 1964, Ann. Math. Statist. 35, 73-101),
//   phi = sum rho_c(r_i), rho_c(r) = r^2 for |r| <= c and 2c|r| - c^2
//   beyond: quadratic for the residuals the errors explain, linear for the
//   rest, so that one wild gate pulls the model with a bounded force.
// The solvers minimise it by iteratively reweighted least squares
// (Farquharson & Oldenburg 1998, Geophys. J. Int. 134, 213-227): at an
// iterate with residuals r0 the weights w_i = rho'(r0_i) / (2 r0_i) =
// min(1, c/|r0_i|) give the quadratic sum w_i r_i^2 + (rho(r0_i) - w_i r0_i^2),
// which equals phi at r0 and lies above it elsewhere (Huber 1981, Robust
// Statistics, sec. 7.8), so a step that lowers it lowers phi.
// A plain value; the misfit reported as chi is sqrt(phi / N).
class DataMisfit
{
public:
    enum class Kind { LeastSquares, Huber };

    // threshold c in standard errors (> 0); 2 keeps every residual of
    // Gaussian errors within two standard errors quadratic.
    explicit DataMisfit(Kind kind = Kind::LeastSquares, double threshold = 2.0);

    Kind kind() const { return m_kind; }
    double threshold() const { return m_threshold; }
    bool isRobust() const { return m_kind == Kind::Huber; }

    // rho(r); +infinity for a non-finite r.
    double term(double r) const;
    // sum of term(r_i).
    double value(const Eigen::VectorXd &r) const;
    // The reweighting factor w(r) of the IRLS step, in (0, 1].
    double weight(double r) const;
    Eigen::VectorXd weights(const Eigen::VectorXd &r) const;

private:
    Kind m_kind;
    double m_threshold;
};
