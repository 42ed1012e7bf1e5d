// SPDX-License-Identifier: GPL-3.0-or-later
// orova-batch invert against generated surveys: refusals (bad options, a
// missing line, missing geometry) as one line on standard error with exit
// status 2 or 1, and the model and fit tables in their exact format, the
// model section picture and the models stored in the project.
#include "SurveyPlan.h"
#include "SurveyWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Outcome of one batch run; exitCode stays -1 when the process timed out or ended abnormally, so
// every comparison against 0, 1 or 2 fails in those cases.
struct BatchRun
{
    int exitCode = -1;
    QString out;
    QString err;
    // Splits standard error on newlines and drops empty parts, so a trailing newline adds no line;
    // the refusal checks compare this count with 1.
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Reads the whole file as UTF-8 and splits it on newlines; a file that cannot be opened yields an
// empty list, so size checks fail instead of reading past the end.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // A final newline leaves one empty element, which is dropped: "header\nrow\n" gives 2 lines,
    // not 3.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Runs one statement on a SQLite file and returns the first column of the first row, or an invalid
// QVariant when opening, executing or stepping fails; statements without rows also return invalid.
// A count on a table that does not exist therefore reads as 0 through toInt().
QVariant sql(const QString &file, const QString &statement)
{
    QVariant result;
    const QString name = QStringLiteral("tst_batch_invert_sql");
    {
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
    // Removing the named connection lets the next call add it again under the same name.
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Counts the mantissa's digits: drops everything from 'e' on, minus signs, the decimal point and
// leading zeros, and keeps trailing zeros. For "-0.0012340e3": "-0.0012340" becomes "00012340",
// then "12340", giving 5. Only a lowercase 'e' is treated as an exponent.
int significantDigits(const QString &number)
{
    QString mantissa = number.section(QLatin1Char('e'), 0, 0);
    mantissa.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (mantissa.startsWith(QLatin1Char('0')))
        mantissa.remove(0, 1);
    return mantissa.size();
}

} // namespace

// Each slot runs the batch program as a separate process against a survey written fresh into a
// temporary directory.
class TestBatchInvert : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and data row; resetting the pointer deletes the
    // previous directory and its contents.
    void init();
    void badOptions_data();
    void badOptions();
    void missingLineAndGeometry_data();
    void missingLineAndGeometry();
    void writesTablesPictureAndModels();
    void unreadableTopography();
    void allLines_data();
    void allLines();

private:
    // Also resets m_plan, which the checks then read for line and station counts and names.
    QString writeSurvey(const QString &name, double loopSide = 100.0);
    BatchRun run(const QStringList &args) const;

    // Working directory of every run, so relative --out prefixes such as "out/s" land inside it.
    QScopedPointer<QTemporaryDir> m_dir;
    SurveyPlan m_plan;
};

void TestBatchInvert::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// SCI needs station coordinates and is refused with status 1 without them, while line-by-line
// inversion runs with or without them.
void TestBatchInvert::allLines_data()
{
    QTest::addColumn<bool>("sci");
    QTest::addColumn<bool>("coordinates");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SCI without coordinates") << true << false << 1;
    QTest::newRow("line by line without coordinates") << false << false << 0;
    QTest::newRow("SCI") << true << true << 0;
}

void TestBatchInvert::allLines()
{
    QFETCH(bool, sci);
    QFETCH(bool, coordinates);
    QFETCH(int, exitCode);
    const QString file = writeSurvey(QStringLiteral("survey.OROVA"));
    if (coordinates) {
        // Lines 100 m apart in easting, stations along northing at their mileage.
        sql(file, QStringLiteral("CREATE TABLE Data_StationCoordinate (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                 "Data_PointID INTEGER NOT NULL UNIQUE, EASTING REAL NOT NULL, "
                                 "NORTHING REAL NOT NULL, ELEVATION REAL)"));
        // The CHECK on ID allows at most one row, the survey's single coordinate system.
        sql(file, QStringLiteral("CREATE TABLE Data_CoordinateSystem (ID INTEGER NOT NULL PRIMARY KEY "
                                 "CHECK (ID = 1), EPSG INTEGER NOT NULL)"));
        sql(file, QStringLiteral("INSERT INTO Data_CoordinateSystem VALUES (1, 32615)"));
        sql(file, QStringLiteral("INSERT INTO Data_StationCoordinate (Data_PointID, EASTING, NORTHING) "
                                 "SELECT p.ID, 500000 + 100 * l.NAME, 4000000 + p.NAME "
                                 "FROM Data_Point p JOIN Data_Line l ON p.Data_LineID = l.ID"));
    }
    // With eight layers each line's model table has one header line plus stations × 8 rows.
    QStringList args{"invert", file, "--all-lines", "--out", "out/s", "--layers", "8"};
    if (sci)
        args << "--sci";
    const BatchRun r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    // A refusal must be one line naming coordinates and must leave no stored models.
    if (exitCode != 0) {
        QCOMPARE(r.errLines().size(), 1);
        QVERIFY2(r.err.contains(QLatin1String("coordinates")), qPrintable(r.err));
        // Nothing stored (no table, or an empty one).
        QCOMPARE(sql(file, QStringLiteral("SELECT count(*) FROM Data_StationModel")).toInt(), 0);
        return;
    }
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The cross-line tie report appears only with --sci.
    QCOMPARE(r.out.contains(QLatin1String("cross-line ties")), sci);
    for (int l = 0; l < m_plan.lines; ++l) {
        const QString base = m_dir->filePath(QStringLiteral("out/s-%1").arg(QString::number(m_plan.lineName(l), 'g', 10)));
        QCOMPARE(fileLines(base + QStringLiteral(".model.csv")).size(), 1 + m_plan.stations * 8);
        QVERIFY(QFile::exists(base + QStringLiteral(".fit.csv")));
        QVERIFY(!QImage(base + QStringLiteral(".model.png")).isNull());
    }
    // One stored model per station across all lines: 2 × 4 = 8.
    QCOMPARE(sql(file, QStringLiteral("SELECT count(*) FROM Data_StationModel")).toInt(), m_plan.lines * m_plan.stations);
}

// Writes a fixed two-line, four-station survey; the other checks hard-code 4 stations to match it.
// A write failure only warns, so the test then fails on the batch program's result.
QString TestBatchInvert::writeSurvey(const QString &name, double loopSide)
{
    m_plan = SurveyPlan();
    m_plan.lines = 2;
    m_plan.stations = 4;
    m_plan.values = 300;
    m_plan.loopSide = loopSide;
    m_plan.recordEnd = 10000.0;
    m_plan.noise = 0.01;
    m_plan.pointNoStep = 50.0;
    const QString path = m_dir->filePath(name);
    QString error;
    if (!SurveyWriter::write(m_plan, path, &error))
        qWarning("survey fixture: %s", qPrintable(error));
    return path;
}

// Runs the program named by OROVA_BATCH_PROGRAM in the temporary directory and waits up to 240 s;
// on timeout it kills the process and returns the default result with exit code -1 and no output.
BatchRun TestBatchInvert::run(const QStringList &args) const
{
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral(OROVA_BATCH_PROGRAM), args);
    BatchRun result;
    if (!process.waitForFinished(240000)) {
        process.kill();
        // Waiting after kill lets the process end before the QProcess is destroyed.
        process.waitForFinished();
        return result;
    }
    // A crash counts as -1, not as the exit code the process left.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// --topo names a file that is not there: one line naming it, status 1,
// nothing written.
void TestBatchInvert::unreadableTopography()
{
    const QString file = writeSurvey(QStringLiteral("survey.OROVA"));
    const BatchRun r = run({"invert", file, "--line", "1", "--out", "out/line1", "--topo", "none.dat"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.err.contains(QStringLiteral("none.dat")), qPrintable(r.err));
    // No picture shows the refusal came before any output was written.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("out/line1.model.png"))));
}

// Each row gives the options that follow "invert FILE" and text that the single error line must
// contain; some rows expect the option name and others only wording from the message.
void TestBatchInvert::badOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("no line") << QStringList{"--out", "x"} << "--line";
    QTest::newRow("no out") << QStringList{"--line", "1"} << "--out";
    QTest::newRow("mode 3") << QStringList{"--line", "1", "--out", "x", "--mode", "3"} << "--mode";
    QTest::newRow("layers 2.5") << QStringList{"--line", "1", "--out", "x", "--layers", "2.5"} << "--layers";
    // "2" parses as a whole number yet is still refused, and the message only has to mention
    // layers.
    QTest::newRow("layers 2") << QStringList{"--line", "1", "--out", "x", "--layers", "2"} << "layers";
    QTest::newRow("noise floor 0") << QStringList{"--line", "1", "--out", "x", "--noise-floor", "0"} << "--noise-floor";
    QTest::newRow("noise floor 3") << QStringList{"--line", "1", "--out", "x", "--noise-floor", "3"} << "noise floor";
    QTest::newRow("negative side") << QStringList{"--line", "1", "--out", "x", "--loop-side", "-100"} << "--loop-side";
    QTest::newRow("turns not a number") << QStringList{"--line", "1", "--out", "x", "--turns", "two"} << "--turns";
    QTest::newRow("a transform option") << QStringList{"--line", "1", "--out", "x", "--method", "2"} << "--method";
    QTest::newRow("sci of one line") << QStringList{"--line", "1", "--out", "x", "--sci"} << "--all-lines";
    // Choosing one line and all lines together is refused with a message containing "not both".
    QTest::newRow("all lines and one line") << QStringList{"--line", "1", "--all-lines", "--out", "x"} << "not both";
    QTest::newRow("all lines, each station alone") << QStringList{"--all-lines", "--single", "--out", "x"} << "--single";
}

void TestBatchInvert::badOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, mentions);
    const QString file = writeSurvey(QStringLiteral("survey.OROVA"));
    // Snapshot of the project bytes, compared after the run to show the refusal left the file
    // untouched; an unreadable file gives an empty array.
    const QByteArray before = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const BatchRun r = run(QStringList{"invert", file} + options);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
    // Refused before the project was opened: no backup, the file as it was.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("survey_raw.OROVA"))));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Geometry is either removed from the project or, in the last row, removed and supplied on the
// command line, where the run succeeds.
void TestBatchInvert::missingLineAndGeometry_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("dropGeometry");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing line") << "7" << false << QStringList() << 1 << "no line 7";
    QTest::newRow("missing geometry") << "1" << true << QStringList() << 1 << "SendCoil_Len";
    QTest::newRow("geometry given as options")
        << "1" << true << QStringList{"--loop-side", "100", "--turns", "1", "--rx-area", "40", "--layers", "8"} << 0
        << QString();
}

void TestBatchInvert::missingLineAndGeometry()
{
    QFETCH(QString, line);
    QFETCH(bool, dropGeometry);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, mentions);
    const QString file = writeSurvey(QStringLiteral("survey.OROVA"));
    // Geometry is zeroed in both Data_WorkSet and Data_Project, so neither table can supply it.
    if (dropGeometry) {
        sql(file, QStringLiteral("UPDATE Data_WorkSet SET SendCoil_Len = 0, SendCoil_Width = 0, SendCoil_Turns = 0, "
                                 "RecvCoil_Size = 0"));
        sql(file, QStringLiteral("UPDATE Data_Project SET SendCoil_Len = 0, SendCoil_Width = 0, SendCoil_Turns = 0, "
                                 "RecvCoil_Size = 0"));
    }
    const BatchRun r = run(QStringList{"invert", file, "--line", line, "--out", "out/l", "--single"} + options);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode != 0) {
        QCOMPARE(r.errLines().size(), 1);
        QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("out/l.model.csv"))));
    } else {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // Header plus 4 stations × 8 layers, with the layer count taken from --layers.
        QCOMPARE(fileLines(m_dir->filePath(QStringLiteral("out/l.model.csv"))).size(), 1 + 4 * 8);
    }
}

void TestBatchInvert::writesTablesPictureAndModels()
{
    const QString file = writeSurvey(QStringLiteral("survey.OROVA"));
    const BatchRun r = run({"invert", file, "--line", "1", "--out", "out/line1", "--layers", "10"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // One "wrote " line for each output checked below: the model table, the fit table and the
    // picture.
    QCOMPARE(r.out.count(QStringLiteral("wrote ")), 3);

    // Model table: header, stations in line order, layers top down, the
    // last layer without a bottom, DOI and misfit on every row.
    const QStringList model = fileLines(m_dir->filePath(QStringLiteral("out/line1.model.csv")));
    // Header plus 4 stations × 10 layers.
    QCOMPARE(model.size(), 1 + 4 * 10);
    QCOMPARE(model.first(), QStringLiteral("station,layer,top_m,bottom_m,resistivity_ohm_m,doi_m,misfit"));
    for (int s = 0; s < 4; ++s) {
        for (int k = 0; k < 10; ++k) {
            // Station s, layer k sits at row 1 + s × 10 + k; for s = 1, k = 2 that is row 13.
            const QStringList f = model.at(1 + s * 10 + k).split(QLatin1Char(','));
            QCOMPARE(f.size(), 7);
            QCOMPARE(f.at(0).toDouble(), m_plan.stationName(s));
            QCOMPARE(f.at(1).toInt(), k + 1);
            QCOMPARE(f.at(3).isEmpty(), k == 9);
            if (k > 0)
                QCOMPARE(f.at(2), model.at(s * 10 + k).split(QLatin1Char(',')).at(3)); // top = bottom above
            else
                QCOMPARE(f.at(2).toDouble(), 0.0);
            // Resistivity must lie between 0.1 and 100000 Ω·m inclusive.
            QVERIFY(f.at(4).toDouble() >= 0.1 && f.at(4).toDouble() <= 100000.0);
            QVERIFY(f.at(5).toDouble() > 0.0);
            QVERIFY(f.at(6).toDouble() > 0.0);
            // Numbers that are not whole carry at least 6 significant digits.
            for (int c = 2; c < 7; ++c) {
                const double v = f.at(c).toDouble();
                // Whole numbers and the empty last bottom are skipped; every other value must
                // print at least six significant digits.
                if (!f.at(c).isEmpty() && v != std::round(v))
                    QVERIFY2(significantDigits(f.at(c)) >= 6, qPrintable(f.at(c)));
            }
        }
    }

    // Fit table: one row per used gate, in channel units.
    const QStringList fit = fileLines(m_dir->filePath(QStringLiteral("out/line1.fit.csv")));
    QCOMPARE(fit.first(), QStringLiteral("station,time_us,observed,predicted,std_error"));
    // More than 20 fit rows per station on average over the 4 stations.
    QVERIFY(fit.size() > 4 * 20);
    for (int i = 1; i < fit.size(); ++i) {
        const QStringList f = fit.at(i).split(QLatin1Char(','));
        QCOMPARE(f.size(), 5);
        const double observed = f.at(2).toDouble(), predicted = f.at(3).toDouble(), error = f.at(4).toDouble();
        QVERIFY(observed > 0.0 && predicted > 0.0);
        // The standard error is at least 3% of the observed value, with a relative slack of 1e-9
        // for rounding in the printed numbers.
        QVERIFY(error >= 0.03 * observed * (1 - 1e-9));
        // A fit within a few standard errors at every gate.
        QVERIFY2(std::fabs(observed - predicted) <= 6 * error, qPrintable(fit.at(i)));
    }

    const QImage picture(m_dir->filePath(QStringLiteral("out/line1.model.png")));
    QVERIFY(!picture.isNull());
    // The section picture must be at least 800 pixels wide.
    QVERIFY(picture.width() >= 800);

    // Stored as the workstation stores them; the survey tables answer as before.
    QCOMPARE(sql(file, QStringLiteral("SELECT COUNT(*) FROM Data_StationModel")).toInt(), 4);
    QCOMPARE(sql(file, QStringLiteral("SELECT COUNT(*) FROM Data_Point")).toInt(), 8);
}

QTEST_GUILESS_MAIN(TestBatchInvert)
#include "tst_batch_invert.moc"
