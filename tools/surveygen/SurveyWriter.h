// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SurveyPlan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes a project database as the field instrument's software does: the five
// tables, one project and one work-set row, the lines, then the stations of
// all lines in a shuffled order, each followed by its recordings, all in one
// transaction with bound parameters. Also writes the matching calibration and
// topography text files. Deterministic for a given SurveyPlan (seed included).
class SurveyWriter
{
public:
    // Changes whenever the surveys written change: 2 records the current's
    // fall in DATA_SOFF and writes the decays as its response; 3 computes
    // them with the independent reference (square loop, exact fall average).
    static constexpr int GeneratorVersion = 3;

    explicit SurveyWriter(const SurveyPlan &plan);

    // Replaces path if it exists. False with errorString() on failure; a
    // failed write leaves no partial project behind.
    bool write(const QString &path);
    // "time,amplitude" lines of the system's self transient (processed units)
    // from 1.6 us to beyond 3 ms; only meaningful with plan.selfTransient.
    bool writeCalibration(const QString &path);
    // "mileage,elevation" lines, one per station, ascending mileage.
    bool writeTopography(const QString &path);

    QString errorString() const { return m_error; }

    // Turn-off time (microseconds after the start of a recording) that the
    // settling rule detects on every recording's DATA_SOFF.
    double offTime() const;

    // Convenience for fixtures: SurveyWriter(plan).write(path).
    static bool write(const SurveyPlan &plan, const QString &path, QString *error = nullptr);

    // "calibrate-" + calibrateNo: the name the workstation looks up.
    static QString calibrationFileName(const SurveyPlan &plan);
    // The CREATE TABLE / CREATE INDEX statements of the five tables.
    static QStringList createStatements();
    // Headerless big-endian IEEE-754 doubles.
    static QByteArray encode(const QVector<double> &values);
    static QVector<double> decode(const QByteArray &blob);

    // The plan as written: with uniform sampling the self transient's
    // amplitude is capped to a tenth of the earth response.
    const SurveyPlan &plan() const { return m_plan; }

private:
    bool fail(const QString &text);
    bool earthVoltages(const QVector<double> &decayUs, QVector<QVector<double> > *curves);
    void calibrationTable(QVector<double> *times, QVector<double> *values) const;

    SurveyPlan m_plan;
    QString m_error;
    bool m_prepared = false;
};
