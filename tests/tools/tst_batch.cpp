// SPDX-License-Identifier: GPL-3.0-or-later
// orova-batch against generated surveys: the summary of a first and a second
// processing run, refusal of files that are no project, and exports that are
// byte for byte what the workstation's line double-click and Export give.
#include "DataModel_Index.h"
#include "LoadedSurvey.h"
#include "SurveyBrowser.h"
#include "SurveyOpening.h"
#include "Data_Line.h"
#include "Dialog_InvParameters.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "ResultExporter.h"
#include "SurveyPlan.h"
#include "SurveyWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QtTest>

namespace {

// What one tool run left behind; exitCode stays -1 when the run timed out or did not end normally.
struct BatchRun
{
    int exitCode = -1;
    QString out;
    QString err;
    // Empty pieces are dropped, so a trailing newline does not count as a line; the tests expect
    // exactly one error line.
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, so it compares equal only to another
    // empty result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one SQL statement (or a scalar query) on a file outside any session.
QVariant sql(const QString &file, const QString &statement)
{
    // Gives the first column of the first row, or an invalid QVariant for statements that return
    // no rows and for any failure; UPDATE, DELETE and CREATE are run only for their effect.
    QVariant result;
    const QString name = QStringLiteral("tst_batch_sql");
    {
        // The connection lives in an inner scope so that db and q are destroyed before
        // removeDatabase; an open handle would keep the named connection in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(statement) && q.next())
                result = q.value(0);
            q.finish();
            db.close();
        }
    }
    // Frees the fixed connection name, so the next call can add it again.
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

// Each test writes a generated survey into a fresh temporary directory, runs the batch program
// there as a child process, and checks its exit code, output, error lines and the files it leaves.
class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void processSummaryThenNothingLeft();
    void processReportsStationsWithoutRecordings();
    void processContinuesAfterABadFile();

    void nonProjectIsLeftUntouched_data();
    void nonProjectIsLeftUntouched();

    void badSettingsRejectedBeforeOpening_data();
    void badSettingsRejectedBeforeOpening();

    void lineErrors_data();
    void lineErrors();

    void exportEqualsWorkstationExport_data();
    void exportEqualsWorkstationExport();

    void renderWritesBothPictures();

private:
    QString writeSurvey(const QString &name, int lines = 2, int stations = 6);
    BatchRun run(const QStringList &args) const;
    void writeParameters(double c, double smooth, double base, double depth, double start);

    // Replaced by init before each test function and each data row; resetting the pointer deletes
    // the previous directory.
    QScopedPointer<QTemporaryDir> m_dir;
    // The plan of the survey that writeSurvey wrote last.
    SurveyPlan m_plan;
};

void TestBatch::init()
{
    // Runs before every data row, so no row sees files, backups or parameters.ini left by another
    // row.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString TestBatch::writeSurvey(const QString &name, int lines, int stations)
{
    // Starts from a fresh plan, so settings from an earlier survey in the same test cannot carry
    // over.
    m_plan = SurveyPlan();
    m_plan.lines = lines;
    m_plan.stations = stations;
    m_plan.values = 200;
    m_plan.selfTransient = true;
    const QString path = m_dir->filePath(name);
    SurveyWriter writer(m_plan);
    // The calibration file, named from the plan, and survey-topo.dat are written next to the
    // project; a failure only warns, and the test then fails on its own checks.
    if (!writer.write(path) || !writer.writeCalibration(m_dir->filePath(SurveyWriter::calibrationFileName(m_plan)))
        || !writer.writeTopography(m_dir->filePath(QStringLiteral("survey-topo.dat"))))
        qWarning("survey fixture: %s", qPrintable(writer.errorString()));
    return path;
}

BatchRun TestBatch::run(const QStringList &args) const
{
    QProcess process;
    // Relative arguments such as line7.OROVA and survey-topo.dat, and the parameters.ini written
    // by writeParameters, resolve in the test directory.
    process.setWorkingDirectory(m_dir->path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool must pick a platform itself
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(OROVA_BATCH_PROGRAM), args);
    BatchRun result;
    // Waits up to 240000 ms, four minutes; on timeout the process is killed and the result keeps
    // exit code -1 with empty output.
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash maps to -1, so it can never match the expected 0, 1 or 2.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestBatch::writeParameters(double c, double smooth, double base, double depth, double start)
{
    // The file lands in the tool's working directory; endTime is always written as 0.
    QSettings ini(m_dir->filePath(QStringLiteral("parameters.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("ConstraintParam"), c);
    ini.setValue(QStringLiteral("SmoothParam"), smooth);
    ini.setValue(QStringLiteral("BaseResistivity"), base);
    ini.setValue(QStringLiteral("MinTopo"), depth);
    ini.setValue(QStringLiteral("startTime"), start);
    ini.setValue(QStringLiteral("endTime"), 0.0);
    // Flushed here so the file is complete before the tool starts.
    ini.sync();
}

void TestBatch::processSummaryThenNothingLeft()
{
    // 3 lines of 5 stations give the 15 stations in the summary.
    const QString project = writeSurvey(QStringLiteral("line7.OROVA"), 3, 5);
    // Kept to check that the backup holds the file as it was before the first run.
    const QByteArray original = fileBytes(project);

    const BatchRun first = run({QStringLiteral("process"), QStringLiteral("line7.OROVA")});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.err, QString());
    // All of stdout must be one summary line, ending with a duration that has two decimals.
    const QRegularExpression summary(
        QStringLiteral("^line7\\.OROVA: 3 lines, 15 stations, 15 processed, 0 skipped, \\d+\\.\\d\\d s\\n$"));
    QVERIFY2(summary.match(first.out).hasMatch(), qPrintable(first.out));

    // The backup is the file as it was before processing, next to it.
    const QString backup = m_dir->filePath(QStringLiteral("line7_raw.OROVA"));
    QCOMPARE(fileBytes(backup), original);
    // After one run every one of the 15 stations is marked sampled and calibrated, and
    // DATA_RECV_LOG20 holds data.
    QCOMPARE(sql(project, QStringLiteral("SELECT count(*) FROM Data_Point WHERE IsSampled = 1")).toInt(), 15);
    QCOMPARE(sql(project, QStringLiteral("SELECT count(*) FROM Data_Point WHERE IsCalibrated = 1")).toInt(), 15);
    QVERIFY(!sql(project, QStringLiteral("SELECT DATA_RECV_LOG20 FROM Data_Point LIMIT 1")).toByteArray().isEmpty());

    const QByteArray afterFirst = fileBytes(project);
    // The absolute path is passed this time, so the pattern below allows any text before the file
    // name.
    const BatchRun second = run({QStringLiteral("process"), project});
    QCOMPARE(second.exitCode, 0);
    const QRegularExpression again(QStringLiteral("^.*line7\\.OROVA: 3 lines, 15 stations, 0 processed, 0 skipped, "));
    QVERIFY2(again.match(second.out).hasMatch(), qPrintable(second.out));
    // One newline means one summary line, and nothing else is printed on a run with nothing to do.
    QCOMPARE(second.out.count(QLatin1Char('\n')), 1);
    // The second run must not replace the backup with the already processed file.
    QCOMPARE(fileBytes(backup), original);
    QCOMPARE(sql(project, QStringLiteral("SELECT count(*) FROM Data_Point WHERE IsCalibrated = 1")).toInt(), 15);
    Q_UNUSED(afterFirst)
}

// A station whose recordings are all switched off cannot be processed; it is
// counted as skipped and tried again by the next run.
void TestBatch::processReportsStationsWithoutRecordings()
{
    const QString project = writeSurvey(QStringLiteral("off.OROVA"), 2, 4);
    // In each of the 2 lines the station named 120 loses all its recordings, so 2 * 4 = 8 stations
    // give 6 processed and 2 skipped.
    sql(project, QStringLiteral("UPDATE Data_Sample SET USE = 0 WHERE Data_PointID IN "
                                "(SELECT ID FROM Data_Point WHERE NAME = 120)"));

    const BatchRun first = run({QStringLiteral("process"), project});
    QCOMPARE(first.exitCode, 0);
    QVERIFY2(first.out.contains(QStringLiteral(": 2 lines, 8 stations, 6 processed, 2 skipped, ")), qPrintable(first.out));
    const BatchRun second = run({QStringLiteral("process"), project});
    // The skipped stations are tried again and skipped again, while the processed ones are not
    // counted a second time.
    QVERIFY2(second.out.contains(QStringLiteral(": 2 lines, 8 stations, 0 processed, 2 skipped, ")), qPrintable(second.out));
}

void TestBatch::processContinuesAfterABadFile()
{
    // The default survey has 2 lines of 6 stations, which gives 12 stations.
    const QString good = writeSurvey(QStringLiteral("good.OROVA"));
    const QString bad = m_dir->filePath(QStringLiteral("bad.OROVA"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a database\n");
    f.close();

    // The bad file comes first, so the test shows processing goes on to the next file; the one
    // failure still makes the exit code 1.
    const BatchRun r = run({QStringLiteral("process"), bad, good});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY(r.errLines().first().contains(bad));
    QVERIFY2(r.out.contains(QStringLiteral("good.OROVA: 2 lines, 12 stations, 12 processed, 0 skipped")), qPrintable(r.out));
    // A file that failed gets no summary line on stdout.
    QVERIFY(!r.out.contains(QStringLiteral("bad.OROVA")));
}

void TestBatch::nonProjectIsLeftUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    QTest::newRow("text") << "text" << "process";
    QTest::newRow("empty file") << "empty" << "process";
    QTest::newRow("other database") << "otherdb" << "process";
    QTest::newRow("truncated project") << "truncated" << "process";
    QTest::newRow("missing") << "missing" << "process";
    QTest::newRow("directory") << "directory" << "process";
    QTest::newRow("text, export") << "text" << "export";
    QTest::newRow("empty, render") << "empty" << "render";
}

void TestBatch::nonProjectIsLeftUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);

    const QString path = m_dir->filePath(QStringLiteral("x.OROVA"));
    // The empty kind opens the file for writing and writes nothing, which leaves a zero-byte file.
    if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            f.write("station,value\n100,1.5\n");
    } else if (kind == QLatin1String("otherdb")) {
        // Opening a missing SQLite file creates it, so this makes a valid database that only holds
        // an unrelated table.
        sql(path, QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
        QVERIFY(QFile::exists(path));
    } else if (kind == QLatin1String("truncated")) {
        const QString full = writeSurvey(QStringLiteral("full.OROVA"));
        QByteArray bytes = fileBytes(full);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(100)); // a header and nothing readable behind it
    } else if (kind == QLatin1String("directory")) {
        // A directory that carries the project's name. The missing kind creates nothing.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("x.OROVA")));
    }
    // A missing path or a directory gives an empty array and the hash of that.
    const bool isFile = QFileInfo(path).isFile();
    const QByteArray before = isFile ? fileBytes(path) : QByteArray();
    const QByteArray hashBefore = QCryptographicHash::hash(before, QCryptographicHash::Sha1);

    QStringList args{command, path};
    // export and render get valid --line and --out values, so that they fail on the file itself
    // with exit 1, not on the arguments with exit 2.
    if (command != QLatin1String("process"))
        args << QStringLiteral("--line") << QStringLiteral("1") << QStringLiteral("--out") << m_dir->filePath(QStringLiteral("o"));
    const BatchRun r = run(args);

    QVERIFY(r.exitCode != 0);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.errLines().first().contains(path), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // The tool must neither create nor remove the path, and must leave a file's bytes unchanged.
    QCOMPARE(QFileInfo(path).isFile(), isFile);
    if (isFile)
        QCOMPARE(QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha1), hashBefore);
    // Neither a backup nor an SQLite rollback journal may be left behind.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("x_raw.OROVA"))));
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

void TestBatch::badSettingsRejectedBeforeOpening_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("mentions");

    // Lacks --out and is the base that most rows extend; argument errors expect exit 2 and file
    // problems expect exit 1.
    const QStringList exportLine{"export", "s.OROVA", "--line", "1"};
    QTest::newRow("no out") << exportLine << 2 << "--out";
    QTest::newRow("no line") << QStringList{"export", "s.OROVA", "--out", "o"} << 2 << "--line";
    QTest::newRow("mode 3") << exportLine + QStringList{"--out", "o", "--mode", "3"} << 2 << "--mode";
    QTest::newRow("method x") << exportLine + QStringList{"--out", "o", "--method", "x"} << 2 << "--method";
    QTest::newRow("grid kind") << exportLine + QStringList{"--out", "o", "--grid", "log:2"} << 2 << "--grid";
    QTest::newRow("grid length") << exportLine + QStringList{"--out", "o", "--grid", "fixed:-5"} << 2 << "--grid";
    QTest::newRow("constraint") << exportLine + QStringList{"--out", "o", "--constraint", "abc"} << 2 << "--constraint";
    QTest::newRow("negative depth") << exportLine + QStringList{"--out", "o", "--target-depth", "-10"} << 2 << "depth";
    // Rejected for the dot in the output prefix; the message must quote the prefix.
    QTest::newRow("dot in prefix") << exportLine + QStringList{"--out", "line.7"} << 2 << "line.7";
    QTest::newRow("missing topography") << exportLine + QStringList{"--out", "o", "--topo", "nothere.dat"} << 1 << "nothere.dat";
    QTest::newRow("empty topography") << exportLine + QStringList{"--out", "o", "--topo", "blank.dat"} << 1 << "blank.dat";
    QTest::newRow("unknown option") << exportLine + QStringList{"--out", "o", "--colour", "red"} << 2 << "colour";
    QTest::newRow("two files") << QStringList{"render", "s.OROVA", "s.OROVA", "--line", "1", "--out", "o"} << 2 << "render";
    QTest::newRow("process with settings") << QStringList{"process", "s.OROVA", "--mode", "1"} << 2 << "process";
    QTest::newRow("unknown command") << QStringList{"invert", "s.OROVA"} << 2 << "invert";
    QTest::newRow("no command") << QStringList{} << 2 << "command";
}

void TestBatch::badSettingsRejectedBeforeOpening()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, mentions);

    // A real project that the tool could change, plus blank.dat, which holds a header line and no
    // points.
    const QString project = writeSurvey(QStringLiteral("s.OROVA"));
    QFile blank(m_dir->filePath(QStringLiteral("blank.dat")));
    QVERIFY(blank.open(QIODevice::WriteOnly));
    blank.write("mileage elevation\n\n");
    blank.close();
    const QByteArray before = fileBytes(project);

    const BatchRun r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.errLines().first().contains(mentions), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // The bytes are unchanged and there is no backup, which shows each error stopped the run
    // before the project was opened.
    QVERIFY(fileBytes(project) == before);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("s_raw.OROVA"))));
}

void TestBatch::lineErrors_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unknown line") << "9" << "no line 9 (lines: ";
    QTest::newRow("one-station line") << "2" << "line 2";
    QTest::newRow("range without stations") << "1" << "line 1";
}

// Errors found after the project was opened: the project has been processed
// as Open does, nothing is exported.
void TestBatch::lineErrors()
{
    QFETCH(QString, line);
    QFETCH(QString, mentions);

    const QString project = writeSurvey(QStringLiteral("s.OROVA"));
    // Line 2 keeps one station only.
    sql(project, QStringLiteral("DELETE FROM Data_Point WHERE NAME <> 100 AND Data_LineID = "
                                "(SELECT ID FROM Data_Line WHERE NAME = 2)"));
    writeParameters(1, 1, 100, 300, 0);

    QStringList args{QStringLiteral("export"), project, QStringLiteral("--line"), line, QStringLiteral("--out"),
                     m_dir->filePath(QStringLiteral("out/e"))};
    if (QTest::currentDataTag() == QByteArray("range without stations"))
        args << QStringLiteral("--start-point") << QStringLiteral("5000") << QStringLiteral("--end-point")
             << QStringLiteral("6000");
    const BatchRun r = run(args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.errLines().first().contains(project), qPrintable(r.err));
    QVERIFY2(r.errLines().first().contains(mentions), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // Nothing may be exported; the prefix's out directory is never checked.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("out/e.1d.dat"))));
}

void TestBatch::exportEqualsWorkstationExport_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<InvParam>("param"); // what the double-click would pass
    QTest::addColumn<int>("mode");       // -1: the table the coordinator loaded
    QTest::addColumn<int>("pattern");
    QTest::addColumn<double>("length");

    // parameters.ini of every row: C 1, smoothing 1, B 100, depth 300, start 0.
    InvParam ini;
    ini.ConstraintParam = 1;
    ini.SmoothParam = 1;
    ini.BaseResistivity = 100;
    ini.MinTopo = 300;
    ini.startPoint = -1;
    ini.endPoint = -1;

    // A row with no flags, where everything comes from parameters.ini; mode -1 keeps the table
    // that was loaded, and a fixed grid of length 5 must give the same result as the tool's
    // output.
    QTest::newRow("parameters.ini") << "2" << QStringList{} << ini << -1 << int(FixedGrid) << 5.0;

    InvParam tunnel = ini;
    // The same settings as the flags: --method 1, --mode 1, --grid recursive:1.2, --constraint
    // 1.5, --target-depth 200, --start-time 100.
    tunnel.InvMethod = TransformMethod::TunnelFace;
    tunnel.ConstraintParam = 1.5;
    tunnel.MinTopo = 200;
    tunnel.startTime = 100;
    QTest::newRow("tunnel face, 10 per decade, recursive grid")
        << "1"
        << QStringList{"--method", "1", "--mode", "1", "--grid", "recursive:1.2", "--constraint", "1.5",
                       "--target-depth", "200", "--start-time", "100"}
        << tunnel << 1 << int(RecursiveGrid) << 1.2;

    InvParam terrain = ini;
    // The same settings as the flags: --method 0, --mode 2, --grid fixed:10, and base resistivity
    // 50, smoothing 0.5 and stations 120 to 180.
    terrain.InvMethod = TransformMethod::ApparentResistivity;
    terrain.BaseResistivity = 50;
    terrain.SmoothParam = 0.5;
    terrain.startPoint = 120;
    terrain.endPoint = 180;
    terrain.TopoUsed = true; // points are filled in the test
    QTest::newRow("apparent resistivity, terrain, station range")
        << "1"
        << QStringList{"--method", "0", "--mode", "2", "--grid", "fixed:10", "--topo", "survey-topo.dat",
                       "--base-res", "50", "--smooth", "0.5", "--start-point", "120", "--end-point", "180"}
        << terrain << 2 << int(FixedGrid) << 10.0;
}

// The workstation's own path: open, double-click the line row (the
// parameters dialog is closed without changes), keep what the coordinator
// delivers, export it.
void TestBatch::exportEqualsWorkstationExport()
{
    QFETCH(QString, line);
    QFETCH(QStringList, flags);
    QFETCH(InvParam, param);
    QFETCH(int, mode);
    QFETCH(int, pattern);
    QFETCH(double, length);

    // The default survey and the same parameters.ini as every row, so the tool and the in-process
    // path start from the same files.
    const QString project = writeSurvey(QStringLiteral("survey.OROVA"));
    writeParameters(1, 1, 100, 300, 0);
    const QString prefix = m_dir->filePath(QStringLiteral("out/line"));

    const BatchRun r = run(QStringList{QStringLiteral("export"), project, QStringLiteral("--line"), line,
                                       QStringLiteral("--out"), prefix}
                           + flags);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // stdout names the three files in this order, each on its own line.
    QCOMPARE(r.out, QStringLiteral("wrote %1.1d.dat\nwrote %1.2d.dat\nwrote %1.raw.dat\n").arg(prefix));

    // The topography is read with the dialog's reader, so the points match those the workstation
    // would load from the same file.
    if (param.TopoUsed) {
        QFile topo(m_dir->filePath(QStringLiteral("survey-topo.dat")));
        QVERIFY(topo.open(QIODevice::ReadOnly | QIODevice::Text));
        param.TopoPoints = Dialog_InvParameters::readTopography(&topo);
        param.TopoFile = topo.fileName();
        QVERIFY(!param.TopoPoints.isEmpty());
    }

    ResultExporter::ExportData delivered;
    {
        // The session, and every object that uses it, lives only in this block.
        LibKIVO session;
        QVERIFY(session.SetSQLiteName(project));
        // The workstation's path: the load, the index rows, and a line
        // double-click whose parameters dialog was cancelled.
        SurveyOpening::Result opened = SurveyOpening::open(&session);
        QVERIFY(opened.survey && opened.survey->lines());
        DataModel_Index tree;
        tree.setLines(opened.survey->lines());
        SurveyBrowser browser;
        browser.setSurvey(&session, opened.survey.get());
        // The lambdas take delivered by reference; with no event loop running, the check after the
        // block passes only if these signals fire while invertLine runs.
        connect(&browser, &SurveyBrowser::DeliverLineInvdataList,
                [&](QList<DataType_ResultData> results, QList<DataType_ResultData> grid) {
                    delivered.lineInvDataList = results;
                    delivered.lineInv2dDataList = grid;
                });
        connect(&browser, &SurveyBrowser::DeliverLineSectionDataList,
                [&](const SectionResult &section) {
                    delivered.recvDataMatrix = section.matrix;
                    delivered.recvTimeArray = section.times;
                    delivered.pointNameList = section.names;
                });
        // With -1 the opening's own table choice stays in place.
        if (mode >= 0)
            browser.onTimeWindowAlgorithmChanged(static_cast<TEMSampleMODES>(mode));
        // Set before the double-click so that invertLine uses these grid settings.
        browser.ongetCurrentGridSettings(static_cast<GridPattern>(pattern), length);

        int row = -1;
        for (int i = 0; i < tree.rowCount(); ++i) {
            // A line row reads "<number> (<count>点)".
            if (tree.index(i, 0).data(Qt::DisplayRole).toString().startsWith(line + QStringLiteral(" (")))
                row = i;
        }
        QVERIFY(row >= 0);
        // Confirms the row is a line row before it is treated as the double-click target.
        QCOMPARE(browser.activation(row, -1), SurveyBrowser::Activation::Line);
        browser.invertLine(row, param);
        // Teardown order: the tree and the browser drop their references and the survey is
        // released before the session goes out of scope.
        tree.clear();
        browser.setSurvey(nullptr, nullptr);
        opened.survey.reset();
    }
    // An empty grid list would mean the delivery never happened, and the byte comparison below
    // would then be meaningless.
    QVERIFY(!delivered.lineInv2dDataList.isEmpty());

    const QString expected = m_dir->filePath(QStringLiteral("expected"));
    for (const char *suffix : {".1d.dat", ".2d.dat", ".raw.dat"}) {
        // Writes the expected files from what was delivered, then compares them byte for byte with
        // the tool's files of the same suffix.
        QCOMPARE(ResultExporter::write(expected + QLatin1String(suffix), delivered).status, ResultExporter::Written);
        const QByteArray want = fileBytes(expected + QLatin1String(suffix));
        // Guards against both sides being empty and so comparing equal.
        QVERIFY2(!want.isEmpty(), suffix);
        QVERIFY2(fileBytes(prefix + QLatin1String(suffix)) == want, suffix);
    }
}

void TestBatch::renderWritesBothPictures()
{
    // One line of 8 stations, rendered with the survey's topography file.
    const QString project = writeSurvey(QStringLiteral("survey.OROVA"), 1, 8);
    writeParameters(1, 1, 100, 300, 0);
    const QString prefix = m_dir->filePath(QStringLiteral("pictures/l1"));

    const BatchRun r = run({QStringLiteral("render"), project, QStringLiteral("--line"), QStringLiteral("1"),
                            QStringLiteral("--out"), prefix, QStringLiteral("--topo"), QStringLiteral("survey-topo.dat")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("wrote %1.section.png\nwrote %1.contour.png\n").arg(prefix));

    for (const char *suffix : {".section.png", ".contour.png"}) {
        const QImage image(prefix + QLatin1String(suffix));
        QVERIFY2(!image.isNull(), suffix);
        // Each picture must be at least 300 by 300 pixels.
        QVERIFY(image.width() >= 300 && image.height() >= 300);
        // A drawn plot has axes, curves and a colour scale, not one flat colour.
        QSet<QRgb> colours;
        // Samples every fourth pixel in each direction; more than 50 distinct colours stands for a
        // drawn plot.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 50, suffix);
    }
    // The line view's switch between transform and model section (its
    // checked button is #2f6fb5, a colour the section's map never gives)
    // is a control of the window and stays out of the picture.
    const QImage section(prefix + QStringLiteral(".section.png"));
    // Every pixel is checked here, since even a few pixels of the switch colour must fail the
    // test.
    int switchPixels = 0;
    for (int y = 0; y < section.height(); ++y)
        for (int x = 0; x < section.width(); ++x)
            switchPixels += section.pixel(x, y) == qRgb(0x2f, 0x6f, 0xb5) ? 1 : 0;
    QCOMPARE(switchPixels, 0);
}

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
