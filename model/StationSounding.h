// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"
#include "LoopSystem.h"
#include "TurnOffSource.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <vector>

// The data of one station as the physical inversion sees it: the used gates of
// one time-window table (channel times in microseconds, stored channel values
// and their standard errors in channel units), the gates' averaging windows
// in seconds, the loop system and the receiver gain. A plain value record,
// free of the database, so it can travel to worker threads.
struct StationSounding
{
    int pointId = -1;
    double stationName = 0.0;
    int mode = 0;

    QVector<double> timesUs;  // channel times of the used gates
    QVector<double> observed; // channel values (after |v/11| and calibration)
    QVector<double> stdError; // standard error of each value, channel units
    std::vector<Gate> gates;  // averaging windows, seconds after turn-off

    LoopSystem loop;          // SI units, current included, turn-off and repetition
    double rampUs = 0.0;      // length of the modelled fall of the current (0: a step)
    TurnOffSource turnOffSource = TurnOffSource::Settings;
    QString turnOffNote;      // why the recorded turn-off was not used; empty otherwise
    double gain = 1.0;        // receiver gain G: V = scale v / G
    double channelScale = 11.0; // the receiver's |v/11| step; 1 where the values are volts already
    int recordings = 0;       // recordings behind the scatter part of stdError
    QByteArray fingerprint;   // of the channel values used (see ChannelFingerprint)

    QString problem;          // why the station cannot be inverted; empty when it can

    bool isUsable() const { return problem.isEmpty(); }
    int gateCount() const { return timesUs.size(); }

    // Receiver voltage in volts of a channel value: V = 11 v / G for the
    // receiver's channels (channelScale 11).
    double toVolts(double channelValue) const { return channelScale * channelValue / gain; }
    double toChannel(double volts) const { return volts * gain / channelScale; }
};
