// SPDX-License-Identifier: GPL-3.0-or-later
#include "LateralInversion.h"

#include "DistanceTieWeight.h"
#include "OccamSolver.h"

#include <algorithm>
#include <cmath>

LateralInversion::LateralInversion()
    : LateralInversion(Settings())
{
}

LateralInversion::LateralInversion(Settings settings)
    : m_settings(settings)
{
}

LateralInversion::Result LateralInversion::run(const std::vector<SoundingProblem> &soundings,
                                               const std::vector<double> &spacingM,
                                               const InversionControl &control) const
{
    Result result;
    if (soundings.empty()) {
        result.message = "no soundings";
        return result;
    }
    std::vector<const SoundingProblem *> problems;
    problems.reserve(soundings.size());
    for (const SoundingProblem &p : soundings)
        problems.push_back(&p);

    // Lateral weights from the spacings (Auken et al. 2005): the variance of
    // a tie grows with the distance it spans, linearly here, so its weight
    // is lateralWeight * d_ref / d. A missing or unusable spacing counts as
    // the reference spacing.
    std::vector<double> weights;
    if (spacingM.size() + 1 == soundings.size()) {
        const DistanceTieWeight weight(spacingM, m_settings.referenceSpacingM, m_settings.lateralWeight,
                                       m_settings.minSpacingFraction);
        for (double d : spacingM)
            weights.push_back(weight(d));
    }

    OccamSolver::Outcome outcome = OccamSolver::solve(m_settings.inversion, problems, weights, control);
    result.stations = std::move(outcome.stations);
    result.status = outcome.status;
    result.chi = outcome.chi;
    result.misfitChi = outcome.misfitChi;
    result.lambda = outcome.lambda;
    result.iterations = outcome.iterations;
    result.converged = outcome.converged;
    result.canceled = outcome.canceled;
    result.message = outcome.message;
    return result;
}
