// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small project files built through the entity classes, and reading them back
// through a connection of their own (so only what was committed is seen):
// the fixtures of the survey opening, the survey browser and the index tree.
// Calibration files are written to the working directory, where the
// processing looks them up.

#include "ArrayCodec.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "InvParam.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"

#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>

namespace SurveyProjectPlan
{

// One station to be written: its point fields and how many samples to give it; isSampled and
// isCalibrated are stored as given, so the default -1 reaches the file unchanged.
struct StationPlan
{
    // A double, because the file keeps station names as numbers and readPoints keys stations by
    // this value.
    double name = 0.0;
    int use = 1;
    int type = 0;
    int isSampled = -1;
    int isCalibrated = -1;
    int sampleUse = 1;   // USE of every sample of the station
    int samples = 1;     // number of samples
    // Scales every received value of the station's samples in addSample.
    double amplitude = 1.0;
};

struct LinePlan
{
    double name = 0.0;
    int type = 0;
    int sampleMode = 0;
    QVector<StationPlan> stations;
};

// Keeps the given order, so a line can be written with unsorted names such as 130, 100, 120; every
// other field keeps its default.
inline QVector<StationPlan> stationsNamed(const QVector<double> &names)
{
    QVector<StationPlan> stations;
    for (double name : names) {
        StationPlan s;
        s.name = name;
        stations.append(s);
    }
    return stations;
}

// Names first + i * step for i from 0 to count - 1, e.g. (3, 100, 10) gives 100, 110, 120; a count
// of zero or less gives no stations.
inline QVector<StationPlan> evenlySpaced(int count, double first, double step)
{
    QVector<double> names;
    for (int i = 0; i < count; ++i)
        names.append(first + i * step);
    return stationsNamed(names);
}

constexpr double kSampleOffFs = 100000.0; // a settled waveform gives 20 us
constexpr double kTurnOff = 20.0;
constexpr double kCurrent = 10.0;

// Appends one committed sample whose received decay falls as t^-1.5 over 2000 samples at t = 10,
// 20, …, 20000. The index raises the level by 1% per sample, so the samples of one station differ:
// with amplitude 1, index 0 and t = 100 the value is 1e6 * 1e-3 = 1000, and index 1 gives 1010.
inline void addSample(KIVO_Collection<Data_Sample> *samples, const StationPlan &plan, int index)
{
    Data_Sample *sample = samples->append();
    QVector<double> recv;
    for (int i = 0; i < 2000; ++i) {
        const double t = 10.0 * (i + 1);
        recv.append(plan.amplitude * (1.0 + 0.01 * index) * 1.0e6 * std::pow(t, -1.5));
    }
    // Sixteen send values: the first eight at +kCurrent, the last eight at -kCurrent.
    QVector<double> send(16, kCurrent);
    for (int i = 8; i < 16; ++i)
        send[i] = -kCurrent;
    sample->setDeviceType(0);
    sample->setDataRecv(ArrayCodec::encode(recv));
    sample->setDataSend(ArrayCodec::encode(send));
    sample->setDataSoff(ArrayCodec::encode(QVector<double>(20, 0.0)));
    sample->setSampleOffFs(kSampleOffFs);
    sample->setRecvFs(100000.0);
    sample->setSendFs(100000.0);
    sample->setUse(plan.sampleUse);
    sample->commit();
}

struct ProjectPlan
{
    bool withProject = true;
    bool withWorkSet = true;
    QString calibrateNo = QStringLiteral("C1");
    QVector<LinePlan> lines;
};

// Returns false only when the file cannot be set as the session's database; past that point it
// reports true whatever the writes do.
inline bool writeProject(const QString &fileName, const ProjectPlan &plan)
{
    LibKIVO session;
    if (!session.SetSQLiteName(fileName))
        return false;
    // Every entity type is registered before any collection of it is made.
    session.RegisterObject(Data_Project::staticMetaObject);
    session.RegisterObject(Data_Line::staticMetaObject);
    session.RegisterObject(Data_Point::staticMetaObject);
    session.RegisterObject(Data_Sample::staticMetaObject);
    session.RegisterObject(Data_WorkSet::staticMetaObject);
    // All rows are written in one transaction, so a second connection sees none of them until the
    // commit below.
    session.transaction();
    {
        KIVO_Collection<Data_Project> projects(&session);
        if (plan.withProject) {
            Data_Project *project = projects.append();
            project->setCalibrateNo(plan.calibrateNo);
            project->commit();
        }
        KIVO_Collection<Data_WorkSet> workSets(&session);
        if (plan.withWorkSet)
            workSets.append();

        KIVO_Collection<Data_Line> lines(&session);
        for (const LinePlan &linePlan : plan.lines) {
            Data_Line *line = lines.append();
            line->setName(linePlan.name);
            line->setType(linePlan.type);
            line->setSampleMode(linePlan.sampleMode);
            // The line is committed before any point is appended under it, and each point before
            // its samples.
            line->commit();
            for (const StationPlan &stationPlan : linePlan.stations) {
                Data_Point *point = line->refDataPoint()->append();
                point->setName(stationPlan.name);
                point->setUse(stationPlan.use);
                point->setType(stationPlan.type);
                point->setIsSampled(stationPlan.isSampled);
                point->setIsCalibrated(stationPlan.isCalibrated);
                point->commit();
                // A samples count of zero or less leaves the station with no samples.
                for (int s = 0; s < stationPlan.samples; ++s)
                    addSample(point->refDataSample(), stationPlan, s);
            }
        }
    }
    session.commit();
    return true;
}

// Writes the file in the current working directory under the name "calibrate-" followed by the
// number; a failed open records the failure and returns without writing.
inline void writeCalibration(const QString &calibrateNo)
{
    QFile file(QStringLiteral("calibrate-") + calibrateNo);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("1.6, 1.0\n5000, 1.0\n");
}

// ---------------------------------------------------------------------------
// Reading the file back through a connection of its own, so only what was
// committed is seen.

struct StoredPoint
{
    int isSampled = 0;
    int isCalibrated = 0;
    // Each blob is read as bytes; a NULL column gives an empty array.
    QVector<QByteArray> blobs; // nine, in the order of kBlobColumns
};

// The order is load-bearing: readPoints reads column 3 + c into blobs[c].
inline const QStringList kBlobColumns{
    "DATA_RECV_OV18",  "DATA_RECV_OV18RAW",  "DATA_TIMERECV_OV18",
    "DATA_RECV_LOG10", "DATA_RECV_LOG10RAW", "DATA_TIMERECV_LOG10",
    "DATA_RECV_LOG20", "DATA_RECV_LOG20RAW", "DATA_TIMERECV_LOG20"};

// Maps each Data_Point row by NAME to its flags and blobs. Rows with the same name keep only the
// last one read, and a file that cannot be opened gives an empty map.
inline QMap<double, StoredPoint> readPoints(const QString &fileName)
{
    QMap<double, StoredPoint> points;
    {
        // The connection lives only inside this block, so the database and query are gone before
        // removeDatabase; the name "probe" is shared with countRows and execOnFile, so these
        // helpers must not run nested.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT NAME, IsSampled, IsCalibrated, %1 FROM Data_Point")
                           .arg(kBlobColumns.join(QStringLiteral(", "))));
            while (query.next()) {
                StoredPoint p;
                p.isSampled = query.value(1).toInt();
                p.isCalibrated = query.value(2).toInt();
                for (int c = 0; c < kBlobColumns.size(); ++c)
                    p.blobs.append(query.value(3 + c).toByteArray());
                points.insert(query.value(0).toDouble(), p);
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return points;
}

// Gives -1 when the file cannot be opened or the query fails; the table name is pasted into the
// SQL as it stands.
inline int countRows(const QString &fileName, const QString &table)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return rows;
}

// Values are bound by position in list order; a failing QVERIFY returns from this helper only,
// marking the running test failed.
inline void execOnFile(const QString &fileName, const QString &sql, const QVariantList &values)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(fileName);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(sql));
        for (const QVariant &v : values)
            query.addBindValue(v);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
}

inline InvParam workingParam()
{
    InvParam p;
    p.ConstraintParam = 1.0;
    p.SmoothParam = 1.0;
    p.MinTopo = 300.0;
    p.BaseResistivity = 100.0;
    p.startTime = 0.0;
    p.endTime = 10000.0;
    p.InvMethod = TransformMethod::TransientRelaxation;
    p.CurOffTime = -7.0;
    return p;
}

// Compares doubles exactly; an empty times vector is always a subset.
inline bool isSubsetOf(const QVector<double> &times, const QVector<double> &table)
{
    for (double t : times) {
        if (!table.contains(t))
            return false;
    }
    return true;
}

inline QVector<double> decode(const QByteArray &bytes)
{
    return ArrayCodec::decode(bytes);
}

// Names start + i * step for i from first to last inclusive, e.g. (2, 4, 100, 10) gives 120, 130,
// 140; first > last gives none.
inline QVector<double> rangeOfNames(int first, int last, double start, double step)
{
    QVector<double> names;
    for (int i = first; i <= last; ++i)
        names.append(start + i * step);
    return names;
}

} // namespace SurveyProjectPlan
