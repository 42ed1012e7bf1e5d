// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QVector>

class Data_Point;

// What reprocessing a station replaces: its nine channel arrays (current,
// first-extracted RAW and times of each window table), its processing and
// calibration states and the USE flag of each of its samples. Captured
// before and after, it lets a reprocessing be undone and redone exactly.
class StationChannelState
{
public:
    // The point's state as held in memory (its samples are loaded if needed).
    static StationChannelState capture(Data_Point *point);

    // Writes the state back into the point and its samples and commits them.
    // False when a commit failed (the objects then stay marked modified).
    bool restoreInto(Data_Point *point) const;

    bool isValid() const { return m_valid; }
    // Sample ID -> USE.
    const QMap<int, int> &sampleUse() const { return m_sampleUse; }
    const QVector<QByteArray> &channelColumns() const { return m_channels; }
    int isSampled() const { return m_isSampled; }
    int isCalibrated() const { return m_isCalibrated; }

private:
    bool m_valid = false;
    QVector<QByteArray> m_channels; // OV18, OV18RAW, TIME OV18, LOG10, ... LOG20 times
    int m_isSampled = -1;
    int m_isCalibrated = -1;
    QMap<int, int> m_sampleUse;
};
