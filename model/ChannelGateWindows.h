// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"

#include <QVector>

// Averaging windows of the channels of one time-window table (channel times
// in microseconds, the windows as Gates in seconds after turn-off): a channel is the mean of the samples between the midpoints
// to its neighbours in the table; the first window opens at the earliest
// channel time (80 us), the last one closes at the station's last sample.
// These are the limits Data_CalcTimeWindow averages over.
class ChannelGateWindows
{
public:
    // The table of mode 0, 1 or 2 (empty for another mode).
    static QVector<double> table(int mode);

    // One window (a Gate, in seconds) per channel time; a channel time that
    // is not in the table gets an invalid one. lastSampleUs <= 0 means unknown: the last
    // window then ends as far above its channel time as it starts below it.
    static QVector<Gate> windows(int mode, const QVector<double> &channelTimesUs, double lastSampleUs);
};
