// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Data_Sample.h"
#include "KIVO_BaseObject.h"
#include "KIVO_Collection.h"
#include "StationKind.h"
#include "SampleRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class Data_Calc;

// A station on a survey line: its state, its name (station number) and the
// channel arrays extracted from its samples, three per time-window table.
class Data_Point : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("USE", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("TYPE", "DB")
    Q_CLASSINFO("IsSampled", "DB")
    Q_CLASSINFO("IsCalibrated", "DB")
    Q_CLASSINFO("DATA_RECV_OV18", "DB")
    Q_CLASSINFO("DATA_RECV_OV18RAW", "DB")
    Q_CLASSINFO("DATA_TIMERECV_OV18", "DB")
    Q_CLASSINFO("DATA_RECV_LOG10", "DB")
    Q_CLASSINFO("DATA_RECV_LOG10RAW", "DB")
    Q_CLASSINFO("DATA_TIMERECV_LOG10", "DB")
    Q_CLASSINFO("DATA_RECV_LOG20", "DB")
    Q_CLASSINFO("DATA_RECV_LOG20RAW", "DB")
    Q_CLASSINFO("DATA_TIMERECV_LOG20", "DB")
    Q_CLASSINFO("Data_LineID", "DB")
    Q_CLASSINFO("Data_LineID", "DB_INDEX")
    Q_CLASSINFO("Data_Sample", "DB_REFFENCE")
    Q_PROPERTY(double NAME READ name WRITE setName)
    Q_PROPERTY(int USE READ use WRITE setUse)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(int TYPE READ type WRITE setType)
    Q_PROPERTY(int IsSampled READ isSampled WRITE setIsSampled)
    Q_PROPERTY(int IsCalibrated READ isCalibrated WRITE setIsCalibrated)
    Q_PROPERTY(int Data_LineID READ dataLineId WRITE setDataLineId)
    Q_PROPERTY(QByteArray DATA_RECV_OV18 READ dataRecvOv18 WRITE setDataRecvOv18)
    Q_PROPERTY(QByteArray DATA_RECV_OV18RAW READ dataRecvOv18Raw WRITE setDataRecvOv18Raw)
    Q_PROPERTY(QByteArray DATA_TIMERECV_OV18 READ dataTimeRecvOv18 WRITE setDataTimeRecvOv18)
    Q_PROPERTY(QByteArray DATA_RECV_LOG10 READ dataRecvLog10 WRITE setDataRecvLog10)
    Q_PROPERTY(QByteArray DATA_RECV_LOG10RAW READ dataRecvLog10Raw WRITE setDataRecvLog10Raw)
    Q_PROPERTY(QByteArray DATA_TIMERECV_LOG10 READ dataTimeRecvLog10 WRITE setDataTimeRecvLog10)
    Q_PROPERTY(QByteArray DATA_RECV_LOG20 READ dataRecvLog20 WRITE setDataRecvLog20)
    Q_PROPERTY(QByteArray DATA_RECV_LOG20RAW READ dataRecvLog20Raw WRITE setDataRecvLog20Raw)
    Q_PROPERTY(QByteArray DATA_TIMERECV_LOG20 READ dataTimeRecvLog20 WRITE setDataTimeRecvLog20)
    Q_PROPERTY(KIVO_Collection<Data_Sample> *REF_Data_Sample READ refDataSample RESET resetRefDataSample)

public:
    explicit Data_Point(LibKIVO *kivo, QObject *parent = nullptr);
    ~Data_Point() override;

    double name() const { return m_name; }
    void setName(double value);
    int use() const { return m_use; }
    void setUse(int value);
    const QString &note() const { return m_note; }
    void setNote(const QString &value);
    int type() const { return m_type; }
    void setType(int value);
    StationKind kind() const { return stationKindFromStored(m_type); }
    int isSampled() const { return m_isSampled; }
    void setIsSampled(int value);
    int isCalibrated() const { return m_isCalibrated; }
    void setIsCalibrated(int value);
    int dataLineId() const { return m_dataLineId; }
    void setDataLineId(int value);

    const QByteArray &dataRecvOv18() const { return m_dataRecvOv18; }
    void setDataRecvOv18(const QByteArray &value);
    const QByteArray &dataRecvOv18Raw() const { return m_dataRecvOv18Raw; }
    void setDataRecvOv18Raw(const QByteArray &value);
    const QByteArray &dataTimeRecvOv18() const { return m_dataTimeRecvOv18; }
    void setDataTimeRecvOv18(const QByteArray &value);
    const QByteArray &dataRecvLog10() const { return m_dataRecvLog10; }
    void setDataRecvLog10(const QByteArray &value);
    const QByteArray &dataRecvLog10Raw() const { return m_dataRecvLog10Raw; }
    void setDataRecvLog10Raw(const QByteArray &value);
    const QByteArray &dataTimeRecvLog10() const { return m_dataTimeRecvLog10; }
    void setDataTimeRecvLog10(const QByteArray &value);
    const QByteArray &dataRecvLog20() const { return m_dataRecvLog20; }
    void setDataRecvLog20(const QByteArray &value);
    const QByteArray &dataRecvLog20Raw() const { return m_dataRecvLog20Raw; }
    void setDataRecvLog20Raw(const QByteArray &value);
    const QByteArray &dataTimeRecvLog20() const { return m_dataTimeRecvLog20; }
    void setDataTimeRecvLog20(const QByteArray &value);

    // The point's samples, loaded on first use (without their arrays).
    KIVO_Collection<Data_Sample> *refDataSample();
    // The same, but a first load reads the arrays with the rows (one read
    // of each row instead of two): for a station about to be processed.
    KIVO_Collection<Data_Sample> *refDataSampleWithArrays();
    // Takes the sample rows, arrays included, as read elsewhere (every stored
    // column of Data_Sample in KIVO_Collection::storedColumns() order) in
    // place of a first load. False, and nothing changed, when the samples
    // are already loaded or a row does not match the columns.
    bool adoptSampleRows(const QVector<QVector<QVariant>> &rows);
    // The column of Data_Sample that holds the ID of its point.
    static QString sampleParentColumn();
    // Drops the loaded samples; they are read again on the next use.
    void resetRefDataSample();

    // Hands the shared turn-off detector to every sample, now and to the
    // samples loaded later.
    void setCalc(Data_Calc *calc);
    Data_Calc *calc() const { return m_calc; }

    // Operations over the used samples (USE != 0), in collection order; each
    // loads the sample's waveforms with update() first. Callers that run many
    // of them wrap the sequence in one session transaction.
    QList<SampleRecord> GetRecvData();
    double GetMeanCurrent();
    double GetMeanOffTime();
    // The same mean from turn-off waves read beforehand for many points at
    // once (sample ID -> DATA_SOFF, see Data_Sample::ReadOffWaves); a sample
    // missing from the map reads its own DATA_SOFF. Keeps no array in memory.
    double GetMeanOffTime(const QHash<int, QByteArray> &offWaves);

    // Channel arrays of one time-window table (0, 1 or 2), keeping only the
    // channels whose time is at least minTime. Another mode gives empty arrays.
    void GetChannelData(int mode, QVector<double> &values, QVector<double> &times, QVector<double> &rawValues,
                        double minTime) const;

    // Stores a fresh extraction: values into the current and the first-extracted
    // column of the mode, times into its time column. Returns false for an
    // unknown mode.
    bool SetChannelData(int mode, const QVector<double> &values, const QVector<double> &times);
    // Stores edited values into the mode's current column only.
    bool SetEditedChannelValues(int mode, const QVector<double> &values);

private:
    double m_name = 0.0;
    int m_use = 0;
    QString m_note;
    int m_type = 0;
    int m_isSampled = -1;
    int m_isCalibrated = -1;
    int m_dataLineId = 0;
    QByteArray m_dataRecvOv18;
    QByteArray m_dataRecvOv18Raw;
    QByteArray m_dataTimeRecvOv18;
    QByteArray m_dataRecvLog10;
    QByteArray m_dataRecvLog10Raw;
    QByteArray m_dataTimeRecvLog10;
    QByteArray m_dataRecvLog20;
    QByteArray m_dataRecvLog20Raw;
    QByteArray m_dataTimeRecvLog20;

    void loadSamples(int loadMode);
    void applyCalc();

    std::unique_ptr<KIVO_Collection<Data_Sample>> m_samples;
    bool m_samplesDue = false;
    Data_Calc *m_calc = nullptr;
};
