// SPDX-License-Identifier: GPL-3.0-or-later
#include "LateralInversion.h"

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
        std::vector<double> valid;
        for (double d : spacingM)
            if (std::isfinite(d) && d > 0)
                valid.push_back(d);
        double reference = m_settings.referenceSpacingM;
        if (!(std::isfinite(reference) && reference > 0)) {
            if (valid.empty()) {
                reference = 1.0;
            } else {
                std::nth_element(valid.begin(), valid.begin() + valid.size() / 2, valid.end());
                reference = valid[valid.size() / 2];
            }
        }
        const double lateral = std::isfinite(m_settings.lateralWeight) ? std::max(0.0, m_settings.lateralWeight) : 0.0;
        const double minFraction = std::clamp(m_settings.minSpacingFraction, 1e-6, 1.0);
        for (double d : spacingM) {
            const double spacing = std::isfinite(d) && d > 0 ? d : reference;
            weights.push_back(lateral * reference / std::max(spacing, minFraction * reference));
        }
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
