// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InvParam.h"

#include <QString>
#include <QVector>

// One station's decay as the point view draws it: its channel values and
// times (microseconds) from param.startTime on, the first-extracted values at
// the same times, the mean transmitter current (A), the transform parameters
// with the station's turn-off time, and the station's USE and name.
struct StationDecay {
    QString title;
    QVector<double> values;
    QVector<double> timesUs;
    QVector<double> firstValues;
    double currentA = 0.0;
    InvParam param;
    bool used = true;
    double stationName = 0.0;
};
