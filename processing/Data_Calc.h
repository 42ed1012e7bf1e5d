// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include "DataType_ResultData.h"
#include "InvParam.h"
#include "SampleRecord.h"

// Decay preparation (stacking, turn-off detection, cutting, smoothing,
// scaling, calibration) and the closed-form resistivity-depth inversions.
// Stateless: every operation works on its arguments only, so any number of
// instances may exist. Times in microseconds. Reports no errors; non-finite
// numbers pass through.
class Data_Calc : public QObject
{
    Q_OBJECT

public:
    // Outcome of loadCalibration. Only CalibrationUnreadable needs the user's
    // attention (see calibrationUnreadableMessage).
    enum CalibrationStatus {
        CalibrationLoaded,      // file read; its columns were appended
        CalibrationMissing,     // no such file: process without calibration
        CalibrationUnreadable,  // file exists but cannot be opened
        CalibrationRefused      // the number would leave the working directory
    };

    explicit Data_Calc(QObject *parent = nullptr);

    // --- decay preparation and calibration ---------------------------------

    // Mean of the records' values over the first L samples, L the shortest
    // of all value and time arrays; times are record 1's first L.
    void stackRecords(const QList<SampleRecord> &records, QVector<double> &values,
                      QVector<double> &times) const;
    // Turn-off time (us) from a big-endian double blob sampled at sampleOffFs Hz,
    // 0 when none is found.
    double detectOffTime(double sampleOffFs, const QByteArray &offWave) const;
    void prepareDecay(QVector<double> &values, QVector<double> &times, double offTime) const;
    void cutAtOffTime(QVector<double> &times, QVector<double> &values, double offTime) const;
    QVector<double> smoothDecay(const QVector<double> &values) const;
    void scaleDecay(QVector<double> &values) const;

    // Appends the columns of "calibrate-<calibrateNo>" in the working directory.
    // Never shows a message: the caller reports CalibrationUnreadable.
    CalibrationStatus loadCalibration(QVector<double> &calTimes, QVector<double> &calValues,
                                      const QString &calibrateNo) const;
    // current is accepted for the interface and not used.
    void applyCalibration(double current, QVector<double> &values, const QVector<double> &times,
                          const QVector<double> &calTimes, const QVector<double> &calValues) const;

    // True when the curve can be interpolated: at least two points with finite,
    // strictly increasing times. applyCalibration corrects nothing otherwise.
    static bool isUsableCalibration(const QVector<double> &calTimes, const QVector<double> &calValues);
    static QString calibrationFileName(const QString &calibrateNo);
    static QString calibrationUnreadableMessage(const QString &calibrateNo);

    // --- inversion -----------------------------------------------------------

    void invertPoint(const QVector<double> &values, const QVector<double> &times, double current,
                     QVector<double> &resistivities, QVector<double> &depths,
                     const InvParam &param) const;
    QList<double> invertNeighbourhood(const QVector<QVector<double> > &matrix,
                                      const QVector<double> &times, const QVector<double> &names,
                                      double current, QList<DataType_ResultData> &results,
                                      InvParam &param, const QVector<double> &offTimes) const;
    QList<double> invertLine(const QVector<QVector<double> > &matrix, const QVector<double> &times,
                             const QVector<double> &names, double current,
                             QList<DataType_ResultData> &results, InvParam &param,
                             const QVector<double> &offTimes) const;
    QList<double> invertLineTunnelFace(const QVector<QVector<double> > &matrix,
                                       const QVector<double> &times, const QVector<double> &names,
                                       double current, QList<DataType_ResultData> &results,
                                       InvParam &param) const;
    void sortPairsByKey(double *keys, double *unsortedKeys, double *values, int count) const;
};
