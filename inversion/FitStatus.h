// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How an inversion ended. Converged, IterationLimit and Stalled come with a
// model (the best one seen); Failed has none, and a Canceled run's model is
// not a result to keep.
enum class FitStatus {
    Converged,      // the target misfit was reached (and kept while smoothing)
    IterationLimit, // stopped at the iteration limit before the target
    Stalled,        // the misfit stopped improving above the target: the best compromise
    Failed,         // no model: unusable input, or the forward model failed throughout
    Canceled        // stopped on request
};

inline bool fitHasModel(FitStatus status)
{
    return status == FitStatus::Converged || status == FitStatus::IterationLimit || status == FitStatus::Stalled;
}

// A short English name for logs and messages.
inline const char *fitStatusName(FitStatus status)
{
    switch (status) {
    case FitStatus::Converged:
        return "converged";
    case FitStatus::IterationLimit:
        return "iteration limit";
    case FitStatus::Stalled:
        return "stalled";
    case FitStatus::Failed:
        return "failed";
    case FitStatus::Canceled:
        return "canceled";
    }
    return "";
}
