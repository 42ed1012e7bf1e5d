// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QVector>

// The normalised residuals of a station's fit, gate by gate:
// r_i = (d_i - f_i) / sigma_i, the observed channel value less the model's
// predicted one in units of the channel's standard error (the error-normalised
// residual of the data misfit, Farquharson & Oldenburg 1998, Geophys. J. Int.
// 134, 213-227; see DataMisfit). The solver works on logarithms, where the
// residual reads (ln d_i - ln f_i) d_i / sigma_i: the same to first order in
// (d_i - f_i) / d_i, so a gate the errors explain lies within +-1 either way.
// A plain value; channel units as StationModel stores them, times in us.
class FitResiduals
{
public:
    QVector<double> timesUs;
    QVector<double> residuals;
    // Gates left out because a value was not a number, a standard error was
    // not positive or a time was not positive (nothing stands in for them).
    int skippedGates = 0;
    // The four arrays were of different lengths: no residual is computed.
    bool mismatched = false;

    static FitResiduals compute(const QVector<double> &timesUs, const QVector<double> &observed,
                                const QVector<double> &predicted, const QVector<double> &stdError);
    // The residuals of the gates the model was fitted to (an invalid model
    // gives none).
    static FitResiduals ofModel(const StationModel &model);

    int count() const { return residuals.size(); }
    bool isEmpty() const { return residuals.isEmpty(); }
};
