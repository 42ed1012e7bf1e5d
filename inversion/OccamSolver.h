// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InversionControl.h"
#include "InversionSettings.h"
#include "SoundingFit.h"
#include "SoundingProblem.h"

#include <string>
#include <vector>

// The regularised Gauss-Newton engine behind SmoothInversion (one station)
// and LateralInversion (a line). It minimises
//     sum_s |W_s (d_s - f_s(m_s))|^2 + lambda * ( sum_s |R m_s|^2
//         + sum_t w_t |m_{b(t)} - m_{a(t)}|^2 )
// over ln rho, R the vertical first difference and t the lateral ties
// (station a(t) tied to station b(t), layer by layer, with weight w_t),
// with lambda chosen at each iteration by the Occam search (Constable,
// Parker & Constable 1987) on the linearised misfit, a step-halving line
// search on the true forward, and steps clamped at ResistivityBounds.
// The data term is least squares or Huber's robust measure (DataMisfit,
// by IRLS); a station may also be tied to a fixed reference model
// (SoundingProblem::referenceModel). When no Occam step lowers the misfit,
// damped Levenberg-Marquardt steps on the data misfit are tried before the
// run stops; the outcome carries its FitStatus, and a failed run no model.
// One station uses a dense LDL'; a line (ties between consecutive stations
// only) uses Eigen's SimplicialLDLT on the block-tridiagonal normal matrix,
// analysed once and factored per lambda. With ties between stations that
// are not consecutive (the cross-line ties of a spatially constrained
// inversion) the normal equations are solved matrix-free by preconditioned
// conjugate gradients: the matrix is applied station block by station block
// and tie by tie, preconditioned by the exact block factor of its chain part
// (BlockTridiagonalFactor), so time and memory stay linear in the number of
// stations. Per station the linearisation keeps the lower triangle of J'WJ
// and J'Wr at the iterate, formed as soon as the Jacobian is computed; on
// the matrix-free path no Jacobian outlives that, and the final model's are
// computed once more, one station at a time, for the outcome.
class OccamSolver
{
public:
    // Station a tied to station b (a != b), every layer, with weight >= 0.
    struct Tie
    {
        int a = 0;
        int b = 0;
        double weight = 0;
    };

    struct Outcome
    {
        FitStatus status = FitStatus::Failed;
        std::vector<SoundingFit> stations;
        double chi = 0;       // RMS of the error-normalised residuals of all weighted data; NaN when failed
        double misfitChi = 0; // sqrt(phi / N) of the misfit minimised (chi for least squares)
        double lambda = 0;
        int iterations = 0;
        bool converged = false;
        bool canceled = false;
        std::string message;
    };

    // lateralWeights[s] (>= 0) ties station s to s + 1; its size is the
    // station count - 1 (empty for one station). The problems must outlive
    // the call; they are checked here (sizes, forward present).
    static Outcome solve(const InversionSettings &settings, const std::vector<const SoundingProblem *> &problems,
                         const std::vector<double> &lateralWeights, const InversionControl &control);
    // Any tie graph; ties naming a station out of range, a station with
    // itself or a non-finite weight make the input unusable (start models
    // and a message come back). conjugateGradientIterations, when not null,
    // receives the iterations spent by the conjugate gradients in all.
    static Outcome solve(const InversionSettings &settings, const std::vector<const SoundingProblem *> &problems,
                         const std::vector<Tie> &ties, const InversionControl &control,
                         long *conjugateGradientIterations = nullptr);
};
