// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitResiduals.h"

#include <cmath>

FitResiduals FitResiduals::compute(const QVector<double> &timesUs, const QVector<double> &observed,
                                   const QVector<double> &predicted, const QVector<double> &stdError)
{
    FitResiduals r;
    const int n = timesUs.size();
    // Arrays of unequal length give no residual and leave skippedGates at 0.
    if (observed.size() != n || predicted.size() != n || stdError.size() != n) {
        r.mismatched = true;
        return r;
    }
    for (int i = 0; i < n; ++i) {
        const double t = timesUs.at(i);
        const double d = observed.at(i);
        const double f = predicted.at(i);
        const double s = stdError.at(i);
        const bool usable = t > 0.0 && std::isfinite(t) && std::isfinite(d) && std::isfinite(f) && s > 0.0
            && std::isfinite(s);
        // Example: d 2e-6, f 1.5e-6, s 1e-7 gives (2e-6 - 1.5e-6) / 1e-7 = 5.
        const double value = usable ? (d - f) / s : 0.0;
        // The finite test on the result also drops a gate whose value overflows, such as d 1e308,
        // f -1e308, s 0.5.
        if (!usable || !std::isfinite(value)) {
            ++r.skippedGates;
            continue;
        }
        r.timesUs.append(t);
        r.residuals.append(value);
    }
    return r;
}

FitResiduals FitResiduals::ofModel(const StationModel &model)
{
    // An invalid model yields an empty result with mismatched false and no skipped gates.
    if (!model.isValid())
        return FitResiduals();
    return compute(model.timesUs, model.observed, model.predicted, model.stdError);
}
