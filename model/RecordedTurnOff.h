// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopSystem.h"

#include <QString>
#include <QVector>

// The transmitter current's fall as the turn-off monitor recorded it
// (DATA_SOFF), turned into the normalised piecewise-linear TurnOffWaveform of
// the forward model: 1 at the level before the fall, 0 where the fall ends,
// times in seconds relative to the detected turn-off time that the channels
// count from (so the fall usually lies at negative times). Sample k of a
// waveform sampled at f Hz lies at k / f on the clock of the receiver samples
// and of the detected time (Data_Calc::detectOffTime counts the same way).
// The fall runs from the last sample at full current to the first at none,
// both within 0.1 % of the level on a noise-free recording, else within 1 %
// or four times the noise (after a five-sample running mean) if that is
// more; it keeps at most MaxKnots knots. The level
// and the noise come from the samples after the detected time (the current is
// off there) and the run of samples before the fall. GUI-free, stateless.
class RecordedTurnOff
{
public:
    static constexpr int MaxKnots = 40;

    struct Recording {
        QVector<double> wave;  // DATA_SOFF as decoded, any unit proportional to the current
        double sampleHz = 0.0; // SampleOffFs
    };

    struct Result {
        TurnOffWaveform waveform; // empty unless usable
        double fallUs = 0.0;      // from the first knot (full current) to the last (none)
        QString problem;          // why the recording shows no usable fall; empty when usable
        bool isUsable() const { return problem.isEmpty(); }
    };

    // One waveform; offTimeUs is the detected turn-off time on its clock.
    static Result fromWave(const QVector<double> &wave, double sampleHz, double offTimeUs);

    // A station's used recordings: the mean of their normalised falls (each
    // on its own clock, all relative to the station's turn-off time, the one
    // the stack is cut at). The stack is the mean of the recordings' decays,
    // and the response is linear in the current, so the mean fall is the
    // fall of the stack. Recordings without a usable fall are left out; with
    // none left the result names the first one's problem.
    static Result fromRecordings(const QVector<Recording> &recordings, double offTimeUs);
};
