// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

class Data_Calc;
class Data_CalcTimeWindow;
class Data_Point;
class SampleRowReader;

// First-time processing of one station: stacks the records of its used
// samples, cuts the decay at the turn-off time, smooths and scales it,
// calibrates it once, reduces it with all three time-window tables and
// stores the nine channel arrays with IsSampled = 1. GUI-free; the caller
// owns the engines and wraps many stations in one session transaction.
class PointProcessor
{
public:
    enum Outcome {
        Processed,      // channels stored, IsSampled is 1
        NotDue,         // already processed, or a TYPE 1 station: left alone
        NoRecords,      // no used sample with a record: left for a later open
        EmptyCurve      // stacking gave nothing: left for a later open
    };

    PointProcessor(Data_Calc *calc, Data_CalcTimeWindow *timeWindow);

    // Calibration curve (times in microseconds, magnitudes). Applied only when
    // both arrays have the same, non-zero length.
    void setCalibration(const QVector<double> &calTimes, const QVector<double> &calValues);
    bool hasUsableCalibration() const;

    // Where the stations' sample rows come from when already read ahead;
    // null (the default) reads them through the point.
    void setRowReader(SampleRowReader *reader) { m_rowReader = reader; }

    // True for a station that the first open still has to process.
    static bool isDue(const Data_Point &point);

    // lineName only labels the diagnostic line. The point's samples drop
    // the waveforms read for the station afterwards; each sample's arrays
    // are read once per call.
    Outcome process(Data_Point *point, double lineName = 0.0) const;

private:
    Data_Calc *m_calc;
    Data_CalcTimeWindow *m_timeWindow;
    QVector<double> m_calTimes;
    QVector<double> m_calValues;
    SampleRowReader *m_rowReader = nullptr;
};
