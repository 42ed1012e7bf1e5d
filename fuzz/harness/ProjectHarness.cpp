// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectHarness.h"

#include "ArrayCodec.h"
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "PointProcessor.h"
#include "SurveyWriter.h"
#include "WindowTable.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The name is relative, so it resolves inside the scratch directory that setUp makes current.
const char *const kWorkFile = "work.OROVA";
const char *const kCalibrateNo = "0001";
const char *const kMutateConnection = "fuzz-mutate";

// These hold the template project and calibration file bytes captured once by setUp. Each run
// rewrites the work files from them, so mutations never accumulate across inputs.
QByteArray g_project;
QByteArray g_calibration;

// These are the tables the mutator may delete from, duplicate rows of, or fill with text or NULL.
const char *const kTables[] = {"Data_Sample", "Data_Point", "Data_Line", "Data_Project", "Data_WorkSet"};
const char *const kSampleBlobs[] = {"DATA_RECV", "DATA_RECV_POS", "DATA_SEND", "DATA_SOFF"};
// The numeric columns that case 1 of apply overwrites.
const char *const kSampleNumbers[] = {"DeviceType", "USE", "TYPE", "SendFs", "RecvFs", "SampleOffFs",
                                      "StartTime", "SampleSendFs", "Data_PointID"};
const char *const kPointNumbers[] = {"NAME", "USE", "TYPE", "IsSampled", "IsCalibrated", "Data_LineID"};
// Nine point blobs, three per channel family: values, raw values and times. checkStored relies on
// this order.
const char *const kPointBlobs[] = {"DATA_RECV_OV18", "DATA_RECV_OV18RAW", "DATA_TIMERECV_OV18",
                                   "DATA_RECV_LOG10", "DATA_RECV_LOG10RAW", "DATA_TIMERECV_LOG10",
                                   "DATA_RECV_LOG20", "DATA_RECV_LOG20RAW", "DATA_TIMERECV_LOG20"};
const char *const kLineNumbers[] = {"NAME", "SampleMode", "TYPE", "USE"};

// Returns names[byte % N], where N is deduced from the array, so any input byte selects a valid
// entry.
template <std::size_t N>
QString pick(FuzzInput &in, const char *const (&names)[N])
{
    return QString::fromLatin1(names[in.byte() % N]);
}

// Succeeds only if the file opened and the whole buffer was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Three kinds: a small signed integer from -128 to 127, one of 13 special values, or a raw double
// of any bit pattern.
QVariant number(FuzzInput &in)
{
    static const double specials[] = {0.0, -1.0, 1.0, 2.0, 1e308, -1e308, 5e-324, NAN, INFINITY,
                                      -INFINITY, 2147483648.0, -2147483649.0, 1e19};
    const uint8_t kind = in.byte() % 3;
    if (kind == 0)
        return QVariant(int(int8_t(in.byte())));
    if (kind == 1)
        return QVariant(specials[in.byte() % (sizeof specials / sizeof specials[0])]);
    return QVariant(in.rawDouble());
}

// Alters the work file through plain SQL on its own connection, outside the persistence layer the
// loading uses.
class Mutator
{
public:
    explicit Mutator(QSqlDatabase db) : m_db(db) {}

    // Returns IDs in ascending order, or an empty list when the query fails.
    QList<int> ids(const QString &table)
    {
        QList<int> out;
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(table))) {
            while (q.next())
                out.append(q.value(0).toInt());
        }
        return out;
    }

    // Returns -1 for an empty table. Example: with 3 rows, byte 7 picks index 7 % 3 = 1.
    int pickRow(FuzzInput &in, const QString &table)
    {
        const QList<int> rows = ids(table);
        return rows.isEmpty() ? -1 : rows.at(in.byte() % rows.size());
    }

    // Returns an empty array when the row or the query is missing.
    QByteArray blob(const QString &table, const QString &column, int id)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
    }

    void set(const QString &table, const QString &column, int id, const QVariant &value)
    {
        QSqlQuery q(m_db);
        // Table and column names come from the fixed lists or the schema; the value and ID are
        // bound. The exec result is ignored, so a refused update leaves the row as it was.
        q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column));
        q.addBindValue(value);
        q.addBindValue(id);
        q.exec();
    }

    // A blob edit: the kinds of damage a recording can carry.
    void editBlob(FuzzInput &in, const QString &table, const QString &column)
    {
        const int id = pickRow(in, table);
        if (id < 0)
            return;
        // The old blob is read first because cases 1, 3 and 4 derive the new value from it.
        const QByteArray old = blob(table, column, id);
        QByteArray value;
        switch (in.byte() % 6) {
        case 0: // fresh bytes, any length
            value = in.bytes(in.word() % 1024);
            break;
        case 1: // cut anywhere, also inside a value
            // The kept length runs from 0 to the full size, so the cut may split an 8-byte value.
            value = old.left(old.isEmpty() ? 0 : int(in.word() % (old.size() + 1)));
            break;
        case 2: // longer, possibly by a partial value
            value = old + in.bytes(in.byte() % 24);
            break;
        case 3: { // values in reverse order: times no longer ascend
            // Decoding drops any partial trailing bytes, so those are lost when the reversed
            // values are re-encoded.
            QVector<double> v = ArrayCodec::decode(old);
            std::reverse(v.begin(), v.end());
            value = ArrayCodec::encode(v);
            break;
        }
        case 4: { // a few values replaced by any bit pattern
            QVector<double> v = ArrayCodec::decode(old);
            for (int k = 1 + in.byte() % 4; k > 0 && !v.isEmpty(); --k)
                v[in.word() % v.size()] = in.rawDouble();
            value = ArrayCodec::encode(v);
            break;
        }
        default: // empty
            // An empty array; case 7 of apply is the one that writes NULL.
            value = QByteArray("");
            break;
        }
        set(table, column, id, value);
    }

    // Copies every column except ID, so the new row gets a fresh key. The column list appears
    // twice in the SQL, once for the insert and once for the select.
    void duplicateRow(const QString &table, int id)
    {
        QStringList columns;
        const QSqlRecord record = m_db.record(table);
        for (int i = 0; i < record.count(); ++i) {
            if (record.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                columns.append(record.fieldName(i));
        }
        if (columns.isEmpty())
            return;
        const QString list = columns.join(QStringLiteral(", "));
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 WHERE ID = ?").arg(table, list));
        q.addBindValue(id);
        q.exec();
    }

    void apply(FuzzInput &in)
    {
        // Runs up to 24 steps and stops early when the input is used up; the first byte of each
        // step chooses one of 11 kinds of damage.
        for (int step = 0; step < 24 && !in.atEnd(); ++step) {
            switch (in.byte() % 11) {
            case 0:
                editBlob(in, QStringLiteral("Data_Sample"), pick(in, kSampleBlobs));
                break;
            case 1: {
                const QString column = pick(in, kSampleNumbers);
                const int id = pickRow(in, QStringLiteral("Data_Sample"));
                if (id >= 0)
                    set(QStringLiteral("Data_Sample"), column, id, number(in));
                break;
            }
            case 2: {
                const QString column = pick(in, kPointNumbers);
                const int id = pickRow(in, QStringLiteral("Data_Point"));
                if (id >= 0)
                    set(QStringLiteral("Data_Point"), column, id, number(in));
                break;
            }
            case 3:
                editBlob(in, QStringLiteral("Data_Point"), pick(in, kPointBlobs));
                break;
            case 4: {
                const QString column = pick(in, kLineNumbers);
                const int id = pickRow(in, QStringLiteral("Data_Line"));
                if (id >= 0)
                    set(QStringLiteral("Data_Line"), column, id, number(in));
                break;
            }
            case 5: {
                const QString table = pick(in, kTables);
                // An empty table gives -1 here, and with no rows there is nothing to delete.
                const int id = pickRow(in, table);
                QSqlQuery q(m_db);
                q.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table));
                q.addBindValue(id);
                q.exec();
                break;
            }
            case 6: {
                const QString table = pick(in, kTables);
                const int id = pickRow(in, table);
                if (id >= 0)
                    duplicateRow(table, id);
                break;
            }
            case 7: { // text or NULL where a number or a blob belongs
                const QString table = pick(in, kTables);
                const QSqlRecord record = m_db.record(table);
                const int id = pickRow(in, table);
                if (id < 0 || record.isEmpty())
                    break;
                // The column is chosen from the whole schema; ID is skipped so rows keep their
                // keys. The low bit of a later byte chooses NULL or text.
                const QString column = record.fieldName(in.byte() % record.count());
                if (column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                    break;
                const QByteArray text = in.bytes(in.byte() % 32);
                set(table, column, id, (in.byte() & 1) ? QVariant() : QVariant(QString::fromUtf8(text)));
                break;
            }
            case 8: { // calibration number, plain or trying to leave the directory
                static const char *const names[] = {"../calibrate-0001", "/etc/hostname", "..", "a/b",
                                                    "a\\b", "", "0001", "0001\n", "./0001"};
                const int id = pickRow(in, QStringLiteral("Data_Project"));
                if (id < 0)
                    break;
                // Bytes below 128 pick a fixed name, 128 to 249 give up to 39 input bytes as
                // UTF-8, and 250 and above give 100000 nines.
                const uint8_t kind = in.byte();
                QString value;
                if (kind < 128)
                    value = QString::fromLatin1(names[kind % (sizeof names / sizeof names[0])]);
                else if (kind < 250)
                    value = QString::fromUtf8(in.bytes(kind % 40));
                else
                    value = QString(100000, QLatin1Char('9'));
                set(QStringLiteral("Data_Project"), QStringLiteral("CalibrateNo"), id, value);
                break;
            }
            case 9: // calibration file contents
                // Replaces the calibration file that the template's calibration number points to.
                writeFile(Data_Calc::calibrationFileName(QLatin1String(kCalibrateNo)),
                          in.bytes(in.word() % 1024));
                break;
            default: { // many stations of one name on one line
                // Duplicates one station 0 to 7 times.
                const int id = pickRow(in, QStringLiteral("Data_Point"));
                if (id >= 0) {
                    for (int k = in.byte() % 8; k > 0; --k)
                        duplicateRow(QStringLiteral("Data_Point"), id);
                }
                break;
            }
            }
        }
    }

private:
    QSqlDatabase m_db;
};

void mutate(FuzzInput &in)
{
    {
        // The database and the mutator live in this scope, so no QSqlDatabase copy is alive when
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kMutateConnection));
        db.setDatabaseName(QLatin1String(kWorkFile));
        FUZZ_CHECK(db.open());
        Mutator(db).apply(in);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kMutateConnection));
}

// The loading and first-time processing of an opening, then the section of
// every line. Returns the keys of the stations processed.
QSet<int> load()
{
    static Data_Calc calc;
    static Data_CalcTimeWindow timeWindow;
    QSet<int> processed;

    // The session opens the mutated work file. The five classes are registered before any
    // collection is built.
    LibKIVO session;
    FUZZ_CHECK(session.SetSQLiteName(QLatin1String(kWorkFile)));
    session.RegisterObject(Data_Project::staticMetaObject);
    session.RegisterObject(Data_Line::staticMetaObject);
    session.RegisterObject(Data_Point::staticMetaObject);
    session.RegisterObject(Data_Sample::staticMetaObject);
    session.RegisterObject(Data_WorkSet::staticMetaObject);

    KIVO_Collection<Data_Project> projects(&session);
    // Without a project or a work set nothing is processed; the empty set makes checkStored return
    // at once.
    if (projects.count() == 0)
        return processed;
    // The calibration number comes from the first project.
    const QString calibrateNo = projects.isEmpty() ? QString() : (*projects.begin())->calibrateNo();
    KIVO_Collection<Data_WorkSet> workSets(&session);
    if (workSets.count() == 0)
        return processed;
    KIVO_Collection<Data_Line> lines(&session);

    // The first transaction references every line and its stations, orders stations by NAME and
    // attaches the calculator, all before the calibration is loaded.
    session.transaction();
    for (Data_Line *line : lines) {
        line->db_ref();
        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        if (!points)
            continue;
        points->setOrderBy(QStringLiteral("NAME"));
        line->setCalc(&calc);
        for (Data_Point *point : *points)
            point->db_ref();
    }
    session.commit();

    session.transaction();
    QVector<double> calTimes;
    QVector<double> calValues;
    const Data_Calc::CalibrationStatus status = calc.loadCalibration(calTimes, calValues, calibrateNo);
    // A refused calibration must leave both arrays empty.
    if (status == Data_Calc::CalibrationRefused)
        FUZZ_CHECK(calTimes.isEmpty() && calValues.isEmpty());
    PointProcessor processor(&calc, &timeWindow);
    processor.setCalibration(calTimes, calValues);
    for (Data_Line *line : lines) {
        line->db_ref();
        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        if (points) {
            for (Data_Point *point : *points) {
                // isDue and the ID are read before processing, so a station that was not due as
                // loaded must come back NotDue.
                const bool due = PointProcessor::isDue(*point);
                const int id = point->id();
                const PointProcessor::Outcome outcome = processor.process(point, line->name());
                FUZZ_CHECK(due || outcome == PointProcessor::NotDue);
                if (outcome == PointProcessor::Processed)
                    processed.insert(id);
            }
        }
        // Each line is committed inside the second transaction.
        line->commit();
    }
    session.commit();

    // What a double click on each line computes from the stored channels.
    for (Data_Line *line : lines) {
        // For each channel family, the section is built with fixed inversion parameters. There
        // must be one row per time, one entry per station name in each row, and one off time per
        // name.
        for (const WindowTable table : kWindowTables) {
            const int mode = storedValue(table);
            InvParam param;
            param.ConstraintParam = 1.0;
            param.SmoothParam = 0.5;
            param.BaseResistivity = 100.0;
            param.MinTopo = 200.0;
            param.startTime = 80.0;
            QVector<QVector<double>> matrix;
            QVector<double> times;
            QVector<double> names;
            QVector<double> offTimes;
            line->GetSectionData(param, &matrix, &times, &names, &offTimes, mode, 0, 1 << 20);
            FUZZ_CHECK(matrix.size() == times.size());
            for (const QVector<double> &row : matrix)
                FUZZ_CHECK(row.size() == names.size());
            FUZZ_CHECK(offTimes.size() == names.size());
            // The inversion runs only with at least two stations and at least one time.
            if (names.size() > 1 && !times.isEmpty()) {
                QList<DataType_ResultData> results;
                calc.invertLine(matrix, times, names, 10.0, results, param, offTimes);
            }
        }
    }
    return processed;
}

// Every station processed in this opening holds three parallel, well-formed
// channel families in the file and is marked as processed.
void checkStored(const QSet<int> &processed)
{
    // Nothing was processed, so there is nothing to check.
    if (processed.isEmpty())
        return;
    static Data_CalcTimeWindow timeWindow;
    // The reference tables are indexed by mode, matching storedValue.
    const QVector<double> *tables[] = {&timeWindow.windowsOV18(), &timeWindow.windowsLog10(),
                                       &timeWindow.windowsLog20()};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kMutateConnection));
        db.setDatabaseName(QLatin1String(kWorkFile));
        FUZZ_CHECK(db.open());
        QSqlQuery q(db);
        // The columns are ID, IsSampled, then the nine blobs in kPointBlobs order. Mode m
        // therefore has its values at 2 + 3m, raw at 3 + 3m and times at 4 + 3m; for example, mode
        // 1 uses columns 5, 6 and 7.
        FUZZ_CHECK(q.exec(QStringLiteral("SELECT ID, IsSampled, %1 FROM Data_Point")
                              .arg(QStringList({kPointBlobs[0], kPointBlobs[1], kPointBlobs[2], kPointBlobs[3],
                                                kPointBlobs[4], kPointBlobs[5], kPointBlobs[6], kPointBlobs[7],
                                                kPointBlobs[8]})
                                       .join(QStringLiteral(", ")))));
        int seen = 0;
        while (q.next()) {
            if (!processed.contains(q.value(0).toInt()))
                continue;
            ++seen;
            FUZZ_CHECK(q.value(1).toInt() == 1);
            for (const WindowTable table : kWindowTables) {
                const int mode = storedValue(table);
                const QByteArray values = q.value(2 + 3 * mode).toByteArray();
                const QByteArray raw = q.value(3 + 3 * mode).toByteArray();
                const QByteArray times = q.value(4 + 3 * mode).toByteArray();
                // The values must be whole 8-byte doubles, the times must have the same length,
                // and the raw blob must equal the values.
                FUZZ_CHECK(values.size() % 8 == 0 && times.size() == values.size() && raw == values);
                const QVector<double> t = ArrayCodec::decode(times);
                // Times must rise strictly, and every time must be an entry of its family's table.
                for (int k = 1; k < t.size(); ++k)
                    FUZZ_CHECK(t.at(k - 1) < t.at(k));
                for (double x : t)
                    FUZZ_CHECK(tables[mode]->contains(x));
            }
        }
        // IDs are unique in the table, so this requires every processed station to still be in the
        // file.
        FUZZ_CHECK(seen == processed.size());
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kMutateConnection));
}

} // namespace

bool ProjectHarness::setUp(const QString &dir)
{
    if (!QDir::setCurrent(dir))
        return false;
    // The template has 2 lines of 3 stations, each with 2 recordings of 48 values and 16 send
    // samples. It is written with its calibration file and read back into the globals. Any failure
    // returns false, and the fuzzer's initialisation then aborts.
    SurveyPlan plan;
    plan.lines = 2;
    plan.stations = 3;
    plan.recordings = 2;
    plan.values = 48;
    plan.sendSamples = 16;
    plan.rampUs = 8.0;
    plan.selfTransient = true;
    plan.calibrateNo = QLatin1String(kCalibrateNo);
    SurveyWriter writer(plan);
    const QString templatePath = QDir(dir).filePath(QStringLiteral("template.OROVA"));
    const QString calibrationPath = QDir(dir).filePath(SurveyWriter::calibrationFileName(plan));
    if (!writer.write(templatePath) || !writer.writeCalibration(calibrationPath))
        return false;
    QFile project(templatePath);
    QFile calibration(calibrationPath);
    if (!project.open(QIODevice::ReadOnly) || !calibration.open(QIODevice::ReadOnly))
        return false;
    g_project = project.readAll();
    g_calibration = calibration.readAll();
    return !g_project.isEmpty() && !g_calibration.isEmpty();
}

void ProjectHarness::run(const uint8_t *data, size_t size)
{
    FUZZ_CHECK(!g_project.isEmpty());
    // Each run restores both files from the template before mutating, so runs do not depend on one
    // another.
    FUZZ_CHECK(writeFile(QLatin1String(kWorkFile), g_project));
    FUZZ_CHECK(writeFile(Data_Calc::calibrationFileName(QLatin1String(kCalibrateNo)), g_calibration));
    FuzzInput in(data, size);
    mutate(in);
    checkStored(load());
}
