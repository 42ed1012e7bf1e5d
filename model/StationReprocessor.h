// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PointProcessor.h"

#include <QMap>
#include <QString>
#include <QVector>

class Data_Calc;
class Data_CalcTimeWindow;
class Data_Point;
class LibKIVO;

// Computes a station's channels again from the recordings chosen now, exactly
// as the first open computes them: the samples' USE flags are written, the
// station is marked due and uncalibrated, and PointProcessor processes it with
// the calibration curve given (the current calibration file). Every channel
// column is replaced, the first-extracted RAW columns included. GUI-free;
// writes into the project file at once, in one transaction.
class StationReprocessor
{
public:
    StationReprocessor(Data_Calc *calc, Data_CalcTimeWindow *timeWindow);

    void setCalibration(const QVector<double> &calTimes, const QVector<double> &calValues);
    // Loads the curve of the project's calibration file from the working
    // directory, as the first open does; returns Data_Calc's status.
    int loadProjectCalibration(LibKIVO *session);
    // The project's calibration number read by loadProjectCalibration.
    const QString &calibrateNo() const { return m_calibrateNo; }
    const QVector<double> &calibrationTimes() const { return m_calTimes; }
    const QVector<double> &calibrationValues() const { return m_calValues; }

    // sampleUse: sample ID -> USE; samples not named keep theirs. Returns
    // the processing outcome; anything but Processed leaves the station as
    // it was (a TYPE 1 station, or no used recording with values).
    PointProcessor::Outcome reprocess(Data_Point *point, const QMap<int, int> &sampleUse) const;

    // Stored channel values of mode that differ from the first-extracted ones
    // (edits saved earlier), and the number of such values over all modes.
    static int editedChannelCount(const Data_Point &point, int mode);
    static int editedChannelCount(const Data_Point &point);

private:
    Data_Calc *m_calc;
    Data_CalcTimeWindow *m_timeWindow;
    QVector<double> m_calTimes;
    QVector<double> m_calValues;
    QString m_calibrateNo;
};
