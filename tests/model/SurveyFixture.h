// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ArrayCodec.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "LibKIVO.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>
#include <QtTest>

#include <memory>

// A project file in a temporary directory with the five survey tables, and
// helpers that write rows directly with SQL so the model code under test only
// reads them.
class SurveyFixture
{
public:
    // Each step that can fail returns early and leaves m_ready false, so a test must check
    // isReady() before calling db(), which dereferences m_kivo.
    SurveyFixture()
    {
        // An unusable temporary directory stops construction here, before any LibKIVO exists, so
        // m_kivo stays null.
        if (!m_dir.isValid())
            return;
        m_path = m_dir.filePath(QStringLiteral("survey.OROVA"));
        m_kivo.reset(new LibKIVO);
        // If the file cannot be set as the database, none of the five classes is registered and
        // the fixture is left not ready.
        if (!m_kivo->SetSQLiteName(m_path))
            return;
        // The entity tests check tables and indexes right after construction with no other setup,
        // so these registrations are what give the file its five tables.
        m_kivo->RegisterObject(Data_Project::staticMetaObject);
        m_kivo->RegisterObject(Data_Line::staticMetaObject);
        m_kivo->RegisterObject(Data_Point::staticMetaObject);
        m_kivo->RegisterObject(Data_Sample::staticMetaObject);
        m_kivo->RegisterObject(Data_WorkSet::staticMetaObject);
        m_ready = true;
    }

    bool isReady() const { return m_ready; }
    LibKIVO *kivo() const { return m_kivo.get(); }
    // This returns a copy of the handle that LibKIVO holds, so queries made through it use the
    // same connection as the model objects.
    QSqlDatabase db() const { return *m_kivo->Database(); }
    QString path() const { return m_path; }

    // Inserts a row and returns its key, or -1 (with a test warning) on failure.
    int insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        // There is one "?" placeholder per column, and values are bound by position, so `values`
        // must list the same number of entries in the same order as `columns`.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(db());
        // Only the values are bound; the table and column names are pasted into the SQL text as
        // given.
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << "fixture insert failed" << q.lastError().text();
            // The -1 is not a valid key, and helpers such as addPoint pass whatever they receive
            // straight on as a parent key.
            return -1;
        }
        // This is the rowid of the new row, narrowed to int.
        return q.lastInsertId().toInt();
    }

    // `name` is a double because the NAME column of Data_Line is REAL.
    int addLine(double name, int sampleMode = 0)
    {
        return insert(QStringLiteral("Data_Line"), {QStringLiteral("NAME"), QStringLiteral("SampleMode")},
                      {name, sampleMode});
    }

    // Point with the channel arrays of one mode; the current values, the
    // first-extracted values and the times are given separately.
    int addPoint(int lineId, double name, int use = 1, int type = 0, int mode = 0,
                 const QVector<double> &values = {}, const QVector<double> &times = {},
                 const QVector<double> &rawValues = {})
    {
        // `mode` selects the column set: 0 is OV18, 1 is LOG10 and 2 is LOG20, so it must be one
        // of those three.
        static const char *const suffix[] = {"OV18", "LOG10", "LOG20"};
        const QString s = QLatin1String(suffix[mode]);
        // For example, mode 1 fills DATA_RECV_LOG10, DATA_RECV_LOG10RAW and DATA_TIMERECV_LOG10
        // and leaves the other two modes' columns unset. An empty vector is stored as an empty
        // byte array.
        return insert(QStringLiteral("Data_Point"),
                      {QStringLiteral("NAME"), QStringLiteral("USE"), QStringLiteral("TYPE"),
                       QStringLiteral("Data_LineID"), QStringLiteral("DATA_RECV_") + s,
                       QStringLiteral("DATA_RECV_%1RAW").arg(s), QStringLiteral("DATA_TIMERECV_") + s},
                      {name, use, type, lineId, ArrayCodec::encode(values), ArrayCodec::encode(rawValues),
                       ArrayCodec::encode(times)});
    }

    // The defaults give a used sample with zero rates and empty arrays, so `addSample(id, {})`
    // writes a minimal row.
    struct Sample {
        int use = 1;
        int deviceType = 0;
        int type = 0;
        qlonglong startTime = 0;
        double sendFs = 0.0;
        double recvFs = 0.0;
        double sampleSendFs = 0.0;
        double sampleOffFs = 0.0;
        QVector<double> recv;
        QVector<double> recvPos;
        QVector<double> send;
        QVector<double> soff;
    };

    // The thirteen columns and thirteen values pair up by position, and each array is packed with
    // ArrayCodec just as addPoint does.
    int addSample(int pointId, const Sample &s)
    {
        return insert(QStringLiteral("Data_Sample"),
                      {QStringLiteral("Data_PointID"), QStringLiteral("USE"), QStringLiteral("DeviceType"),
                       QStringLiteral("TYPE"), QStringLiteral("StartTime"), QStringLiteral("SendFs"),
                       QStringLiteral("RecvFs"), QStringLiteral("SampleSendFs"),
                       QStringLiteral("SampleOffFs"), QStringLiteral("DATA_RECV"),
                       QStringLiteral("DATA_RECV_POS"), QStringLiteral("DATA_SEND"),
                       QStringLiteral("DATA_SOFF")},
                      {pointId, s.use, s.deviceType, s.type, s.startTime, s.sendFs, s.recvFs, s.sampleSendFs,
                       s.sampleOffFs, ArrayCodec::encode(s.recv), ArrayCodec::encode(s.recvPos),
                       ArrayCodec::encode(s.send), ArrayCodec::encode(s.soff)});
    }

    // A turn-off waveform that has settled from its first sample: the detector
    // places the turn-off two samples in, at 2e6 / sampleOffFs microseconds.
    static QVector<double> settledWave() { return QVector<double>(12, 0.0); }

private:
    // Members are destroyed in reverse order, so m_kivo closes the database before m_dir deletes
    // the directory that holds the file.
    QTemporaryDir m_dir;
    QString m_path;
    // kivo() hands out a raw pointer to this object, so that pointer is valid only while the
    // fixture lives.
    std::unique_ptr<LibKIVO> m_kivo;
    bool m_ready = false;
};
