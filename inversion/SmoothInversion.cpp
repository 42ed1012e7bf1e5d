// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmoothInversion.h"

#include "OccamSolver.h"

SmoothInversion::SmoothInversion(InversionSettings settings)
    : m_settings(settings)
{
}

SoundingFit SmoothInversion::run(const SoundingProblem &problem, const InversionControl &control) const
{
    // One station is a line of one: no lateral ties, one thread.
    InversionControl single = control;
    single.threads = 1;
    OccamSolver::Outcome outcome = OccamSolver::solve(m_settings, {&problem}, std::vector<double>(), single);
    SoundingFit fit = std::move(outcome.stations.front());
    fit.message = outcome.message;
    return fit;
}
