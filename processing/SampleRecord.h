// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QVector>

// One decoded recording of a station: receiver values and their times in
// microseconds. Stacking reads only times and values; the rest is carried along.
struct SampleRecord
{
    int type = 0;
    double sendFs = 0.0;
    double recvFs = 0.0;
    QVector<double> times;
    QVector<double> values;
    qlonglong startTime = 0;
};

Q_DECLARE_METATYPE(SampleRecord)
