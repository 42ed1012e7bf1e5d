// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

#include <functional>

// One sounding's nonlinear least-squares problem, as the regularised solvers
// see it: data, their standard errors, a start model and a forward call. The
// solvers know nothing of the physics; the model is ln(resistivity / ohm-m)
// per layer, top down, and the data live in whatever space the caller chose
// (the station tie passes ln V, so stdError is a relative error).
//
// A datum whose observed value or standard error is not finite, or whose
// standard error is <= 0, carries no weight and is not counted in the misfit.
struct SoundingProblem
{
    Eigen::VectorXd observed;   // data, one per gate
    Eigen::VectorXd stdError;   // standard error of each datum, same space as observed
    Eigen::VectorXd startModel; // ln(rho / ohm-m) per layer, top down; also fixes the layer count

    // Predicted data for the model m (ln rho per layer). When J is not null
    // the call also fills J (resizing it) with d(data_i)/d(m_j), data x layers.
    // It may throw or return non-finite values: the solvers treat that as a
    // failed evaluation (an infinite misfit) and never pass it on. It is called
    // from several threads at once by LateralInversion (one sounding per
    // thread at a time), so it must be safe for concurrent const use.
    std::function<Eigen::VectorXd(const Eigen::VectorXd &m, Eigen::MatrixXd *J)> forward;

    // Optional tie to a fixed reference model (ln rho per layer, the size
    // of startModel), e.g. the neighbours' models of a station re-inverted
    // alone: the regulariser gains referenceWeight * |m - referenceModel|^2,
    // the term a laterally constrained line gives a station whose
    // neighbours are held fixed (Auken et al. 2005), with the weight summed
    // over the ties and the reference their weighted mean. Empty or a
    // weight <= 0: no tie.
    Eigen::VectorXd referenceModel;
    double referenceWeight = 0.0;

    int layerCount() const { return int(startModel.size()); }
    int dataCount() const { return int(observed.size()); }
};
