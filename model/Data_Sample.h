// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KIVO_BaseObject.h"
#include "SampleRecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

class Data_Calc;

// One recorded transmission/reception cycle of a station. The large waveform
// columns are loaded on demand with update(); decoding never changes them.
class Data_Sample : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("StartTime", "DB")
    Q_CLASSINFO("DeviceType", "DB")
    Q_CLASSINFO("TYPE", "DB")
    Q_CLASSINFO("PERIOD", "DB")
    Q_CLASSINFO("DATA_RECV", "DB")
    Q_CLASSINFO("DATA_RECV_POS", "DB")
    Q_CLASSINFO("DATA_RECV_LEN", "DB")
    Q_CLASSINFO("DATA_SEND", "DB")
    Q_CLASSINFO("DATA_SOFF", "DB")
    Q_CLASSINFO("SendFs", "DB")
    Q_CLASSINFO("SampleSendFs", "DB")
    Q_CLASSINFO("SampleOffFs", "DB")
    Q_CLASSINFO("RecvFs", "DB")
    Q_CLASSINFO("USE", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("Data_PointID", "DB")
    Q_CLASSINFO("Data_PointID", "DB_INDEX")
    Q_CLASSINFO("Data_WorkSetID", "DB")
    Q_CLASSINFO("DATA_RECV", "DB_GetOnUse")
    Q_CLASSINFO("DATA_RECV_POS", "DB_GetOnUse")
    Q_CLASSINFO("DATA_RECV_LEN", "DB_GetOnUse")
    Q_CLASSINFO("DATA_SEND", "DB_GetOnUse")
    Q_CLASSINFO("DATA_SOFF", "DB_GetOnUse")
    Q_PROPERTY(qlonglong StartTime READ startTime WRITE setStartTime)
    Q_PROPERTY(int DeviceType READ deviceType WRITE setDeviceType)
    Q_PROPERTY(int TYPE READ type WRITE setType)
    Q_PROPERTY(int PERIOD READ period WRITE setPeriod)
    Q_PROPERTY(double SendFs READ sendFs WRITE setSendFs)
    Q_PROPERTY(double RecvFs READ recvFs WRITE setRecvFs)
    Q_PROPERTY(QByteArray DATA_RECV READ dataRecv WRITE setDataRecv)
    Q_PROPERTY(QByteArray DATA_RECV_POS READ dataRecvPos WRITE setDataRecvPos)
    Q_PROPERTY(QByteArray DATA_RECV_LEN READ dataRecvLen WRITE setDataRecvLen)
    Q_PROPERTY(double SampleSendFs READ sampleSendFs WRITE setSampleSendFs)
    Q_PROPERTY(QByteArray DATA_SEND READ dataSend WRITE setDataSend)
    Q_PROPERTY(double SampleOffFs READ sampleOffFs WRITE setSampleOffFs)
    Q_PROPERTY(QByteArray DATA_SOFF READ dataSoff WRITE setDataSoff)
    Q_PROPERTY(int USE READ use WRITE setUse)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(int Data_PointID READ dataPointId WRITE setDataPointId)
    Q_PROPERTY(int Data_WorkSetID READ dataWorkSetId WRITE setDataWorkSetId)

public:
    explicit Data_Sample(LibKIVO *kivo, QObject *parent = nullptr);
    ~Data_Sample() override;

    qlonglong startTime() const { return m_startTime; }
    void setStartTime(qlonglong value);
    int deviceType() const { return m_deviceType; }
    void setDeviceType(int value);
    int type() const { return m_type; }
    void setType(int value);
    int period() const { return m_period; }
    void setPeriod(int value);
    double sendFs() const { return m_sendFs; }
    void setSendFs(double value);
    double recvFs() const { return m_recvFs; }
    void setRecvFs(double value);
    const QByteArray &dataRecv() const { return m_dataRecv; }
    void setDataRecv(const QByteArray &value);
    const QByteArray &dataRecvPos() const { return m_dataRecvPos; }
    void setDataRecvPos(const QByteArray &value);
    const QByteArray &dataRecvLen() const { return m_dataRecvLen; }
    void setDataRecvLen(const QByteArray &value);
    double sampleSendFs() const { return m_sampleSendFs; }
    void setSampleSendFs(double value);
    const QByteArray &dataSend() const { return m_dataSend; }
    void setDataSend(const QByteArray &value);
    double sampleOffFs() const { return m_sampleOffFs; }
    void setSampleOffFs(double value);
    const QByteArray &dataSoff() const { return m_dataSoff; }
    void setDataSoff(const QByteArray &value);
    int use() const { return m_use; }
    void setUse(int value);
    const QString &note() const { return m_note; }
    void setNote(const QString &value);
    int dataPointId() const { return m_dataPointId; }
    void setDataPointId(int value);
    int dataWorkSetId() const { return m_dataWorkSetId; }
    void setDataWorkSetId(int value);

    // Turn-off detector; the sample starts with one of its own. The shared
    // instance set here is not owned; null leaves the sample without one.
    void setCalc(Data_Calc *calc);
    Data_Calc *calc() const { return m_calc; }

    // Receiver values as stored, with their times in microseconds: the stored
    // times for DeviceType 1, otherwise 10, 20, 30, ... one per value.
    void GetRecvArrays(QVector<double> &values, QVector<double> &times) const;
    SampleRecord GetRecord() const;
    // Transmitter current amplitude: mean half peak-to-peak over the second
    // eighth of DATA_SEND against the samples half a recording later.
    double GetSendCurrent() const;
    // Detected turn-off time in microseconds, or -1 without a detector.
    double GetOffTime() const;
    // The same detection on a DATA_SOFF blob read elsewhere (ReadOffWaves).
    double GetOffTime(const QByteArray &offWave) const;

    // DATA_SOFF of every sample of the given points, by sample ID, read with
    // one statement per few hundred points: what the turn-off times of a
    // section need, without the large arrays of the samples.
    static QHash<int, QByteArray> ReadOffWaves(LibKIVO *kivo, const QVector<int> &pointIds);

private:
    qlonglong m_startTime = 0;
    int m_deviceType = 0;
    int m_type = 0;
    int m_period = 0;
    double m_sendFs = 0.0;
    double m_recvFs = 0.0;
    QByteArray m_dataRecv;
    QByteArray m_dataRecvPos;
    QByteArray m_dataRecvLen;
    double m_sampleSendFs = 0.0;
    QByteArray m_dataSend;
    double m_sampleOffFs = 0.0;
    QByteArray m_dataSoff;
    int m_use = 0;
    QString m_note;
    int m_dataPointId = -1;
    int m_dataWorkSetId = -1;

    std::unique_ptr<Data_Calc> m_ownCalc;
    Data_Calc *m_calc = nullptr;
};
