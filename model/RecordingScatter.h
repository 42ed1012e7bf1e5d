// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleRecord.h"

#include <QList>
#include <QVector>

// Standard error of a station's stacked channel values from the scatter of its
// used recordings: each recording is cut at the station's turn-off time,
// smoothed, scaled and reduced to channels exactly like the stack, and the
// standard error of the mean over the recordings is s / sqrt(N) with s the
// sample standard deviation. The calibration subtracts the same curve from
// every recording and leaves the scatter unchanged, so it is not applied.
// Times in microseconds, values in channel units. GUI-free, stateless.
class RecordingScatter
{
public:
    struct Result
    {
        QVector<double> stdErrors; // one per requested channel; 0 where unknown
        int recordings = 0;        // recordings that contributed
        double lastSampleUs = 0.0; // last sample time of the stack after the cut; 0 if none
    };

    static Result compute(const QList<SampleRecord> &records, double offTimeUs, int mode,
                          const QVector<double> &channelTimesUs);
};
