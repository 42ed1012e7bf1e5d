// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleRecord.h"

#include <QVector>
#include <QtGlobal>

class Data_Calc;
class Data_CalcTimeWindow;
class Data_Point;

// Every recording (sample) of one station, prepared as the stack sees it, and
// the standard error of the station's channels from the scatter of the used
// recordings. GUI-free; works on copies, writes nothing to the project.
//
// How a recording is prepared (the steps of first-time processing, applied to
// one recording instead of the stack of all):
//  - its values and times are cut to L, the shortest length among the values
//    and times of the used recordings (and to its own length); the times are
//    those of the first used recording, since the stack puts value i of every
//    recording at that recording's time i;
//  - Data_Calc::prepareDecay with the station's turn-off time: the mean of the
//    detected turn-off times of the used recordings (of all of them when none
//    is used), as the stack is cut;
//  - Data_Calc::applyCalibration when the station's stored channels are
//    calibrated (IsCalibrated 1) and the curve given is usable, so that the
//    prepared values are in the units of the stored channel values.
// A recording windowed like the stack is its prepared decay reduced with one
// of the three time-window tables (Data_CalcTimeWindow::sampleOV18/Log10/
// Log20 for modes 0/1/2); without calibration and with positive decays the
// stack's channel is the mean of the used recordings' windowed values.
//
// The engines are not owned and must outlive this object.
class StationRecordings
{
public:
    struct Recording {
        int sampleId = -1;
        qlonglong startTime = 0;   // the sample's StartTime as stored
        double currentA = 0.0;     // transmitter current amplitude (Data_Sample::GetSendCurrent)
        double offTimeUs = 0.0;    // its own detected turn-off, us (0: none found)
        int valueCount = 0;        // receiver values stored
        bool used = false;         // USE != 0, or as switched by setUsed
        QVector<double> offWave;   // DATA_SOFF, the turn-off monitor, as stored
        double offFs = 0.0;        // its sampling rate, Hz (SampleOffFs)
        QVector<double> timesUs;   // prepared decay: us after the station's turn-off
        QVector<double> values;    // prepared decay, in the stored channel values' units
    };

    StationRecordings(const Data_Calc *calc, const Data_CalcTimeWindow *timeWindow);

    // Calibration curve (times in us, magnitudes) as loaded by
    // Data_Calc::loadCalibration. Takes effect at the next read().
    void setCalibration(const QVector<double> &calTimes, const QVector<double> &calValues);

    // Reads the station's samples (their arrays are read when not in memory
    // and dropped again afterwards), its calibration state and the times of
    // its stored channels, and prepares every recording. False, and nothing
    // held, for a null point or a station without samples.
    bool read(Data_Point *point);

    int count() const { return m_recordings.size(); }
    int usedCount() const;
    const Recording &recording(int index) const { return m_recordings.at(index); }
    const QVector<Recording> &recordings() const { return m_recordings; }
    // Switches a recording in or out of the set the stack and the standard
    // errors use (the project is not touched) and prepares them all again:
    // L and the turn-off time depend on the used set.
    void setUsed(int index, bool used);

    // The turn-off time the recordings were cut at (us), and whether they
    // were calibrated.
    double stationOffTimeUs() const { return m_stationOffTimeUs; }
    bool isCalibrated() const { return m_calibrate; }

    // The stack of the used recordings prepared as first-time processing
    // prepares it (stacked to L, cut, smoothed, scaled, calibrated as above).
    // Empty without a used recording.
    void stack(QVector<double> &timesUs, QVector<double> &values) const;

    // One recording windowed with the table of mode (0, 1, 2): channel times
    // (us) and values. Empty arrays for another mode or index.
    void channels(int index, int mode, QVector<double> &timesUs, QVector<double> &values) const;

    // The times (us) of the station's stored channels of mode as read, all of
    // them, in stored order. Empty for another mode.
    QVector<double> storedChannelTimes(int mode) const;

    // Standard error of each stored channel of mode (0, 1, 2): one value per
    // stored channel, in the same order as storedChannelTimes(mode) (that is,
    // as Data_Point::GetChannelData(mode, ..., minTime) with no time cut), in
    // the stored channel values' units. It is the standard error of the mean
    // of the used recordings' windowed values at that channel's time,
    // s / sqrt(n) with s the sample standard deviation (n - 1 in the
    // denominator) of those n values. A channel that fewer than two used
    // recordings reach with a finite value gets NaN (possible only when the
    // stored channels came from another set of recordings). Empty with fewer
    // than two used recordings, or for another mode.
    QVector<double> standardErrors(int mode) const;
    // The same for any channel times of mode, matched by time (e.g. the times
    // Data_Point::GetChannelData gives with a time cut).
    QVector<double> standardErrors(int mode, const QVector<double> &channelTimesUs) const;

private:
    void prepare();

    const Data_Calc *m_calc;
    const Data_CalcTimeWindow *m_timeWindow;
    QVector<double> m_calTimes;
    QVector<double> m_calValues;
    bool m_calibrate = false;
    double m_stationOffTimeUs = 0.0;
    QVector<SampleRecord> m_records;
    QVector<Recording> m_recordings;
    QVector<double> m_storedTimes[3];
};
