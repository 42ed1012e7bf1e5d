// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_Sample.h"

#include "ArrayCodec.h"
#include "Data_Calc.h"

#include "LibKIVO.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

// Each sample creates a private Data_Calc, so GetOffTime works before any shared detector is
// handed over.
Data_Sample::Data_Sample(LibKIVO *kivo, QObject *parent)
    : KIVO_BaseObject(kivo, parent), m_ownCalc(new Data_Calc(nullptr))
{
    // Every detection goes through m_calc, which points at the private detector until setCalc
    // replaces it.
    m_calc = m_ownCalc.get();
}

Data_Sample::~Data_Sample() = default;

void Data_Sample::setStartTime(qlonglong value)
{
    m_startTime = value;
    dataChange(QStringLiteral("StartTime"));
}

void Data_Sample::setDeviceType(int value)
{
    m_deviceType = value;
    dataChange(QStringLiteral("DeviceType"));
}

void Data_Sample::setType(int value)
{
    m_type = value;
    dataChange(QStringLiteral("TYPE"));
}

void Data_Sample::setPeriod(int value)
{
    m_period = value;
    dataChange(QStringLiteral("PERIOD"));
}

void Data_Sample::setSendFs(double value)
{
    m_sendFs = value;
    dataChange(QStringLiteral("SendFs"));
}

void Data_Sample::setRecvFs(double value)
{
    m_recvFs = value;
    dataChange(QStringLiteral("RecvFs"));
}

void Data_Sample::setDataRecv(const QByteArray &value)
{
    m_dataRecv = value;
    dataChange(QStringLiteral("DATA_RECV"));
}

void Data_Sample::setDataRecvPos(const QByteArray &value)
{
    m_dataRecvPos = value;
    dataChange(QStringLiteral("DATA_RECV_POS"));
}

void Data_Sample::setDataRecvLen(const QByteArray &value)
{
    m_dataRecvLen = value;
    dataChange(QStringLiteral("DATA_RECV_LEN"));
}

void Data_Sample::setSampleSendFs(double value)
{
    m_sampleSendFs = value;
    dataChange(QStringLiteral("SampleSendFs"));
}

void Data_Sample::setDataSend(const QByteArray &value)
{
    m_dataSend = value;
    dataChange(QStringLiteral("DATA_SEND"));
}

void Data_Sample::setSampleOffFs(double value)
{
    m_sampleOffFs = value;
    dataChange(QStringLiteral("SampleOffFs"));
}

void Data_Sample::setDataSoff(const QByteArray &value)
{
    m_dataSoff = value;
    dataChange(QStringLiteral("DATA_SOFF"));
}

void Data_Sample::setUse(int value)
{
    m_use = value;
    dataChange(QStringLiteral("USE"));
}

void Data_Sample::setNote(const QString &value)
{
    m_note = value;
    dataChange(QStringLiteral("NOTE"));
}

void Data_Sample::setDataPointId(int value)
{
    m_dataPointId = value;
    dataChange(QStringLiteral("Data_PointID"));
}

void Data_Sample::setDataWorkSetId(int value)
{
    m_dataWorkSetId = value;
    dataChange(QStringLiteral("Data_WorkSetID"));
}

void Data_Sample::setCalc(Data_Calc *calc)
{
    // Passing the private detector itself keeps it. Passing null frees it, and after that
    // GetOffTime returns -1.
    m_calc = calc;
    // The private detector is no longer reachable once replaced.
    if (m_ownCalc && m_ownCalc.get() != calc)
        m_ownCalc.reset();
}

void Data_Sample::GetRecvArrays(QVector<double> &values, QVector<double> &times) const
{
    // Clearing first means a reused output vector never keeps the values of a previous sample.
    values.clear();
    times.clear();
    ArrayCodec::decodeInto(m_dataRecv, values);
    // For DeviceType 1 the times are DATA_RECV_POS as decoded, so their count is whatever that
    // blob holds.
    if (m_deviceType == 1) {
        ArrayCodec::decodeInto(m_dataRecvPos, times);
        return;
    }
    // Other devices get a fixed 10 us grid; for example, 3 values give times 10, 20 and 30.
    const int n = values.size();
    times.resize(n);
    for (int i = 0; i < n; ++i)
        times[i] = 10.0 * (i + 1);
}

SampleRecord Data_Sample::GetRecord() const
{
    SampleRecord record;
    record.type = m_type;
    record.sendFs = m_sendFs;
    record.recvFs = m_recvFs;
    record.startTime = m_startTime;
    GetRecvArrays(record.values, record.times);
    return record;
}

// Example with 16 values: q = 4, e = 2 and h = 8, so the sum is 0.5*|v[2]-v[10]| +
// 0.5*|v[3]-v[11]|, and the result divides it by 2. The index i + h stays below 3n/4, inside the
// array.
double Data_Sample::GetSendCurrent() const
{
    const QVector<double> v = ArrayCodec::decode(m_dataSend);
    const int n = v.size();
    const int q = n / 4;
    const int e = n / 8;
    const int h = n / 2;
    double sum = 0.0;
    for (int i = e; i < q; ++i)
        sum += 0.5 * std::fabs(v[i] - v[i + h]);
    // Fewer than 8 values leave no averaging window: the IEEE quotient
    // (NaN or infinity) marks the current as unknown.
    return sum / double(e);
}

double Data_Sample::GetOffTime() const
{
    return GetOffTime(m_dataSoff);
}

// Uses this sample's SampleOffFs with whatever blob is given, so a wave taken from ReadOffWaves
// must belong to this sample for the rate to match.
double Data_Sample::GetOffTime(const QByteArray &offWave) const
{
    if (!m_calc)
        return -1.0;
    return m_calc->detectOffTime(m_sampleOffFs, offWave);
}

// Returns an empty map for a null kivo, a missing database or an empty ID list. If a prepare or
// exec fails, it returns the rows already collected from earlier chunks.
QHash<int, QByteArray> Data_Sample::ReadOffWaves(LibKIVO *kivo, const QVector<int> &pointIds)
{
    QHash<int, QByteArray> waves;
    QSqlDatabase *db = kivo ? kivo->Database() : nullptr;
    if (!db || pointIds.isEmpty())
        return waves;
    // Well below SQLite's limit of bound parameters per statement.
    constexpr int chunk = 500;
    QSqlQuery query(*db);
    // Forward-only lets the driver avoid caching earlier rows that hold large blobs.
    query.setForwardOnly(true);
    // For example, 1200 IDs run three statements with 500, 500 and 200 placeholders.
    for (int from = 0; from < pointIds.size(); from += chunk) {
        const int n = std::min(chunk, int(pointIds.size()) - from);
        QString marks = QStringLiteral("?");
        for (int i = 1; i < n; ++i)
            marks += QStringLiteral(", ?");
        // The statement is prepared again on each pass because the number of placeholders changes
        // with the chunk size.
        if (!query.prepare(QStringLiteral("SELECT ID, DATA_SOFF FROM Data_Sample WHERE Data_PointID IN (%1)").arg(marks))) {
            qDebug() << "Data_Sample::ReadOffWaves" << false << query.lastError().databaseText();
            return waves;
        }
        for (int i = 0; i < n; ++i)
            query.addBindValue(pointIds.at(from + i));
        if (!query.exec()) {
            qDebug() << "Data_Sample::ReadOffWaves" << false << query.lastError().databaseText();
            return waves;
        }
        // The map is keyed by sample ID, so a point listed twice still yields each of its samples
        // once.
        while (query.next())
            waves.insert(query.value(0).toInt(), query.value(1).toByteArray());
        // finish() releases the result set before the query is prepared for the next chunk.
        query.finish();
    }
    return waves;
}
