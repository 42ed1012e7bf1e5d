// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InversionControl.h"
#include "InversionSettings.h"
#include "SoundingFit.h"
#include "SoundingProblem.h"

#include <string>
#include <vector>

// Laterally constrained inversion (LCI) of the soundings of one line in one
// system (Auken et al. 2005, Exploration Geophysics 36, 61-71): each station's
// ln rho is regularised vertically (first differences, as SmoothInversion)
// and tied layer by layer to its neighbours on the line. The constraint
// between stations s and s+1 on layer k,
//     (m[s][k] - m[s+1][k]) / sigma(d) ~ 0,   sigma(d)^2 = sigma_ref^2 * d / d_ref,
// has a variance that grows linearly with the spacing d (a random-walk model
// of lateral change); its weight relative to the vertical smoothness is
// lateralWeight at the reference spacing d_ref, i.e. the lateral term is
// lateralWeight * (d_ref / d) * (m[s][k] - m[s+1][k])^2.
// One regularisation weight lambda for the whole line is chosen by the same
// Occam search as SmoothInversion, on the line's chi.
//
// The normal equations (J'WJ + lambda R'R, block tridiagonal by station) are
// built from triplets and factored with a sparse LDL' whose symbolic analysis
// is done once per run; no matrix over all stations is ever dense, so time
// and memory grow linearly with the number of stations. The forward and
// Jacobian calls of the stations run on control.threads worker threads.
class LateralInversion
{
public:
    struct Settings
    {
        InversionSettings inversion;
        // Weight of a lateral difference relative to a vertical one at the
        // reference spacing (larger ties the stations harder).
        double lateralWeight = 1.0;
        // Reference spacing d_ref (m); <= 0 means the median spacing of the line.
        double referenceSpacingM = 0.0;
        // Spacings below this fraction of d_ref count as this fraction (two
        // stations at one place would otherwise get an infinite tie).
        double minSpacingFraction = 0.1;
    };

    struct Result
    {
        FitStatus status = FitStatus::Failed; // how the line's run ended
        std::vector<SoundingFit> stations; // one per input sounding, in line order
        double chi = 0;                    // chi of all weighted data of the line; NaN when failed
        double misfitChi = 0;              // sqrt(phi / N) of the misfit minimised
        double lambda = 0;                 // the line's regularisation weight
        int iterations = 0;
        bool converged = false;            // the line's chi reached the target
        bool canceled = false;             // stations hold the best state before the cancel
        std::string message;               // why it did not converge, empty otherwise
    };

    LateralInversion();
    explicit LateralInversion(Settings settings);

    const Settings &settings() const { return m_settings; }

    // Inverts the soundings of a line together. spacingM[s] is the distance
    // (m, > 0) between station s and s + 1, so spacingM.size() ==
    // soundings.size() - 1 (a single sounding needs none). Every sounding must
    // have the same layer count. A sounding without usable data is carried by
    // its neighbours (its chi is 0). Progress reports the line's iteration and
    // chi; on cancel the best consistent state (every station from the same
    // accepted iterate, with its predicted data and Jacobian) comes back with
    // canceled set. Mismatched input fails: every station's status is
    // Failed, without a model, and message says why.
    Result run(const std::vector<SoundingProblem> &soundings, const std::vector<double> &spacingM,
               const InversionControl &control = {}) const;

private:
    Settings m_settings;
};
