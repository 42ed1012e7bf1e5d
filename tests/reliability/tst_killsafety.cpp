// SPDX-License-Identifier: GPL-3.0-or-later
// A first open that is killed (SIGKILL: power loss, a crash, the task
// manager) at a random moment leaves a project file that opens, in which
// every station is either fully processed or untouched, and which the next
// open completes.
//
// The same executable is the program that gets killed: started with the
// project path in OROVA_KILLSAFETY_PROJECT it loads that project through the
// survey opening (SurveyOpening) exactly as Open does, then exits.
#include "SurveyOpening.h"
#include "LibKIVO.h"
#include "ProjectFileCheck.h"
#include "ScriptedUserInteraction.h"
#include "SurveyWriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

const char *const kChildVariable = "OROVA_KILLSAFETY_PROJECT";

const char *const kChannelColumns[] = {"DATA_RECV_OV18",     "DATA_RECV_OV18RAW",  "DATA_TIMERECV_OV18",
                                       "DATA_RECV_LOG10",    "DATA_RECV_LOG10RAW", "DATA_TIMERECV_LOG10",
                                       "DATA_RECV_LOG20",    "DATA_RECV_LOG20RAW", "DATA_TIMERECV_LOG20"};

int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    ScriptedUserInteraction quiet; // no message box may wait for an answer
    const QString path = qEnvironmentVariable(kChildVariable);
    LibKIVO session;
    if (!session.SetSQLiteName(path))
        return 2;
    SurveyOpening::open(&session);
    return 0;
}

struct StationState
{
    int id = 0;
    int isSampled = 0;
    int isCalibrated = 0;
    int channels = 0; // non-empty channel columns of the nine
};

} // namespace

class TestKillSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedFirstOpen();

private:
    // Starts the loading program on a project; kills it after killAfterMs
    // unless that is negative. Returns the exit status it ended with.
    bool runLoad(const QString &project, int killAfterMs, bool *killed);
    // Checks the file with a connection of its own; the station rows.
    QVector<StationState> verifyFile(const QString &project, QString *problem);

    QTemporaryDir m_dir;
    QString m_template;
    qint64 m_fullLoadMs = 0;
};

void TestKillSafety::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));

    // Big enough that the load takes a while, with a calibration applied
    // on the way (its flag is written in the middle of each station).
    SurveyPlan plan;
    plan.lines = 4;
    plan.stations = 40;
    plan.recordings = 3;
    plan.values = 2000;
    plan.selfTransient = true;
    m_template = m_dir.filePath(QStringLiteral("template.OROVA"));
    QString error;
    QVERIFY2(SurveyWriter::write(plan, m_template, &error), qPrintable(error));
    QVERIFY(SurveyWriter(plan).writeCalibration(m_dir.filePath(SurveyWriter::calibrationFileName(plan))));

    // One uninterrupted load gives the span in which to kill.
    const QString full = m_dir.filePath(QStringLiteral("full.OROVA"));
    QVERIFY(QFile::copy(m_template, full));
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    QVERIFY(runLoad(full, -1, &killed));
    m_fullLoadMs = clock.elapsed();
    QString problem;
    const QVector<StationState> stations = verifyFile(full, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(stations.size(), plan.lines * plan.stations);
    for (const StationState &s : stations) {
        QCOMPARE(s.isSampled, 1);
        QCOMPARE(s.isCalibrated, 1);
    }
    qInfo("a full first open takes %lld ms", m_fullLoadMs);
}

bool TestKillSafety::runLoad(const QString &project, int killAfterMs, bool *killed)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), project);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(m_dir.path());
    // The processing's debug lines, one per station, are of no interest.
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForStarted())
        return false;
    *killed = false;
    if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs)) {
        child.kill(); // SIGKILL
        *killed = true;
    }
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(120000))
        return false;
    return *killed || (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0);
}

QVector<StationState> TestKillSafety::verifyFile(const QString &project, QString *problem)
{
    QVector<StationState> stations;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(project);
        if (!db.open()) {
            *problem = QStringLiteral("does not open: %1").arg(db.lastError().text());
        } else {
            QSqlQuery q(db);
            // The first statement also rolls back what the killed program left.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok")) {
                *problem = QStringLiteral("integrity check: %1 %2").arg(q.value(0).toString(), q.lastError().text());
            } else {
                QStringList lengths;
                for (const char *column : kChannelColumns)
                    lengths << QStringLiteral("(length(%1) > 0)").arg(QLatin1String(column));
                q.finish();
                if (!q.exec(QStringLiteral("SELECT ID, IsSampled, IsCalibrated, %1 FROM Data_Point ORDER BY ID")
                                .arg(lengths.join(QStringLiteral(" + "))))) {
                    *problem = q.lastError().text();
                }
                while (q.next()) {
                    StationState s;
                    s.id = q.value(0).toInt();
                    s.isSampled = q.value(1).toInt();
                    s.isCalibrated = q.value(2).toInt();
                    s.channels = q.value(3).toInt();
                    stations.append(s);
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return stations;
}

void TestKillSafety::killedFirstOpen()
{
    // Random moments from start-up to the last commit; the seed is printed
    // so that a failure can be replayed.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill moments from seed %u", seed);
    QRandomGenerator random(seed);

    int partlyDone = 0;
    for (int round = 0; round < 8; ++round) {
        const QString project = m_dir.filePath(QStringLiteral("killed%1.OROVA").arg(round));
        QVERIFY(QFile::copy(m_template, project));
        // Every other round aims at the end of the load, where the stations
        // are committed and the file itself is being written.
        const double from = round % 2 ? 0.75 * m_fullLoadMs : 0.0;
        const int killAfter = int(from + random.bounded(1.05 * m_fullLoadMs - from));
        bool killed = false;
        QVERIFY(runLoad(project, killAfter, &killed));

        QString problem;
        const QVector<StationState> stations = verifyFile(project, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1, killed after %2 ms: %3")
                                                   .arg(round)
                                                   .arg(killAfter)
                                                   .arg(problem)));
        QVERIFY(!stations.isEmpty());
        int done = 0;
        for (const StationState &s : stations) {
            const bool complete = s.isSampled == 1 && s.channels == 9 && s.isCalibrated == 1;
            const bool pristine = s.isSampled != 1 && s.channels == 0 && s.isCalibrated == -1;
            QVERIFY2(complete || pristine,
                     qPrintable(QStringLiteral("round %1, killed after %2 ms: station %3 has IsSampled %4, "
                                               "IsCalibrated %5, %6 of 9 channel columns")
                                    .arg(round)
                                    .arg(killAfter)
                                    .arg(s.id)
                                    .arg(s.isSampled)
                                    .arg(s.isCalibrated)
                                    .arg(s.channels)));
            done += complete ? 1 : 0;
        }
        if (done > 0 && done < stations.size())
            ++partlyDone;
        qInfo("round %d: killed %s after %d ms, %d of %d stations processed", round, killed ? "yes" : "no",
              killAfter, done, int(stations.size()));

        // The file is a project to the workstation, and the next open
        // completes the work.
        const ProjectFileCheck::Result check = ProjectFileCheck::inspect(project);
        QVERIFY2(check.usable(), qPrintable(check.detail));
        QVERIFY(runLoad(project, -1, &killed));
        const QVector<StationState> after = verifyFile(project, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (const StationState &s : after)
            QVERIFY(s.isSampled == 1 && s.channels == 9 && s.isCalibrated == 1);
        QFile::remove(project);
    }
    // Stations are committed together per pass, so a kill never leaves a
    // part of them processed.
    QCOMPARE(partlyDone, 0);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestKillSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killsafety.moc"
