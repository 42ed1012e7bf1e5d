// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Settings of the regularised Gauss-Newton solvers shared by SmoothInversion
// and LateralInversion. Resistivities in ohm-m; the model is ln rho.
struct InversionSettings
{
    // Target misfit chi (RMS of error-normalised residuals). The Occam search
    // (Constable, Parker & Constable 1987) looks for the smoothest model whose
    // chi reaches it.
    double targetChi = 1.0;
    // A run counts as converged when chi <= targetChi * (1 + targetTolerance).
    double targetTolerance = 0.02;
    // Gauss-Newton iterations at most (each one Jacobian evaluation).
    int maxIterations = 20;
    // Once the target is reached, at most this many further iterations that
    // only smooth the model at the target misfit (Occam's second phase).
    int smoothingIterations = 2;
    // The misfit counts as no longer improving when an iteration lowers chi
    // by less than this fraction.
    double stallFraction = 0.01;
    // Resistivity bounds; every model the solvers evaluate or return lies
    // within them (steps are clamped, layers at a bound held there).
    double minResistivityOhmM = 0.1;
    double maxResistivityOhmM = 100000.0;
    // > 0: a fixed regularisation weight lambda instead of the Occam search;
    // the solvers then minimise sum((d - f)/stdError)^2 + lambda * roughness
    // and converged means that this objective stopped decreasing.
    double fixedLambda = 0.0;
    // Range of the Occam search, relative to trace(J'WJ)/trace(R'R) of the
    // current linearisation (R the vertical differences), searched by
    // bisection in log lambda to a resolution of 1/(2.5 pointsPerDecade)
    // decades.
    double lambdaMinRelative = 1e-5;
    double lambdaMaxRelative = 1e4;
    int lambdaPointsPerDecade = 4;
    // While chi is far above the target, each iteration aims at no less than
    // this fraction of the current chi (a gentler first phase: large steps in
    // a strongly nonlinear problem only get cut back by the line search).
    double chiReductionGoal = 0.3;
    // The data misfit: least squares, or Huber's robust measure with its
    // threshold in standard errors (see DataMisfit). The target applies to
    // sqrt(phi / N) of the chosen measure.
    bool robust = false;
    double robustThreshold = 2.0;
    // When no step of an iteration lowers the misfit, Levenberg-Marquardt
    // steps on the data misfit alone are tried, this many, each damped
    // ten-fold more, before the run stops.
    int maxDampedSteps = 5;
    // Line search: step halvings tried when a full step does not lower the merit.
    int maxStepHalvings = 4;
};
