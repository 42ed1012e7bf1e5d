// SPDX-License-Identifier: GPL-3.0-or-later
// The generated project file: schema, rows, shuffled insertion, recorded
// waveforms, determinism, failures, and the calibration and topography files.
#include "RecordingGain.h"
#include "SurveyPlan.h"
#include "SurveyWaveforms.h"
#include "SurveyWriter.h"

#ifdef OROVA_HAVE_PROCESSING
#include "Data_Calc.h"
#endif

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cmath>

// Registers SurveyPlan with Qt's meta-type system, which QTest::addColumn<SurveyPlan> in
// invalidPlansAreRejected_data needs before a plan can be a data column.
Q_DECLARE_METATYPE(SurveyPlan)

namespace {

// Reads a project file through its own connection, closed on destruction.
class Project
{
public:
    // Each instance gets its own connection name from the shared counter, so several Projects can
    // be open at once, as deterministicForSeed does with three files, without replacing one
    // another's connection.
    explicit Project(const QString &path)
        : m_name(QStringLiteral("tst_surveywriter-%1").arg(++s_counter))
    {
        // The local handle is dropped when the constructor ends; the connection stays registered
        // under m_name, and rows() fetches it again by that name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Read-only, so inspecting a file can never alter what the writer or RecordingGain
        // produced.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // Only recorded for isOpen(); rows() does not check it, so on a failed open every query
        // fails and comes back empty.
        m_open = db.open();
    }
    // database(m_name, false) fetches the handle without reopening it; it is a temporary that is
    // gone before removeDatabase runs, so no live handle remains on the connection being removed.
    ~Project()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    // Runs any statement and returns each result row as a list of its column values; a statement
    // that fails gives the same empty list as one with no rows.
    QList<QVariantList> rows(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        QList<QVariantList> result;
        if (!q.exec(sql))
            return result;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            result << row;
        }
        return result;
    }
    // First column of the first row, or an invalid QVariant when there are no rows, so toInt()
    // then reads 0 and toString() reads empty.
    QVariant value(const QString &sql) const
    {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

private:
    // Shared by all instances and never reset, so connection names stay unique for the whole run.
    static int s_counter;
    QString m_name;
    bool m_open = false;
};
int Project::s_counter = 0;

// 3 lines by 5 stations by 2 recordings: the 15 points and 30 samples that rowsAndRelations,
// recordingArrays and deterministicForSeed count on; all other fields keep SurveyPlan's defaults.
SurveyPlan smallPlan()
{
    SurveyPlan plan;
    plan.lines = 3;
    plan.stations = 5;
    plan.recordings = 2;
    plan.values = 120;
    return plan;
}

} // namespace

class tst_SurveyWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void schemaMatchesEntityTables();
    void rowsAndRelations();
    void insertionOrderIsShuffled();
    void recordingArrays();
    void sendWaveGivesStatedCurrent();
    void offWaveSettlesAtKnownSample();
    void deterministicForSeed();
    void invalidPlansAreRejected_data();
    void invalidPlansAreRejected();
    void unwritablePathFails();
    void replacesExistingFile();
    void encodingIsBigEndianDouble();
    void calibrationFile();
    void topographyFile();
    void gainFaultScalesOneRecording();
    void gainFaultOnMissingStationFails();

private:
    // Every file a test writes or reads lives in the current temporary directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_SurveyWriter::init()
{
    // Runs before every test function and every data row; resetting deletes the previous
    // directory, so reused names such as s.OROVA always start absent.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_SurveyWriter::schemaMatchesEntityTables()
{
    QVERIFY(SurveyWriter::write(smallPlan(), path("s.OROVA")));
    Project p(path("s.OROVA"));
    QVERIFY(p.isOpen());
    // Column order and types as the entity registration declares them; the
    // point's line reference is its last column.
    const QList<QVariantList> point = p.rows(QStringLiteral("PRAGMA table_info(Data_Point)"));
    // 17 columns in all; index 7 is the eighth column, checked by name and declared type.
    QCOMPARE(point.size(), 17);
    QCOMPARE(point.first().value(1).toString(), QStringLiteral("ID"));
    QCOMPARE(point.last().value(1).toString(), QStringLiteral("Data_LineID"));
    QCOMPARE(point.at(7).value(1).toString(), QStringLiteral("DATA_RECV_OV18"));
    QCOMPARE(point.at(7).value(2).toString(), QStringLiteral("BLOB"));
    const QList<QVariantList> sample = p.rows(QStringLiteral("PRAGMA table_info(Data_Sample)"));
    QStringList names;
    for (const QVariantList &c : sample)
        names << c.value(1).toString() + QLatin1Char(' ') + c.value(2).toString();
    // Name and declared type of every column joined in table order, so any added, dropped,
    // renamed, retyped or reordered column fails the comparison.
    QCOMPARE(names.join(QLatin1Char(',')),
             QStringLiteral("ID INTEGER,StartTime INTEGER,DeviceType INTEGER,TYPE INTEGER,PERIOD INTEGER,"
                            "DATA_RECV BLOB,DATA_RECV_POS BLOB,DATA_RECV_LEN BLOB,DATA_SEND BLOB,"
                            "DATA_SOFF BLOB,SendFs REAL,SampleSendFs REAL,SampleOffFs REAL,RecvFs REAL,"
                            "USE INTEGER,NOTE TEXT,Data_PointID INTEGER,Data_WorkSetID INTEGER"));
    QCOMPARE(p.rows(QStringLiteral("PRAGMA table_info(Data_Project)")).size(), 16);
    QCOMPARE(p.rows(QStringLiteral("PRAGMA table_info(Data_WorkSet)")).size(), 8);
    QCOMPARE(p.rows(QStringLiteral("PRAGMA table_info(Data_Line)")).size(), 6);

    // Sorted by name so the comparison below does not depend on the order the indexes were
    // created.
    const QList<QVariantList> indexes = p.rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'IDX_%' ORDER BY name"));
    QStringList indexNames;
    for (const QVariantList &r : indexes)
        indexNames << r.value(0).toString();
    QCOMPARE(indexNames, QStringList({"IDX_Data_Line_ID_", "IDX_Data_Point_Data_LineID_",
                                      "IDX_Data_Point_ID_", "IDX_Data_Project_ID_",
                                      "IDX_Data_Sample_Data_PointID_", "IDX_Data_Sample_ID_",
                                      "IDX_Data_WorkSet_ID_"}));
    // The statement text is matched exactly, spacing included, so the generated SQL must keep this
    // formatting.
    QVERIFY(SurveyWriter::createStatements().contains(QStringLiteral(
        "CREATE TABLE Data_Line (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT , NAME REAL , "
        "TYPE INTEGER , USE INTEGER , NOTE TEXT , SampleMode INTEGER );")));
}

void tst_SurveyWriter::rowsAndRelations()
{
    const SurveyPlan plan = smallPlan();
    QVERIFY(SurveyWriter::write(plan, path("s.OROVA")));
    Project p(path("s.OROVA"));
    QCOMPARE(p.value("SELECT count(*) FROM Data_Project").toInt(), 1);
    QCOMPARE(p.value("SELECT count(*) FROM Data_WorkSet").toInt(), 1);
    QCOMPARE(p.value("SELECT CalibrateNo FROM Data_Project").toString(), plan.calibrateNo);
    QCOMPARE(p.value("SELECT count(*) FROM Data_Line").toInt(), 3);
    QCOMPARE(p.value("SELECT count(*) FROM Data_Point").toInt(), 15);
    QCOMPARE(p.value("SELECT count(*) FROM Data_Sample").toInt(), 30);
    // Every line holds every station number once; every point has its recordings.
    const QList<QVariantList> perLine = p.rows(
        "SELECT l.NAME, count(*), min(p.NAME), max(p.NAME), count(DISTINCT p.NAME) FROM Data_Point p "
        "JOIN Data_Line l ON p.Data_LineID = l.ID GROUP BY l.ID ORDER BY l.NAME");
    // Rows are ordered by line name, so matching row i to lineName(i) assumes line names rise with
    // the index.
    QCOMPARE(perLine.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(perLine[i].value(0).toDouble(), plan.lineName(i));
        QCOMPARE(perLine[i].value(1).toInt(), 5);
        QCOMPARE(perLine[i].value(2).toDouble(), plan.stationName(0));
        QCOMPARE(perLine[i].value(3).toDouble(), plan.stationName(4));
        QCOMPARE(perLine[i].value(4).toInt(), 5);
    }
    // Counts points whose own sample count is not 2, the plan's recordings; zero means every point
    // has exactly that many.
    QCOMPARE(p.value("SELECT count(*) FROM Data_Point p WHERE (SELECT count(*) FROM Data_Sample s "
                     "WHERE s.Data_PointID = p.ID) != 2").toInt(), 0);
    // Every sample must belong to the project's single work set.
    QCOMPARE(p.value("SELECT count(*) FROM Data_Sample WHERE Data_WorkSetID != "
                     "(SELECT ID FROM Data_WorkSet)").toInt(), 0);
    // Unprocessed stations as the instrument leaves them.
    QCOMPARE(p.value("SELECT count(*) FROM Data_Point WHERE IsSampled = -1 AND IsCalibrated = -1 "
                     "AND USE = 1 AND TYPE = 0 AND DATA_RECV_LOG10 IS NULL").toInt(), 15);
    QCOMPARE(p.value("SELECT count(*) FROM Data_Sample WHERE USE = 1 AND DeviceType = 1").toInt(), 30);
}

void tst_SurveyWriter::insertionOrderIsShuffled()
{
    SurveyPlan plan = smallPlan();
    plan.lines = 4;
    plan.stations = 8;
    plan.recordings = 1;
    plan.values = 40;
    QVERIFY(SurveyWriter::write(plan, path("s.OROVA")));
    Project p(path("s.OROVA"));
    // True while the first column never decreases down the rows; a single descent makes it false.
    auto sortedBy = [&](const QString &sql) {
        const QList<QVariantList> r = p.rows(sql);
        for (int i = 1; i < r.size(); ++i) {
            if (r[i].value(0).toDouble() < r[i - 1].value(0).toDouble())
                return false;
        }
        return true;
    };
    QVERIFY(!sortedBy("SELECT NAME FROM Data_Line ORDER BY ID"));
    // With station names below 100000, the key rises through all rows only if points were written
    // line by line with rising stations, so a descent shows either order was broken.
    QVERIFY(!sortedBy("SELECT Data_LineID * 100000 + NAME FROM Data_Point ORDER BY ID"));
    // Stations of different lines are interleaved rather than written line by line.
    QVERIFY(!sortedBy("SELECT Data_LineID FROM Data_Point ORDER BY ID"));
}

void tst_SurveyWriter::recordingArrays()
{
    SurveyPlan plan = smallPlan();
    // Noise is off so the decay after turn-off can be checked for strict monotonic fall below.
    plan.noise = 0.0;
    SurveyWriter writer(plan);
    QVERIFY(writer.write(path("s.OROVA")));
    Project p(path("s.OROVA"));
    const QList<QVariantList> samples =
        p.rows("SELECT DATA_RECV, DATA_RECV_POS, DATA_RECV_LEN, RecvFs, SampleOffFs FROM Data_Sample");
    QCOMPARE(samples.size(), 30);
    for (const QVariantList &s : samples) {
        const QVector<double> values = SurveyWriter::decode(s.value(0).toByteArray());
        const QVector<double> times = SurveyWriter::decode(s.value(1).toByteArray());
        QCOMPARE(values.size(), plan.values);
        QCOMPARE(times.size(), plan.values);
        // DATA_RECV_LEN holds a single value, the number of samples in the record.
        QCOMPARE(SurveyWriter::decode(s.value(2).toByteArray()), QVector<double>{double(plan.values)});
        QCOMPARE(s.value(4).toDouble(), plan.offFs);
        for (int i = 1; i < times.size(); ++i)
            QVERIFY(times[i] - times[i - 1] >= 1.6 - 1e-9);
        // The record straddles the turn-off and ends at the record length after it.
        QVERIFY(times.first() >= 0.0 && times.first() < writer.offTime());
        // The last time lies within 2 of offTime plus recordEnd.
        QVERIFY(std::fabs(times.last() - writer.offTime() - plan.recordEnd) < 2.0);
        for (double v : values)
            QVERIFY(std::isfinite(v) && std::fabs(v) <= plan.fullScale);
        // After turn-off the noise-free decay falls monotonically.
        int first = 0;
        // Finds the first sample after turn-off; the loop relies on some time exceeding offTime,
        // which the checks above establish for a valid record.
        while (times[first] <= writer.offTime())
            ++first;
        for (int i = first + 1; i < values.size(); ++i)
            QVERIFY(values[i] <= values[i - 1]);
        QVERIFY(values.last() > 0.0);
    }
}

void tst_SurveyWriter::sendWaveGivesStatedCurrent()
{
    SurveyPlan plan = smallPlan();
    plan.current = 7.5;
    QVERIFY(SurveyWriter::write(plan, path("s.OROVA")));
    Project p(path("s.OROVA"));
    const QVector<double> v =
        SurveyWriter::decode(p.value("SELECT DATA_SEND FROM Data_Sample LIMIT 1").toByteArray());
    // The send wave has exactly sendSamples values.
    QCOMPARE(v.size(), plan.sendSamples);
    // The workstation's estimate: half the difference between the two plateaus,
    // averaged over the second eighth of the period.
    const int n = v.size(), q = n / 4, e = n / 8, h = n / 2;
    double sum = 0.0;
    for (int i = e; i < q; ++i)
        sum += 0.5 * std::fabs(v[i] - v[i + h]);
    // QCOMPARE on doubles allows fuzzy equality, so rounding in the sum does not fail the check.
    QCOMPARE(sum / e, 7.5);
    // Bipolar: the two on-times have opposite signs and the off-times carry no current.
    QVERIFY(v[q - 1] > 0.0 && v[h + q - 1] < 0.0);
    QCOMPARE(v[q + 1], 0.0);
    QCOMPARE(v[n - 1], 0.0);
}

void tst_SurveyWriter::offWaveSettlesAtKnownSample()
{
    const SurveyPlan plan = smallPlan();
    const QVector<double> wave = SurveyWaveforms::offWave(plan);
    const int settled = SurveyWaveforms::settledSample(wave);
    // Settling is found after the falling ramp, never during the on-time.
    QVERIFY(settled >= plan.offFallSample + plan.offRampSamples());
    // offTime is two samples past the settled one, in microseconds: e.g. settled 98 at offFs
    // 500000 gives 100 * 1e6 / 500000 = 200.
    QCOMPARE(SurveyWaveforms::offTime(plan), (settled + 2) * 1e6 / plan.offFs);
    // Edge cases: five zeros give -1, ten zeros settle at sample 0, and a constant 1.0 never
    // settles.
    QCOMPARE(SurveyWaveforms::settledSample(QVector<double>(5, 0.0)), -1);
    QCOMPARE(SurveyWaveforms::settledSample(QVector<double>(10, 0.0)), 0);
    QCOMPARE(SurveyWaveforms::settledSample(QVector<double>(50, 1.0)), -1);
#ifdef OROVA_HAVE_PROCESSING
    QVERIFY(SurveyWriter::write(plan, path("s.OROVA")));
    Project p(path("s.OROVA"));
    const QList<QVariantList> rows = p.rows("SELECT SampleOffFs, DATA_SOFF FROM Data_Sample");
    Data_Calc calc;
    // Each recording's stored off-wave must yield, through the workstation's own detection, the
    // same turn-off the generator used.
    for (const QVariantList &r : rows)
        QCOMPARE(calc.detectOffTime(r.value(0).toDouble(), r.value(1).toByteArray()),
                 SurveyWaveforms::offTime(plan));
#endif
}

void tst_SurveyWriter::deterministicForSeed()
{
    SurveyPlan plan = smallPlan();
    // Same plan and seed written twice must give identical rows; the third file differs only in
    // seed.
    QVERIFY(SurveyWriter::write(plan, path("a.OROVA")));
    QVERIFY(SurveyWriter::write(plan, path("b.OROVA")));
    plan.seed = 2;
    QVERIFY(SurveyWriter::write(plan, path("c.OROVA")));
    const QString all = QStringLiteral(
        "SELECT s.ID, s.StartTime, s.DATA_RECV, p.NAME, l.NAME FROM Data_Sample s "
        "JOIN Data_Point p ON s.Data_PointID = p.ID JOIN Data_Line l ON p.Data_LineID = l.ID ORDER BY s.ID");
    Project a(path("a.OROVA")), b(path("b.OROVA")), c(path("c.OROVA"));
    const QList<QVariantList> ra = a.rows(all);
    QCOMPARE(ra.size(), 30);
    QCOMPARE(b.rows(all), ra);
    const QList<QVariantList> rc = c.rows(all);
    QCOMPARE(rc.size(), ra.size());
    // A different seed must change at least some of the stored data.
    QVERIFY(rc != ra);
    // Another seed changes the noise, not the survey: station 2 of line 1 has
    // the same mean decay under both seeds.
    const QString station = QStringLiteral(
        "SELECT s.DATA_RECV FROM Data_Sample s JOIN Data_Point p ON s.Data_PointID = p.ID "
        "JOIN Data_Line l ON p.Data_LineID = l.ID WHERE l.NAME = 1 AND p.NAME = 140 ORDER BY s.ID");
    const QVector<double> va = SurveyWriter::decode(a.value(station).toByteArray());
    const QVector<double> vc = SurveyWriter::decode(c.value(station).toByteArray());
    QCOMPARE(va.size(), vc.size());
    QVERIFY(va != vc);
    const int last = va.size() - 1;
    // The last values of the two seeds may differ relatively by at most ten times the plan's noise
    // level.
    QVERIFY(std::fabs(va[last] / vc[last] - 1.0) < 10.0 * plan.noise);
}

void tst_SurveyWriter::invalidPlansAreRejected_data()
{
    QTest::addColumn<SurveyPlan>("plan");
    // Each row starts again from smallPlan and changes one field, so each plan fails for a single
    // reason.
    SurveyPlan s = smallPlan();
    s.lines = 0;
    QTest::newRow("no lines") << s;
    s = smallPlan();
    s.values = 5;
    QTest::newRow("too few values") << s;
    s = smallPlan();
    s.host = EarthModel::halfSpace(0.0);
    QTest::newRow("zero resistivity") << s;
    s = smallPlan();
    s.sendSamples = 100;
    QTest::newRow("current wave not a multiple of 8") << s;
    s = smallPlan();
    s.recordEnd = 50000.0;
    QTest::newRow("record longer than the off-time") << s;
    s = smallPlan();
    s.current = 0.1;
    QTest::newRow("monitor never leaves the settled band") << s;
    s = smallPlan();
    s.selfTransient = true;
    s.calibrateNo = QStringLiteral("../x");
    QTest::newRow("calibration number with a path") << s;
}

void tst_SurveyWriter::invalidPlansAreRejected()
{
    QFETCH(SurveyPlan, plan);
    QString error;
    // isValid must reject the plan and say why.
    QVERIFY(!plan.isValid(&error));
    QVERIFY(!error.isEmpty());
    QString writeError;
    QVERIFY(!SurveyWriter::write(plan, path("bad.OROVA"), &writeError));
    // write() reports exactly the validation message and must not create the file.
    QCOMPARE(writeError, error);
    QVERIFY(!QFile::exists(path("bad.OROVA")));
}

void tst_SurveyWriter::unwritablePathFails()
{
    QString error;
    // Missing parent directories are not created, so writing fails with a message.
    QVERIFY(!SurveyWriter::write(smallPlan(), path("missing/dir/s.OROVA"), &error));
    QVERIFY(!error.isEmpty());
    SurveyWriter writer(smallPlan());
    // writeTopography reports failure through errorString().
    QVERIFY(!writer.writeTopography(path("missing/t.dat")));
    QVERIFY(!writer.errorString().isEmpty());
}

void tst_SurveyWriter::replacesExistingFile()
{
    // A non-database file already at the path must be replaced, not opened.
    QFile junk(path("s.OROVA"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    QVERIFY(SurveyWriter::write(smallPlan(), path("s.OROVA")));
    Project p(path("s.OROVA"));
    QCOMPARE(p.value("SELECT count(*) FROM Data_Point").toInt(), 15);
}

void tst_SurveyWriter::encodingIsBigEndianDouble()
{
    const QByteArray blob = SurveyWriter::encode({1.0, -2.5});
    // Each value is 8 bytes of big-endian IEEE double, with the most significant byte first.
    QCOMPARE(blob.toHex(), QByteArray("3ff0000000000000c004000000000000"));
    QCOMPARE(SurveyWriter::decode(blob), QVector<double>({1.0, -2.5}));
    // Empty input decodes to an empty vector.
    QVERIFY(SurveyWriter::decode(QByteArray()).isEmpty());
    // A trailing partial value is dropped.
    QCOMPARE(SurveyWriter::decode(blob + QByteArray(3, '\0')).size(), 2);
}

// Fields split as the workstation splits calibration and topography lines.
static QList<QVector<double> > readFields(const QString &fileName)
{
    QList<QVector<double> > rows;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    // Any of the listed separator characters splits a field; SkipEmptyParts merges runs of them
    // into one split.
    const QRegularExpression separators(QStringLiteral("[,*;\\t|\\s+]"));
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(separators, Qt::SkipEmptyParts);
        QVector<double> row;
        for (const QString &part : parts) {
            bool ok = false;
            row << part.toDouble(&ok);
            // One unparsable field makes the whole file read as empty, which then fails the tests'
            // row-count checks.
            if (!ok)
                return {};
        }
        rows << row;
    }
    return rows;
}

void tst_SurveyWriter::calibrationFile()
{
    SurveyPlan plan = smallPlan();
    plan.selfTransient = true;
    plan.calibrateNo = QStringLiteral("A17");
    // The calibration file name is built from the plan's calibrateNo.
    QCOMPARE(SurveyWriter::calibrationFileName(plan), QStringLiteral("calibrate-A17"));
    SurveyWriter writer(plan);
    QVERIFY(writer.writeCalibration(path("calibrate-A17")));
    const QList<QVector<double> > rows = readFields(path("calibrate-A17"));
    // More than 50 rows, the first at 1.6 and the last beyond 3000, with times strictly rising.
    QVERIFY(rows.size() > 50);
    QCOMPARE(rows.first().value(0), 1.6);
    QVERIFY(rows.last().value(0) > 3000.0);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].size(), 2);
        if (i > 0)
            QVERIFY(rows[i][0] > rows[i - 1][0]);
        // Each value matches selfTransientAt for its time, within 1e-8 of the transient's
        // amplitude.
        QVERIFY(std::fabs(rows[i][1] - plan.selfTransientAt(rows[i][0]))
                <= 1e-8 * plan.selfTransientAmplitude);
    }
}

void tst_SurveyWriter::topographyFile()
{
    SurveyPlan plan = smallPlan();
    plan.stations = 7;
    SurveyWriter writer(plan);
    QVERIFY(writer.writeTopography(path("t.dat")));
    const QList<QVector<double> > rows = readFields(path("t.dat"));
    // One row per station: its station name as mileage, then elevation within 2 of
    // stationElevation.
    QCOMPARE(rows.size(), 7);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].size(), 2);
        QCOMPARE(rows[i][0], plan.stationName(i));
        QVERIFY(std::fabs(rows[i][1] - plan.stationElevation(i)) < 2.0);
    }
    // Negative station steps still give ascending mileages.
    plan.pointNoStep = -20.0;
    SurveyWriter reversed(plan);
    QVERIFY(reversed.writeTopography(path("r.dat")));
    const QList<QVector<double> > r = readFields(path("r.dat"));
    QCOMPARE(r.size(), 7);
    for (int i = 1; i < r.size(); ++i)
        QVERIFY(r[i][0] > r[i - 1][0]);
}


void tst_SurveyWriter::gainFaultScalesOneRecording()
{
    const SurveyPlan plan = smallPlan();
    QVERIFY(SurveyWriter::write(plan, path("s.OROVA")));
    const QString recordings = QStringLiteral(
        "SELECT s.ID, s.DATA_RECV FROM Data_Sample s JOIN Data_Point p ON p.ID = s.Data_PointID "
        "JOIN Data_Line l ON l.ID = p.Data_LineID ORDER BY s.ID");
    QList<QVariantList> before;
    {
        Project p(path("s.OROVA"));
        before = p.rows(recordings);
    }
    const double line = plan.lineName(1);
    const double station = plan.stationName(2);
    QString error;
    QVERIFY2(RecordingGain::scaleFirstRecording(path("s.OROVA"), line, station, 3.0, &error), qPrintable(error));

    Project p(path("s.OROVA"));
    // The station's first recording is the sample with the lowest ID; only that row may change.
    const int scaledId = p.value(QStringLiteral("SELECT min(s.ID) FROM Data_Sample s JOIN Data_Point p "
                                                "ON p.ID = s.Data_PointID JOIN Data_Line l ON l.ID = p.Data_LineID "
                                                "WHERE l.NAME = %1 AND p.NAME = %2").arg(line).arg(station)).toInt();
    const QList<QVariantList> after = p.rows(recordings);
    QCOMPARE(after.size(), before.size());
    int scaled = 0;
    for (int i = 0; i < after.size(); ++i) {
        const QByteArray old = before.at(i).value(1).toByteArray();
        const QByteArray now = after.at(i).value(1).toByteArray();
        if (after.at(i).value(0).toInt() != scaledId) {
            QCOMPARE(now, old);
            continue;
        }
        ++scaled;
        // Read back byte by byte as big-endian doubles, independent of the codec.
        QCOMPARE(now.size(), old.size());
        // QDataStream reads big-endian doubles by default, giving a check of the stored bytes that
        // does not go through SurveyWriter::decode.
        QDataStream a(old), b(now);
        while (!a.atEnd()) {
            double x = 0, y = 0;
            a >> x;
            b >> y;
            QCOMPARE(y, 3.0 * x);
        }
    }
    // Exactly one recording in the whole file was scaled.
    QCOMPARE(scaled, 1);
}

void tst_SurveyWriter::gainFaultOnMissingStationFails()
{
    const SurveyPlan plan = smallPlan();
    QVERIFY(SurveyWriter::write(plan, path("s.OROVA")));
    QFile file(path("s.OROVA"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QString error;
    // The station name matches no point, so scaling must fail with an error naming the missing
    // recording.
    QVERIFY(!RecordingGain::scaleFirstRecording(path("s.OROVA"), plan.lineName(0), -12345.0, 2.0, &error));
    QVERIFY(error.contains(QStringLiteral("no recording")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A failed scaling must leave the file byte for byte as it was.
    QCOMPARE(file.readAll(), bytes);
}

QTEST_GUILESS_MAIN(tst_SurveyWriter)
#include "tst_surveywriter.moc"
