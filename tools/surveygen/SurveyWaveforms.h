// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SurveyPlan.h"

#include <QVector>

// The recorded waveforms of one sample, as the instrument stores them.
namespace SurveyWaveforms {

// One period of the bipolar transmitter current: +I for the first quarter,
// off, -I for the third quarter, off. The current rises with the loop's L/R
// time constant and is settled well before the eighth of the period.
QVector<double> sendWave(const SurveyPlan &plan);

// The current the workstation reads from sendWave: the mean over the second
// eighth of the period of |i(t) - i(t + T/2)| / 2.
double meanCurrent(const SurveyPlan &plan);

// The transmitter current's turn-off as DATA_SOFF holds it (amperes): the
// current's level up to sample offFallSample - 1, a linear fall over
// offRampSamples() samples, then zero.
QVector<double> offWave(const SurveyPlan &plan);

// The same fall normalised (1 before, 0 after, linear between) with its
// times in seconds relative to the detected turn-off time offTime(plan):
// the knots (fall start, 1) and (fall end, 0).
void normalisedFall(const SurveyPlan &plan, double *startS, double *endS);

// Index of the first sample of the first run of five samples in which the
// running-mean-smoothed waveform stays within +-0.3 and changes by at most 0.05
// a sample (the workstation's settling rule); -1 when there is none. The
// workstation places the turn-off two samples after that index.
int settledSample(const QVector<double> &wave);

// Turn-off time in microseconds after the start of the recording that the
// settling rule finds on offWave(plan); 0 when it finds none.
double offTime(const SurveyPlan &plan);

// Receiver sample times after turn-off (microseconds, multiples of 1.6 us,
// strictly increasing, roughly logarithmic up to recordEnd); n of them.
QVector<double> decayTimes(const SurveyPlan &plan, int n);

} // namespace SurveyWaveforms
