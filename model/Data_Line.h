// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Data_Point.h"
#include "InvParam.h"
#include "KIVO_BaseObject.h"
#include "KIVO_Collection.h"
#include "StationKind.h"

#include <QString>
#include <QVector>

#include <memory>

class Data_Calc;

// A survey line: its number, its time-window table and its stations.
class Data_Line : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("TYPE", "DB")
    Q_CLASSINFO("USE", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("SampleMode", "DB")
    Q_CLASSINFO("Data_Point", "DB_REFFENCE")
    Q_PROPERTY(double NAME READ name WRITE setName)
    Q_PROPERTY(int TYPE READ type WRITE setType)
    Q_PROPERTY(int USE READ use WRITE setUse)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(int SampleMode READ sampleMode WRITE setSampleMode RESET resetSampleMode)
    Q_PROPERTY(KIVO_Collection<Data_Point> *REF_Data_Point READ refDataPoint RESET resetRefDataPoint)

public:
    explicit Data_Line(LibKIVO *kivo, QObject *parent = nullptr);
    ~Data_Line() override;

    double name() const { return m_name; }
    void setName(double value);
    int type() const { return m_type; }
    void setType(int value);
    StationKind kind() const { return stationKindFromStored(m_type); }
    int use() const { return m_use; }
    void setUse(int value);
    const QString &note() const { return m_note; }
    void setNote(const QString &value);
    int sampleMode() const { return m_sampleMode; }
    void setSampleMode(int value);
    // Back to table 0 without marking the line modified.
    void resetSampleMode();

    // The line's points, loaded on first use.
    KIVO_Collection<Data_Point> *refDataPoint();
    void resetRefDataPoint();

    // Hands the shared calculator to every point and sample of the line.
    void setCalc(Data_Calc *calc);
    Data_Calc *calc() const { return m_calc; }

    // Channel section of the points with index first..last (clipped to the
    // line): matrix[channel][point] holds absolute channel values of mode
    // `mode` from param.startTime on, all rows cut to the shortest one.
    // Points with USE 0 or TYPE 1, points outside an active station range of
    // param and points without channel data are left out. Outputs stay
    // untouched when no point contributes. offTimes may be null.
    void GetSectionData(const InvParam &param, QVector<QVector<double>> *matrix, QVector<double> *times,
                        QVector<double> *names, QVector<double> *offTimes, int mode, int first, int last);

private:
    double m_name = 0.0;
    int m_type = 0;
    int m_use = 0;
    QString m_note;
    int m_sampleMode = 0;

    std::unique_ptr<KIVO_Collection<Data_Point>> m_points;
    Data_Calc *m_calc = nullptr;
};
