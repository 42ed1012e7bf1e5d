// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpatialInversion.h"

#include "DistanceTieWeight.h"
#include "OccamSolver.h"

#include <algorithm>
#include <cmath>
#include <set>

SpatialInversion::SpatialInversion()
    : SpatialInversion(Settings())
{
}

SpatialInversion::SpatialInversion(Settings settings)
    : m_settings(settings)
{
}

SpatialInversion::Result SpatialInversion::run(const std::vector<SoundingProblem> &soundings, const Layout &layout,
                                               const InversionControl &control) const
{
    Result result;
    const int S = int(soundings.size());
    // With no soundings the solver is not called and the default Result comes back with only a
    // message.
    if (S == 0) {
        result.message = "no soundings";
        return result;
    }
    // The pointers refer into soundings, which outlives the solve call below.
    std::vector<const SoundingProblem *> problems;
    problems.reserve(soundings.size());
    for (const SoundingProblem &p : soundings)
        problems.push_back(&p);

    const std::size_t n = soundings.size();
    // Each sounding needs a line, easting and northing; alongSpacingM has one entry per
    // consecutive pair, taken as the gap from s to s + 1.
    const bool sized = layout.line.size() == n && layout.eastingM.size() == n && layout.northingM.size() == n
        && layout.alongSpacingM.size() + 1 == n;
    std::vector<OccamSolver::Tie> ties;
    if (!sized) {
        // An invalid tie makes the solver return start models with its message.
        ties.push_back(OccamSolver::Tie{0, 0, 1.0});
    } else {
        // The reference spacing: the median along-line spacing, as a line
        // run takes it, so that an along-line tie weighs the same here.
        std::vector<double> along;
        // Only pairs on the same line give spacings, so a jump between lines does not enter the
        // reference.
        for (int s = 0; s + 1 < S; ++s) {
            if (layout.line[std::size_t(s)] == layout.line[std::size_t(s + 1)])
                along.push_back(layout.alongSpacingM[std::size_t(s)]);
        }
        const DistanceTieWeight weight(std::move(along), m_settings.referenceSpacingM, m_settings.lateralWeight,
                                       m_settings.minSpacingFraction);
        // Consecutive stations on one line get the chain ties, weighted by their along-line
        // spacing.
        for (int s = 0; s + 1 < S; ++s) {
            if (layout.line[std::size_t(s)] != layout.line[std::size_t(s + 1)])
                continue;
            ties.push_back(OccamSolver::Tie{s, s + 1, weight(layout.alongSpacingM[std::size_t(s)])});
            ++result.alongTies;
        }
        // Pairs are stored as (min, max), so (3, 7) and (7, 3) in neighbours yield one tie.
        std::set<std::pair<int, int>> seen;
        for (const std::pair<int, int> &pair : layout.neighbours) {
            const int a = std::min(pair.first, pair.second), b = std::max(pair.first, pair.second);
            // Out-of-range or self pairs are dropped here, since the solver would reject the whole
            // input for one of them.
            if (a < 0 || b >= S || a == b)
                continue;
            // Skipping it keeps a consecutive same-line pair from being tied twice.
            if (b == a + 1 && layout.line[std::size_t(a)] == layout.line[std::size_t(b)])
                continue; // the along-line tie
            if (!seen.insert({a, b}).second)
                continue;
            // Cross ties use the map distance: 30 m east and 40 m north give d = 50 m.
            const double d = std::hypot(layout.eastingM[std::size_t(b)] - layout.eastingM[std::size_t(a)],
                                        layout.northingM[std::size_t(b)] - layout.northingM[std::size_t(a)]);
            ties.push_back(OccamSolver::Tie{a, b, weight(d)});
            ++result.crossTies;
        }
    }

    // The conjugate gradient iteration count is written straight into the result.
    OccamSolver::Outcome outcome =
        OccamSolver::solve(m_settings.inversion, problems, ties, control, &result.conjugateGradientIterations);
    // This replaces the solver's message about the invalid tie with the layout reason.
    if (!sized)
        outcome.message = "the layout does not match the soundings";
    result.stations = std::move(outcome.stations);
    result.chi = outcome.chi;
    result.lambda = outcome.lambda;
    result.iterations = outcome.iterations;
    result.converged = outcome.converged;
    result.canceled = outcome.canceled;
    result.message = outcome.message;
    return result;
}
