// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged recordings, odd survey layouts and bad calibration files through
// the opening of a project: nothing crashes, a damaged station never spoils
// its neighbours, and what is stored is well-formed.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ArrayCodec.h"
#include "DataModel_Index.h"
#include "SurveyOpening.h"
#include "UserInteraction.h"
#include "Data_CalcTimeWindow.h"
#include "LibKIVO.h"
#include "ScriptedUserInteraction.h"
#include "SurveyWriter.h"

namespace {

// Damages copies of a generated two-line, four-station survey with SQL, opens them as the
// workstation does, and checks the stored Data_Point rows. initTestCase writes one template and
// its calibration file. Each test takes fresh copies through freshSurvey, edits them through exec,
// opens them with open() and reads them back through stations(). Damaged stations are compared
// with an undamaged control copy. The column order here is relied on: verifyWellFormed takes the
// values, raw and times of a family at indices 3·mode, 3·mode+1 and 3·mode+2.
const char *const kChannelColumns =
    "DATA_RECV_OV18, DATA_RECV_OV18RAW, DATA_TIMERECV_OV18, DATA_RECV_LOG10, DATA_RECV_LOG10RAW, "
    "DATA_TIMERECV_LOG10, DATA_RECV_LOG20, DATA_RECV_LOG20RAW, DATA_TIMERECV_LOG20";

// One Data_Point row as stations() reads it. Rows of two copies of the same template line up by
// index because both are ordered by ID.
struct Station
{
    int id = 0;
    // NAME is read as a number. surveyLayouts sets it to extremes such as 1e300 and -1e300.
    double name = 0.0;
    int isSampled = 0;
    int isCalibrated = 0;
    // Filled in kChannelColumns order, so a copy with a family's columns empty still has nine
    // entries.
    QList<QByteArray> channels; // the nine channel columns
};

// Each value is one way damagedRecordings rewrites every Data_Sample recording of the first
// station before the survey is opened.
enum Damage {
    TrailingBytes,
    EmptyRecv,
    NonFiniteValues,
    PositionsShorter,
    PositionsLonger,
    TimesDescending,
    ZeroRate,
    NegativeRate,
    AllSwitchedOff
};

} // namespace

// Needed so that QTest::addColumn<Damage> and QFETCH can carry the enum through the data table.
Q_DECLARE_METATYPE(Damage)

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void damagedRecordings_data();
    void damagedRecordings();
    void surveyLayouts_data();
    void surveyLayouts();
    void calibrationNumberOutsideWorkingDirectory_data();
    void calibrationNumberOutsideWorkingDirectory();
    void badCalibrationFiles_data();
    void badCalibrationFiles();

private:
    // A fresh copy of the generated survey in its own working directory.
    QString freshSurvey(bool withCalibration = false);
    // Opens the project once as the workstation does; returns the number of
    // point rows under each line row of the index tree.
    QVector<int> open(const QString &path);
    QVector<Station> stations(const QString &path);
    QVector<int> sampleIds(const QString &path, int pointId);
    void exec(const QString &path, const QString &sql, const QVariantList &values = {});
    QByteArray blobOf(const QString &path, const QString &sql, const QVariantList &values);
    static void verifyWellFormed(const Station &s);

    // Holds the template, its calibration file and every copyN directory made during the run.
    QTemporaryDir m_root;
    // Shared with the tests as the source of the expected counts: lines, stations per line and
    // recordings per station.
    SurveyPlan m_plan;
    // Restored in cleanup, because freshSurvey makes each copy's directory the current one.
    QString m_previousDir;
    // Created anew for each test, so its recorded messages start empty.
    // calibrationNumberOutsideWorkingDirectory and badCalibrationFiles require that nothing was
    // shown.
    ScriptedUserInteraction *m_user = nullptr;
    // Counter that gives each copy its own directory name, copy1, copy2, and so on.
    int m_copies = 0;
};

void TestBadInput::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_previousDir = QDir::currentPath();
    m_plan.lines = 2;
    m_plan.stations = 4;
    m_plan.recordings = 2;
    m_plan.values = 200;
    m_plan.selfTransient = true;
    // The template is written once and every test copies it, so each case starts from the same
    // bytes.
    QVERIFY(SurveyWriter::write(m_plan, m_root.filePath(QStringLiteral("template.OROVA"))));
    // The calibration file goes next to the template under calibrationFileName, which is where
    // freshSurvey(true) copies it from.
    QVERIFY(SurveyWriter(m_plan).writeCalibration(
        m_root.filePath(SurveyWriter::calibrationFileName(m_plan))));
}

void TestBadInput::init()
{
    m_user = new ScriptedUserInteraction;
}

void TestBadInput::cleanup()
{
    delete m_user;
    m_user = nullptr;
    // Later copies are made by absolute path, but badCalibrationFiles and
    // calibrationNumberOutsideWorkingDirectory write by relative name. Each test must therefore
    // start from the original directory and then its own copy.
    QDir::setCurrent(m_previousDir);
}

QString TestBadInput::freshSurvey(bool withCalibration)
{
    // The counter gives each call its own directory, so a test's control copy and damaged copy
    // never share a file or a calibration file.
    const QString dir = m_root.filePath(QStringLiteral("copy%1").arg(++m_copies));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/survey.OROVA");
    QFile::copy(m_root.filePath(QStringLiteral("template.OROVA")), path);
    const QString calibration = SurveyWriter::calibrationFileName(m_plan);
    if (withCalibration)
        QFile::copy(m_root.filePath(calibration), dir + QLatin1Char('/') + calibration);
    // Making the copy's directory current is what lets tests write the calibration file and the
    // escape targets by relative name, next to the survey.
    QDir::setCurrent(dir);
    return path;
}

QVector<int> TestBadInput::open(const QString &path)
{
    QVector<int> rows;
    LibKIVO session;
    // A failed open returns an empty vector, so the callers' size check against m_plan.lines
    // catches it.
    if (!session.SetSQLiteName(path))
        return rows;
    SurveyOpening::Result opened = SurveyOpening::open(&session);
    // Shown as the workstation and the batch tool show it.
    if (!opened.calibrationProblem.isEmpty())
        UserInteraction::instance()->information(nullptr, QString(), opened.calibrationProblem);
    DataModel_Index model;
    model.setLines(opened.survey ? opened.survey->lines() : nullptr);
    // One entry per line row, holding the number of point rows under it. Example: the untouched
    // plan gives {4, 4}.
    for (int i = 0; i < model.rowCount(); ++i)
        rows.append(model.rowCount(model.index(i, 0)));
    model.clear();
    return rows;
}

void TestBadInput::exec(const QString &path, const QString &sql, const QVariantList &values)
{
    {
        // A named connection that is created and removed on each call, so nothing holds the file
        // open while the code under test opens it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(sql));
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(sql));
        db.close();
    }
    // removeDatabase comes after the block, so the QSqlDatabase and QSqlQuery handles are gone. Qt
    // keeps a connection that still has a live handle.
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
}

// Returns the first column of the first row. An empty array means the open or the query failed, or
// no row matched; damagedRecordings checks for this before damaging anything.
QByteArray TestBadInput::blobOf(const QString &path, const QString &sql, const QVariantList &values)
{
    QByteArray out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (q.exec() && q.next())
                out = q.value(0).toByteArray();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    return out;
}

QVector<Station> TestBadInput::stations(const QString &path)
{
    QVector<Station> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // Ordered by ID so that index i of one copy and index i of another copy, made from the
            // same template, are the same station.
            q.exec(QStringLiteral("SELECT ID, NAME, IsSampled, IsCalibrated, %1 FROM Data_Point ORDER BY ID")
                       .arg(QLatin1String(kChannelColumns)));
            while (q.next()) {
                Station s;
                s.id = q.value(0).toInt();
                s.name = q.value(1).toDouble();
                s.isSampled = q.value(2).toInt();
                s.isCalibrated = q.value(3).toInt();
                // The nine channel columns follow the four fixed ones, at query positions 4 to 12.
                for (int c = 0; c < 9; ++c)
                    s.channels.append(q.value(4 + c).toByteArray());
                out.append(s);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return out;
}

QVector<int> TestBadInput::sampleIds(const QString &path, int pointId)
{
    QVector<int> ids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // Ordered by ID, so the same recordings are found in every copy.
            q.prepare(QStringLiteral("SELECT ID FROM Data_Sample WHERE Data_PointID = ? ORDER BY ID"));
            q.addBindValue(pointId);
            if (q.exec()) {
                while (q.next())
                    ids.append(q.value(0).toInt());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return ids;
}

// Three families of parallel arrays; channel times are entries of the
// family's window table, ascending.
void TestBadInput::verifyWellFormed(const Station &s)
{
    // Built once and shared by every call. The checks below compare times with exact equality, so
    // they must be the same tables the opening code writes from.
    static const Data_CalcTimeWindow windows;
    const QVector<double> *tables[] = {&windows.windowsOV18(), &windows.windowsLog10(),
                                       &windows.windowsLog20()};
    for (int mode = 0; mode < 3; ++mode) {
        const QByteArray &values = s.channels.at(3 * mode);
        const QByteArray &raw = s.channels.at(3 * mode + 1);
        const QByteArray &times = s.channels.at(3 * mode + 2);
        // Whole doubles only. Empty channels, as on an unprocessed station, pass every check in
        // this loop.
        QCOMPARE(values.size() % 8, 0);
        QCOMPARE(times.size(), values.size());
        // The raw column must equal the values, since nothing has been edited.
        QCOMPARE(raw, values);
        const QVector<double> t = ArrayCodec::decode(times);
        for (int k = 0; k < t.size(); ++k) {
            // Each stored time must be an entry of its family's window table, not an interpolated
            // time.
            QVERIFY(tables[mode]->contains(t.at(k)));
            if (k > 0)
                QVERIFY(t.at(k - 1) < t.at(k));
        }
    }
}

void TestBadInput::damagedRecordings_data()
{
    // processed says whether the damaged station must still come out sampled. It is false only
    // when no usable recording is left: empty receiver blobs or every recording switched off.
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("processed");
    QTest::newRow("receiver blob length not a multiple of 8") << TrailingBytes << true;
    QTest::newRow("empty receiver blobs") << EmptyRecv << false;
    QTest::newRow("NaN and infinite values") << NonFiniteValues << true;
    QTest::newRow("positions shorter than the record") << PositionsShorter << true;
    QTest::newRow("positions longer than the record") << PositionsLonger << true;
    QTest::newRow("times descending") << TimesDescending << true;
    QTest::newRow("zero turn-off sampling rate") << ZeroRate << true;
    QTest::newRow("negative turn-off sampling rate") << NegativeRate << true;
    QTest::newRow("all samples switched off") << AllSwitchedOff << false;
}

void TestBadInput::damagedRecordings()
{
    QFETCH(Damage, damage);
    QFETCH(bool, processed);

    const QString controlPath = freshSurvey();
    // The control copy is opened first. Its channels are what every undamaged station, and the
    // TrailingBytes station, must match afterwards.
    QCOMPARE(open(controlPath).size(), m_plan.lines);
    const QVector<Station> control = stations(controlPath);
    QCOMPARE(control.size(), m_plan.lines * m_plan.stations);

    const QString path = freshSurvey();
    // The damage goes to the station with the lowest ID, which is index 0 in every stations()
    // list.
    const int target = control.first().id;
    const QVector<int> samples = sampleIds(path, target);
    QCOMPARE(samples.size(), m_plan.recordings);
    for (int sample : samples) {
        const QVariantList key{sample};
        const QByteArray recv = blobOf(path, QStringLiteral("SELECT DATA_RECV FROM Data_Sample WHERE ID = ?"), key);
        const QByteArray pos = blobOf(path, QStringLiteral("SELECT DATA_RECV_POS FROM Data_Sample WHERE ID = ?"), key);
        // Precondition of the position cases: halving or doubling is only meaningful when
        // positions and values start at the same length.
        QVERIFY(!recv.isEmpty() && pos.size() == recv.size());
        const QString setRecv = QStringLiteral("UPDATE Data_Sample SET DATA_RECV = ? WHERE ID = ?");
        const QString setPos = QStringLiteral("UPDATE Data_Sample SET DATA_RECV_POS = ? WHERE ID = ?");
        switch (damage) {
        case TrailingBytes:
            // Three bytes make a partial ninth byte group, so the blob length is no longer a
            // multiple of 8.
            exec(path, setRecv, {recv + QByteArray("\x3f\xf0\x00", 3), sample});
            break;
        case EmptyRecv:
            exec(path, setRecv, {QByteArray(""), sample});
            break;
        case NonFiniteValues: {
            QVector<double> v = ArrayCodec::decode(recv);
            // For a recording of 200 values these positions are 100, 107 and 197. They are spread
            // over the record so that NaN, +inf and -inf each land at a different place.
            v[v.size() / 2] = std::numeric_limits<double>::quiet_NaN();
            v[v.size() / 2 + 7] = std::numeric_limits<double>::infinity();
            v[v.size() - 3] = -std::numeric_limits<double>::infinity();
            exec(path, setRecv, {ArrayCodec::encode(v), sample});
            break;
        }
        case PositionsShorter:
            // Keeps the first half of the position bytes. Because the size is even and the damage
            // halves it, the cut can fall inside an 8-byte value.
            exec(path, setPos, {pos.left(pos.size() / 2), sample});
            break;
        case PositionsLonger:
            exec(path, setPos, {pos + pos, sample});
            break;
        case TimesDescending: {
            QVector<double> t = ArrayCodec::decode(pos);
            // The same times in reverse order: still valid numbers, but no longer ascending.
            std::reverse(t.begin(), t.end());
            exec(path, setPos, {ArrayCodec::encode(t), sample});
            break;
        }
        case ZeroRate:
            exec(path, QStringLiteral("UPDATE Data_Sample SET SampleOffFs = 0 WHERE ID = ?"), key);
            break;
        case NegativeRate:
            exec(path, QStringLiteral("UPDATE Data_Sample SET SampleOffFs = -500000 WHERE ID = ?"), key);
            break;
        case AllSwitchedOff:
            // Switches off every recording of the station, since the loop runs over all its
            // samples.
            exec(path, QStringLiteral("UPDATE Data_Sample SET USE = 0 WHERE ID = ?"), key);
            break;
        }
    }

    QCOMPARE(open(path).size(), m_plan.lines);
    const QVector<Station> after = stations(path);
    QCOMPARE(after.size(), control.size());
    for (int i = 0; i < after.size(); ++i) {
        const Station &s = after.at(i);
        // Every other station must be sampled with exactly the control copy's bytes, whatever
        // happened to the target.
        if (s.id != target) {
            // The damage stays with its station.
            QCOMPARE(s.isSampled, 1);
            QCOMPARE(s.channels, control.at(i).channels);
            continue;
        }
        // The target is sampled exactly when the data table says it should be. In either case its
        // stored arrays must be well formed.
        QCOMPARE(s.isSampled == 1, processed);
        verifyWellFormed(s);
        // An unprocessed station must hold nothing in any of the nine columns, rather than a
        // partial result.
        if (!processed) {
            for (const QByteArray &c : s.channels)
                QVERIFY(c.isEmpty());
        }
        if (damage == TrailingBytes)
            QCOMPARE(s.channels, control.at(i).channels); // the partial value is ignored
    }

    // A second opening leaves every station as it is.
    QCOMPARE(open(path).size(), m_plan.lines);
    // The second opening must neither reprocess a station nor undo one: the sampled flags and the
    // bytes of every station stay as the first opening left them.
    const QVector<Station> again = stations(path);
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(again.at(i).isSampled, after.at(i).isSampled);
        QCOMPARE(again.at(i).channels, after.at(i).channels);
    }
}

void TestBadInput::surveyLayouts_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QVector<int>>("treeRows");
    // n is the number of stations per line in m_plan. treeRows is the expected number of point
    // rows under each of the two line rows.
    const int n = 4;
    QTest::newRow("duplicate station names")
        << QStringList{"UPDATE Data_Point SET NAME = (SELECT MIN(NAME) FROM Data_Point)"}
        << QVector<int>{n, n};
    QTest::newRow("a line of one station")
        << QStringList{"DELETE FROM Data_Point WHERE Data_LineID = (SELECT MAX(ID) FROM Data_Line) AND ID NOT IN "
                       "(SELECT MIN(ID) FROM Data_Point GROUP BY Data_LineID)"}
        << QVector<int>{n, 1};
    QTest::newRow("a line without stations")
        << QStringList{"DELETE FROM Data_Point WHERE Data_LineID = (SELECT MAX(ID) FROM Data_Line)"}
        << QVector<int>{n, 0};
    // Both lines remain with no points under them.
    QTest::newRow("no stations at all") << QStringList{"DELETE FROM Data_Point"} << QVector<int>{0, 0};
    QTest::newRow("huge and tiny station names")
        << QStringList{"UPDATE Data_Point SET NAME = 1e300 WHERE ID % 4 = 0",
                       "UPDATE Data_Point SET NAME = -1e300 WHERE ID % 4 = 1",
                       "UPDATE Data_Point SET NAME = 4e9 WHERE ID % 4 = 2",
                       "UPDATE Data_Point SET NAME = 1e-300 WHERE ID % 4 = 3"}
        << QVector<int>{n, n};
    QTest::newRow("huge line names")
        << QStringList{"UPDATE Data_Line SET NAME = 1e308 WHERE ID = (SELECT MIN(ID) FROM Data_Line)",
                       "UPDATE Data_Line SET NAME = -3e9 WHERE ID = (SELECT MAX(ID) FROM Data_Line)"}
        << QVector<int>{n, n};
}

void TestBadInput::surveyLayouts()
{
    QFETCH(QStringList, statements);
    QFETCH(QVector<int>, treeRows);
    const QString path = freshSurvey();
    for (const QString &sql : statements)
        exec(path, sql);

    // The tree must show the expected rows per line, and the table must hold exactly that many
    // stations in total, so none is lost or duplicated.
    QCOMPARE(open(path), treeRows);
    const QVector<Station> after = stations(path);
    int total = 0;
    for (int rows : treeRows)
        total += rows;
    QCOMPARE(after.size(), total);
    for (const Station &s : after) {
        QCOMPARE(s.isSampled, 1);
        verifyWellFormed(s);
        // Every remaining station must have processed data, even under the odd names.
        QVERIFY(!s.channels.first().isEmpty());
    }
}

void TestBadInput::calibrationNumberOutsideWorkingDirectory_data()
{
    QTest::addColumn<QString>("calibrateNo");
    QTest::addColumn<bool>("calibrated");
    // The survey's own number names the copied calibration file, so every station is calibrated.
    QTest::newRow("the survey's own file") << m_plan.calibrateNo << true;
    // Numbers written as paths, with either separator, must not reach ../escaped. No station is
    // calibrated, and each is marked -1.
    QTest::newRow("through a directory to the parent") << "sub/../../escaped" << false;
    QTest::newRow("backslash") << "sub\\..\\..\\escaped" << false;
}

void TestBadInput::calibrationNumberOutsideWorkingDirectory()
{
    QFETCH(QString, calibrateNo);
    QFETCH(bool, calibrated);
    const QString path = freshSurvey(true);
    // A calibration file the number could reach if it were taken as a path.
    QDir().mkpath(QStringLiteral("calibrate-sub"));
    QFile::copy(m_root.filePath(SurveyWriter::calibrationFileName(m_plan)), QStringLiteral("../escaped"));
    exec(path, QStringLiteral("UPDATE Data_Project SET CalibrateNo = ?"), {calibrateNo});

    QCOMPARE(open(path).size(), m_plan.lines);
    for (const Station &s : stations(path)) {
        QCOMPARE(s.isSampled, 1);
        QCOMPARE(s.isCalibrated, calibrated ? 1 : -1);
    }
    // Even a refused number must not produce a message.
    QVERIFY(m_user->messages.isEmpty());
}

void TestBadInput::badCalibrationFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    // sameAsGoodFile true means the stored rows must equal those opened with the good calibration
    // file. False means they must equal those opened with no calibration file at all.
    QTest::addColumn<bool>("sameAsGoodFile"); // otherwise: same as no calibration at all
    QFile good(m_root.filePath(SurveyWriter::calibrationFileName(m_plan)));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray text = good.readAll();
    // More than ten lines, so the one-line and reversed cases really differ from the whole file.
    QVERIFY(text.count('\n') > 10);
    QByteArray windows = text;
    windows.replace("\n", "\r\n");

    // The good file with CRLF endings and a UTF-8 byte order mark in front must still give exactly
    // the good result.
    QTest::newRow("windows line endings and byte order mark") << QByteArray("\xEF\xBB\xBF") + windows << true;
    QTest::newRow("garbage text") << QByteArray("calibration sheet\nunit seven, gain high\n") << false;
    QTest::newRow("one line") << text.left(text.indexOf('\n') + 1) << false;
    QTest::newRow("one field per line") << QByteArray("1.6\n3.2\n4.8\n6.4\n") << false;
    // The whole file repeated, so every time appears twice.
    QTest::newRow("duplicate times") << text + text << false;
    QByteArray unsorted;
    const QList<QByteArray> lines = text.split('\n');
    // The lines of the good file in reverse order, so the times run downwards.
    for (int i = lines.size() - 1; i >= 0; --i)
        unsorted += lines.at(i) + '\n';
    QTest::newRow("times descending") << unsorted << false;
}

void TestBadInput::badCalibrationFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, sameAsGoodFile);

    const QString withGood = freshSurvey(true);
    open(withGood);
    const QString withNone = freshSurvey(false);
    open(withNone);
    // Both references are opened before the damaged copy, each in its own directory.
    const QVector<Station> reference = stations(sameAsGoodFile ? withGood : withNone);
    // Guards the test itself: if calibration changed nothing, the two references would be equal
    // and every row would pass trivially.
    QVERIFY(stations(withGood).first().channels != stations(withNone).first().channels);

    const QString path = freshSurvey(false);
    // A relative name, so the file lands next to the survey in the directory freshSurvey made
    // current.
    QFile file(SurveyWriter::calibrationFileName(m_plan));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    QCOMPARE(open(path).size(), m_plan.lines);
    const QVector<Station> after = stations(path);
    QCOMPARE(after.size(), reference.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after.at(i).isSampled, 1);
        QCOMPARE(after.at(i).channels, reference.at(i).channels);
        // A curve that corrects nothing must not use up the station's one
        // calibration: a repaired file at the next open still applies.
        QCOMPARE(after.at(i).isCalibrated, sameAsGoodFile ? 1 : -1);
    }
    QVERIFY(m_user->messages.isEmpty());
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
