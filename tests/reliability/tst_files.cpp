// SPDX-License-Identifier: GPL-3.0-or-later
// Project files as they come from the field: empty, foreign, truncated,
// damaged, locked or read-only. None of them crashes the workstation, none
// is modified, none gets a backup copy, and the window stays without a
// project and says why. Saving and exporting that cannot write tell the user
// and keep the edits.
#include "DataModel_Index.h"
#include "DecayEdits.h"
#include "IndexActivation.h"
#include "SurveyBrowser.h"
#include "Form_1DGraph.h"
#include "LibKIVO.h"
#include "MainWindow.h"
#include "ProjectFileCheck.h"
#include "ScriptedUserInteraction.h"
#include "SurveyDocument.h"
#include "SurveyWriter.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The title as the window shows it: Qt drops the "[*]" placeholder, or shows
// "*" there while the window holds unsaved edits.
QString shownTitle(const QWidget *window)
{
    QString title = window->windowTitle();
    // Example: the title "p[*]" shows as "p*" while edits are unsaved and as "p" otherwise.
    return title.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
}

// The title of a window that has never held a project. kClosedTitle is the title after a project
// was opened and closed; expectNoProject compares with one of the two.
const QString kStartTitle = QStringLiteral("Tellurix OROVA-18 Data Process System");
const QString kClosedTitle = QStringLiteral("OROVA数据处理系统");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file and an empty one compare
    // equal here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // A fixture that cannot be written ends the whole run through qFatal, not a single test
    // failure, because no verdict on it would mean anything.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Runs SQL on its own connection that is closed again at once.
void execSql(const QString &path, const QStringList &statements)
{
    // A fresh UUID name per call, so this connection never collides with a ForeignLock or another
    // helper connection that is alive at the same time.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(db);
        for (const QString &s : statements) {
            // Any failing statement is fatal: a fixture half-built by SQL would be tested as
            // something it is not.
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Everything in a directory, with the content's hash: a refused file must
// leave the directory exactly as it was (no backup, journal or temporary).
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> entries;
    // Hidden entries are included, so a dot-file left by the code under test also shows. A
    // directory entry reads as empty and still appears by name.
    const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        entries.insert(name, QCryptographicHash::hash(readAll(dir + QLatin1Char('/') + name), QCryptographicHash::Sha1));
    return entries;
}

// While alive, file access is checked as for an ordinary user: root ignores
// permission bits, so a read-only file would not be read-only to it.
class Unprivileged
{
public:
    Unprivileged()
    {
        // Acts only when running as root; otherwise the ordinary permission bits already apply.
        // The group is dropped first, since setegid needs the privilege the uid change gives up.
        if (geteuid() == 0)
            m_active = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        if (m_active) {
            // Reversed order: the uid must be root again before the group can be set back. A
            // failure aborts the run rather than leaving later tests unprivileged.
            if (seteuid(0) != 0 || setegid(0) != 0)
                qFatal("cannot return to the original user");
        }
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

private:
    bool m_active = false;
};

// Another program's connection that holds a lock on the project file.
class ForeignLock
{
public:
    // Each step runs only if every earlier one succeeded, and ok() reports the result. The
    // connection stays registered under m_name after the constructor, so its transaction stays
    // open.
    ForeignLock(const QString &path, bool exclusive) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Fails at once instead of waiting if the file is already locked.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        m_ok = db.open();
        QSqlQuery q(db);
        // In SQLite, BEGIN IMMEDIATE takes the write lock and still lets readers in. BEGIN
        // EXCLUSIVE also keeps readers out in rollback-journal mode.
        m_ok = m_ok && q.exec(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
        // A pending write: the lock stays until this connection ends.
        m_ok = m_ok && q.exec(QStringLiteral("UPDATE Data_Line SET NOTE = NOTE"));
    }
    ~ForeignLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            // Rolling back leaves the file as it was, which inspectLocked checks byte for byte
            // against the template.
            db.rollback();
            db.close();
        }
        // Removed only after the inner block has released the last handle to the connection.
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }

private:
    QString m_name;
    bool m_ok = false;
};

// Each value is one kind of file that makeFixture builds. inspect_data pairs each with the verdict
// ProjectFileCheck must give.
enum Fixture {
    NoFile,
    Directory,
    ZeroLength,
    RandomBytes,
    TextFile,
    HeaderOnly,
    TruncatedHalf,
    TruncatedOnePage,
    CorruptPage,
    ForeignDatabase,
    EmptyDatabase,
    TableMissing,
    KeyColumnMissing,
    ViewInsteadOfTable,
    ValidProject,
    LowerCaseTables,
    ColumnsMissing,
    TextInBlobColumn
};

} // namespace

// Both types travel through QTest data columns, so both must be metatypes.
Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(ProjectFileCheck::Verdict)

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The inspection alone.
    void inspect_data();
    void inspect();
    void inspectOddFileNames_data();
    void inspectOddFileNames();
    void inspectLocked_data();
    void inspectLocked();
    void inspectReadOnly_data();
    void inspectReadOnly();

    // Open through the main window.
    void refusedOpen_data();
    void refusedOpen();
    void refusedOpenAfterClose();
    void refusedLockedOrReadOnlyOpen_data();
    void refusedLockedOrReadOnlyOpen();
    void acceptedOddProjectsOpen_data();
    void acceptedOddProjectsOpen();

    // Save and export that cannot write.
    void saveThatCannotWrite_data();
    void saveThatCannotWrite();
    void exportThatCannotWrite_data();
    void exportThatCannotWrite();

private:
    QString makeFixture(Fixture fixture, const QString &name);
    void openInWindow(const QString &path);
    void expectNoProject(const QString &title) const;
    // Finds one of the window's actions by object name.
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(name); }
    QList<QByteArray> pointRow(const QString &path, int id) const;

    QTemporaryDir m_root;
    // Path of the project written once in initTestCase. Fixtures copy or damage its bytes.
    QString m_template;
    QString m_previousDir;
    // A new temporary directory per test, created in init and deleted in cleanup, so fixtures and
    // snapshots of one test never see another's files.
    QTemporaryDir *m_dir = nullptr;
    ScriptedUserInteraction *m_user = nullptr;
    // Null until a test or openInWindow creates the window. It is reused within a test and deleted
    // in cleanup.
    MainWindow *m_window = nullptr;
};

void TestFiles::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_previousDir = QDir::currentPath();
    SurveyPlan plan;
    plan.lines = 2;
    plan.stations = 4;
    plan.recordings = 2;
    plan.values = 150;
    m_template = m_root.filePath(QStringLiteral("template.OROVA"));
    QString error;
    // A write failure is reported with the writer's own error text.
    QVERIFY2(SurveyWriter::write(plan, m_template, &error), qPrintable(error));
}

void TestFiles::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Reachable for the unprivileged user of the read-only cases.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // Relative names, such as history.ini in refusedOpenAfterClose, resolve inside the test's own
    // directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_user = new ScriptedUserInteraction;
}

void TestFiles::cleanup()
{
    // m_window may be null here; deleting a null pointer does nothing.
    delete m_window;
    m_window = nullptr;
    delete m_user;
    m_user = nullptr;
    QDir::setCurrent(m_previousDir);
    // Owner-only permissions are put back before QTemporaryDir removes the directory.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    delete m_dir;
    m_dir = nullptr;
}

QString TestFiles::makeFixture(Fixture fixture, const QString &name)
{
    // The path is returned even for NoFile, for which nothing is created.
    const QString path = m_dir->filePath(name);
    const QByteArray project = readAll(m_template);
    switch (fixture) {
    case NoFile:
        break;
    case Directory:
        QDir().mkpath(path);
        break;
    case ZeroLength:
        writeAll(path, QByteArray());
        break;
    case RandomBytes: {
        // 8192 bytes from a fixed seed and a shift-and-xor step, so the same noise is produced on
        // every run.
        QByteArray noise(8192, '\0');
        quint32 x = 2463534242u;
        for (char &c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        writeAll(path, noise);
        break;
    }
    case TextFile:
        writeAll(path, QByteArray("line,point,value\n1,100,0.5\n"));
        break;
    case HeaderOnly:
        // The first 100 bytes, the length of the SQLite file header, and nothing after them.
        writeAll(path, project.left(100));
        break;
    case TruncatedHalf:
        writeAll(path, project.left(project.size() / 2));
        break;
    case TruncatedOnePage:
        // Only the first 4096 bytes of the project.
        writeAll(path, project.left(4096));
        break;
    case CorruptPage: {
        // Garbage over the b-tree pages behind the schema page.
        QByteArray damaged = project;
        // Example: in a 12288-byte file, bytes 4096 to 4159 and 8192 to 8255 are overwritten; the
        // first 4096 bytes stay intact.
        for (int i = 4096; i < damaged.size(); i += 4096)
            for (int j = 0; j < 64 && i + j < damaged.size(); ++j)
                damaged[i + j] = char(0xA5 ^ j);
        writeAll(path, damaged);
        break;
    }
    case ForeignDatabase:
        // A sound SQLite file whose only table is unrelated to a project.
        execSql(path, {QStringLiteral("CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT, phone TEXT)"),
                       QStringLiteral("INSERT INTO contacts (name, phone) VALUES ('Ann', '555-0100')")});
        break;
    case EmptyDatabase:
        // An SQLite file with a header and no tables.
        execSql(path, {QStringLiteral("PRAGMA user_version = 7")});
        break;
    case TableMissing:
        writeAll(path, project);
        // The project without its Data_Sample table.
        execSql(path, {QStringLiteral("DROP TABLE Data_Sample")});
        break;
    case KeyColumnMissing:
        writeAll(path, project);
        // Rebuilds Data_WorkSet from just WorkConfig and SendCoil_Len, so every other column of
        // the original table is gone.
        execSql(path, {QStringLiteral("CREATE TABLE Data_WorkSet2 AS SELECT WorkConfig, SendCoil_Len FROM Data_WorkSet"),
                       QStringLiteral("DROP TABLE Data_WorkSet"),
                       QStringLiteral("ALTER TABLE Data_WorkSet2 RENAME TO Data_WorkSet")});
        break;
    case ViewInsteadOfTable:
        writeAll(path, project);
        // Data_Project still answers queries, but it is a view and not a table.
        execSql(path, {QStringLiteral("ALTER TABLE Data_Project RENAME TO Data_Project_Old"),
                       QStringLiteral("CREATE VIEW Data_Project AS SELECT * FROM Data_Project_Old")});
        break;
    case ValidProject:
        writeAll(path, project);
        break;
    case LowerCaseTables:
        writeAll(path, project);
        // The rename passes through tmp_line so that the stored name ends up differing from
        // Data_Line only in case.
        execSql(path, {QStringLiteral("ALTER TABLE Data_Line RENAME TO tmp_line"),
                       QStringLiteral("ALTER TABLE tmp_line RENAME TO data_line")});
        break;
    case ColumnsMissing:
        // An older instrument: no 20-per-decade columns yet.
        writeAll(path, project);
        execSql(path, {QStringLiteral("ALTER TABLE Data_Point DROP COLUMN DATA_RECV_LOG20"),
                       QStringLiteral("ALTER TABLE Data_Point DROP COLUMN DATA_RECV_LOG20RAW"),
                       QStringLiteral("ALTER TABLE Data_Point DROP COLUMN DATA_TIMERECV_LOG20")});
        break;
    case TextInBlobColumn:
        // Another tool wrote text where recordings are stored.
        writeAll(path, project);
        // Text in DATA_RECV of the three samples with the lowest IDs. The rest of the project is
        // unchanged.
        execSql(path, {QStringLiteral("UPDATE Data_Sample SET DATA_RECV = 'not a recording' "
                                      "WHERE ID IN (SELECT ID FROM Data_Sample ORDER BY ID LIMIT 3)")});
        break;
    }
    return path;
}

void TestFiles::openInWindow(const QString &path)
{
    if (!m_window)
        m_window = new MainWindow;
    // The queued path answers the file dialog that the Open action asks for.
    m_user->openAnswers.enqueue(path);
    action("actionOpen")->trigger();
}

void TestFiles::expectNoProject(const QString &title) const
{
    // No project means all of these together: the given title, Open enabled, Close disabled, no
    // session and an empty index tree.
    QCOMPARE(shownTitle(m_window), title);
    QVERIFY(action("actionOpen")->isEnabled());
    QVERIFY(!action("actionClose")->isEnabled());
    QVERIFY(!m_window->session());
    QCOMPARE(m_window->dataModelIndex()->rowCount(), 0);
}

// ---- the inspection -----------------------------------------------------------

void TestFiles::inspect_data()
{
    QTest::addColumn<Fixture>("fixture");
    // One row per fixture. The verdict is the only one accepted.
    QTest::addColumn<ProjectFileCheck::Verdict>("verdict");

    QTest::newRow("no file") << NoFile << ProjectFileCheck::Missing;
    QTest::newRow("directory") << Directory << ProjectFileCheck::NotAFile;
    QTest::newRow("zero length") << ZeroLength << ProjectFileCheck::Empty;
    QTest::newRow("random bytes") << RandomBytes << ProjectFileCheck::NotDatabase;
    QTest::newRow("text file") << TextFile << ProjectFileCheck::NotDatabase;
    QTest::newRow("header only") << HeaderOnly << ProjectFileCheck::Damaged;
    QTest::newRow("truncated half") << TruncatedHalf << ProjectFileCheck::Damaged;
    QTest::newRow("truncated one page") << TruncatedOnePage << ProjectFileCheck::Damaged;
    QTest::newRow("corrupt pages") << CorruptPage << ProjectFileCheck::Damaged;
    QTest::newRow("other application") << ForeignDatabase << ProjectFileCheck::NotProject;
    QTest::newRow("database without tables") << EmptyDatabase << ProjectFileCheck::NotProject;
    QTest::newRow("table missing") << TableMissing << ProjectFileCheck::BadStructure;
    QTest::newRow("key column missing") << KeyColumnMissing << ProjectFileCheck::BadStructure;
    QTest::newRow("view for a table") << ViewInsteadOfTable << ProjectFileCheck::BadStructure;
    QTest::newRow("valid project") << ValidProject << ProjectFileCheck::Usable;
    QTest::newRow("lower-case table names") << LowerCaseTables << ProjectFileCheck::Usable;
    QTest::newRow("columns missing") << ColumnsMissing << ProjectFileCheck::Usable;
    QTest::newRow("text in a blob column") << TextInBlobColumn << ProjectFileCheck::Usable;
}

void TestFiles::inspect()
{
    QFETCH(Fixture, fixture);
    QFETCH(ProjectFileCheck::Verdict, verdict);

    const QString path = makeFixture(fixture, QStringLiteral("p.OROVA"));
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    const ProjectFileCheck::Result result = ProjectFileCheck::inspect(path, 200);
    QVERIFY2(result.verdict == verdict,
             qPrintable(QStringLiteral("%1 (%2)")
                            .arg(QLatin1String(ProjectFileCheck::verdictName(result.verdict)), result.detail)));
    // The inspection writes nothing, whatever it finds.
    QCOMPARE(snapshot(m_dir->path()), before);
    // For NoFile the file must still be missing afterwards, so the inspection did not create it.
    QVERIFY(!QFile::exists(path) || fixture != NoFile);

    const QString text = ProjectFileCheck::message(result, path);
    // The message is empty exactly when the file is usable. Otherwise it must name the path.
    QCOMPARE(text.isEmpty(), result.usable());
    if (!result.usable())
        QVERIFY(text.contains(path));
}

// The inspection opens the file by a URI (to name the reader it uses): the
// characters a URI gives a meaning must still name the file itself.
void TestFiles::inspectOddFileNames_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ProjectFileCheck::Verdict>("verdict");

    // Names with the URI characters ?, #, %, & and =, a non-ASCII name, and one that begins like a
    // URI scheme.
    const QStringList names = {QStringLiteral("survey ? line#3.OROVA"), QStringLiteral("100%25 done&x=1.OROVA"),
                               QStringLiteral("测线 二.OROVA"), QStringLiteral("file:p.OROVA")};
    for (const QString &name : names) {
        // Each name gets a valid row and a truncated row, so a name that reached a different file
        // would show up in either verdict.
        QTest::addRow("valid: %s", qPrintable(name)) << ValidProject << name << ProjectFileCheck::Usable;
        QTest::addRow("truncated: %s", qPrintable(name)) << TruncatedHalf << name << ProjectFileCheck::Damaged;
    }
}

void TestFiles::inspectOddFileNames()
{
    QFETCH(Fixture, fixture);
    QFETCH(QString, name);
    QFETCH(ProjectFileCheck::Verdict, verdict);

    const QString path = makeFixture(fixture, name);
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());
    const ProjectFileCheck::Result result = ProjectFileCheck::inspect(path, 200);
    QVERIFY2(result.verdict == verdict,
             qPrintable(QStringLiteral("%1 (%2)")
                            .arg(QLatin1String(ProjectFileCheck::verdictName(result.verdict)), result.detail)));
    QCOMPARE(snapshot(m_dir->path()), before);

    // A name relative to the working directory names the same file.
    const QString previous = QDir::currentPath();
    // The working directory is set explicitly and then restored, so the relative name resolves
    // against m_dir whatever changed the current directory before.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const ProjectFileCheck::Verdict relative = ProjectFileCheck::inspect(name, 200).verdict;
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(relative, verdict);
    QCOMPARE(snapshot(m_dir->path()), before);
}

void TestFiles::inspectLocked_data()
{
    QTest::addColumn<bool>("exclusive");
    // writing holds BEGIN IMMEDIATE and committing holds BEGIN EXCLUSIVE. Both must give InUse.
    QTest::newRow("writing") << false;
    QTest::newRow("committing") << true;
}

void TestFiles::inspectLocked()
{
    QFETCH(bool, exclusive);
    const QString path = makeFixture(ValidProject, QStringLiteral("p.OROVA"));
    {
        ForeignLock lock(path, exclusive);
        QVERIFY(lock.ok());
        // Inspected while the other connection still holds its transaction.
        QCOMPARE(ProjectFileCheck::inspect(path, 100).verdict, ProjectFileCheck::InUse);
    }
    // After the lock's rollback the bytes equal the template, so neither side changed the file.
    QCOMPARE(readAll(path), readAll(m_template));
    // Once the other program lets go, the file is a project again.
    QCOMPARE(ProjectFileCheck::inspect(path, 100).verdict, ProjectFileCheck::Usable);
}

void TestFiles::inspectReadOnly_data()
{
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only directory") << true;
}

void TestFiles::inspectReadOnly()
{
    QFETCH(bool, readOnlyDirectory);
    const QString dir = m_dir->filePath(QStringLiteral("card"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/p.OROVA");
    QVERIFY(QFile::copy(m_template, path));
    // all, readable and browsable are the three permission sets the two cases combine.
    const auto all = QFileDevice::Permissions(0x7777);
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto browsable = readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // In the read-only directory case the file itself stays writable, but the directory refuses
    // new entries such as a journal.
    QVERIFY(QFile::setPermissions(path, readOnlyDirectory ? all : readable));
    QVERIFY(QFile::setPermissions(dir, readOnlyDirectory ? browsable : all));

    ProjectFileCheck::Result result;
    {
        // Unprivileged only around the inspection, so the test can restore the permissions
        // afterwards.
        Unprivileged user;
        result = ProjectFileCheck::inspect(path, 100);
    }
    // Restored before any check can return, so cleanup can still remove the directory.
    QFile::setPermissions(dir, all);
    QVERIFY2(result.verdict == ProjectFileCheck::ReadOnly,
             qPrintable(QStringLiteral("%1 (%2)")
                            .arg(QLatin1String(ProjectFileCheck::verdictName(result.verdict)), result.detail)));
    QCOMPARE(readAll(path), readAll(m_template));
    // Exactly the project file remains in the directory: no journal, no backup.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.OROVA")});
}

// ---- open ------------------------------------------------------------------

void TestFiles::refusedOpen_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::newRow("zero length") << ZeroLength;
    QTest::newRow("random bytes") << RandomBytes;
    QTest::newRow("truncated") << TruncatedHalf;
    QTest::newRow("corrupt pages") << CorruptPage;
    QTest::newRow("other application") << ForeignDatabase;
    QTest::newRow("database without tables") << EmptyDatabase;
    QTest::newRow("table missing") << TableMissing;
    QTest::newRow("key column missing") << KeyColumnMissing;
    QTest::newRow("directory") << Directory;
}

void TestFiles::refusedOpen()
{
    QFETCH(Fixture, fixture);
    const QString path = makeFixture(fixture, QStringLiteral("x.OROVA"));
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    openInWindow(path);

    // This window has never held a project, so the start title must remain.
    expectNoProject(kStartTitle);
    // Exactly one critical message with the open dialog's title, naming the refused path and shown
    // with the window as its parent.
    QCOMPARE(m_user->messages.size(), 1);
    QCOMPARE(m_user->messages.at(0).kind, QStringLiteral("critical"));
    QCOMPARE(m_user->messages.at(0).title, QStringLiteral("打开工程"));
    QVERIFY(m_user->messages.at(0).text.contains(path));
    QVERIFY(m_user->messages.at(0).hasParent);
    // Unchanged, no backup copy, no history entry: nothing that a later
    // good copy of the file would be measured against.
    QCOMPARE(snapshot(m_dir->path()), before);

    // The window is ready for a real project.
    const QString good = makeFixture(ValidProject, QStringLiteral("good.OROVA"));
    openInWindow(good);
    // The same window then takes a valid project: title with the path, a session, and two line
    // rows for the two lines of the plan.
    QCOMPARE(shownTitle(m_window), QStringLiteral("OROVA系统 -- ") + good);
    QVERIFY(m_window->session());
    QCOMPARE(m_window->dataModelIndex()->rowCount(), 2);
}

void TestFiles::refusedOpenAfterClose()
{
    // After a project was open and closed, a refused file never gets the
    // title of an open project, nor the old project's.
    const QString good = makeFixture(ValidProject, QStringLiteral("good.OROVA"));
    openInWindow(good);
    QVERIFY(m_window->session());
    action("actionClose")->trigger();
    // The history entry is read after the good project was closed. The refused open must leave it
    // exactly as it is.
    const QString history = QSettings(QStringLiteral("history.ini"), QSettings::IniFormat)
                                .value(QStringLiteral("historypath"))
                                .toString();

    const QString bad = makeFixture(ForeignDatabase, QStringLiteral("bad.OROVA"));
    const QByteArray content = readAll(bad);
    openInWindow(bad);
    // A window that once held a project shows kClosedTitle after a refusal, not the title of any
    // project.
    expectNoProject(kClosedTitle);
    QCOMPARE(readAll(bad), content);
    // A refused file gets no backup copy, unlike the accepted projects in acceptedOddProjectsOpen.
    QVERIFY(!QFile::exists(MainWindow::backupFileName(bad)));
    QCOMPARE(QSettings(QStringLiteral("history.ini"), QSettings::IniFormat).value(QStringLiteral("historypath")).toString(),
             history);
}

void TestFiles::refusedLockedOrReadOnlyOpen_data()
{
    QTest::addColumn<QString>("condition");
    QTest::newRow("locked") << QStringLiteral("locked");
    QTest::newRow("read-only file") << QStringLiteral("file");
    QTest::newRow("read-only directory") << QStringLiteral("directory");
}

void TestFiles::refusedLockedOrReadOnlyOpen()
{
    QFETCH(QString, condition);
    // The window is made before the lock or the identity change, so that only the open itself runs
    // under them.
    m_window = new MainWindow;
    const QString dir = m_dir->filePath(QStringLiteral("card"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/x.OROVA");
    QVERIFY(QFile::copy(m_template, path));
    const auto all = QFileDevice::Permissions(0x7777);
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto browsable = readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(path, condition == QLatin1String("file") ? readable : all));
    QVERIFY(QFile::setPermissions(dir, condition == QLatin1String("directory") ? browsable : all));

    if (condition == QLatin1String("locked")) {
        // The lock exists only while the open runs and is released at the end of the block.
        ForeignLock lock(path, true);
        QVERIFY(lock.ok());
        openInWindow(path);
    } else {
        Unprivileged user;
        openInWindow(path);
    }
    // Restored before the checks, so an early return from a failed check does not leave the
    // directory unwritable.
    QFile::setPermissions(dir, all);

    expectNoProject(kStartTitle);
    QCOMPARE(m_user->messages.size(), 1);
    QCOMPARE(m_user->messages.at(0).kind, QStringLiteral("critical"));
    QVERIFY(m_user->messages.at(0).text.contains(path));
    QCOMPARE(readAll(path), readAll(m_template));
    // Only the project file remains in the directory: no journal, no backup.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.OROVA")});
}

void TestFiles::acceptedOddProjectsOpen_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::newRow("lower-case table names") << LowerCaseTables;
    QTest::newRow("columns missing") << ColumnsMissing;
    QTest::newRow("text in a blob column") << TextInBlobColumn;
}

void TestFiles::acceptedOddProjectsOpen()
{
    // Projects that are unusual but still projects open, and a later look
    // at the file with another connection finds it sound.
    QFETCH(Fixture, fixture);
    const QString path = makeFixture(fixture, QStringLiteral("x.OROVA"));
    openInWindow(path);
    QCOMPARE(shownTitle(m_window), QStringLiteral("OROVA系统 -- ") + path);
    QCOMPARE(m_window->dataModelIndex()->rowCount(), 2);
    // An accepted project gets a backup copy, unlike the refused ones.
    QVERIFY(QFile::exists(MainWindow::backupFileName(path)));
    action("actionClose")->trigger();

    // The file must still be a usable project after the window has worked on it and closed it.
    QCOMPARE(ProjectFileCheck::inspect(path, 100).verdict, ProjectFileCheck::Usable);
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Every station is complete or untouched; the text recordings made
        // no station half-written.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT count(*) FROM Data_Point WHERE (IsSampled = 1) != (DATA_RECV_OV18 IS NOT NULL AND "
            "DATA_RECV_LOG10 IS NOT NULL AND DATA_RECV_LOG20 IS NOT NULL AND DATA_TIMERECV_LOG20 IS NOT NULL)")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // At least one station was processed, so the previous query did not pass merely because
        // nothing was sampled.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM Data_Point WHERE IsSampled = 1")));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > 0);
        // The active statement is finished before close, so no handle outlives the connection when
        // it is removed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// ---- save and export -------------------------------------------------------

QList<QByteArray> TestFiles::pointRow(const QString &path, int id) const
{
    QList<QByteArray> row;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // Columns 2 to 4 hold the three families in the order OV18, LOG10, LOG20. The check
            // after the second save takes column 2 + mode.
            q.prepare(QStringLiteral("SELECT NAME, USE, DATA_RECV_OV18, DATA_RECV_LOG10, DATA_RECV_LOG20 "
                                     "FROM Data_Point WHERE ID = ?"));
            q.addBindValue(id);
            if (q.exec() && q.next()) {
                for (int i = 0; i < 5; ++i)
                    row << q.value(i).toByteArray();
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // An empty list when the open fails or no row matches, which the size checks against 5 catch.
    return row;
}

void TestFiles::saveThatCannotWrite_data()
{
    QTest::addColumn<QString>("condition");
    QTest::newRow("locked") << QStringLiteral("locked");
    QTest::newRow("read-only") << QStringLiteral("read-only");
    QTest::newRow("disk full") << QStringLiteral("full");
}

void TestFiles::saveThatCannotWrite()
{
    QFETCH(QString, condition);
    const QString dir = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/x.OROVA");
    QVERIFY(QFile::copy(m_template, path));
    openInWindow(path);
    QVERIFY(m_window->session());

    // Show the first station of the first line and double its values.
    SurveyBrowser *browser = m_window->document()->browser();
    browser->select(0, 0, -1);
    m_window->indexActivation()->activate(0, 0, -1, m_window->invParam());
    QCOMPARE(m_window->currentLine(), 0);
    QCOMPARE(m_window->currentPoint(), 0);
    auto *form = m_window->findChild<Form_1DGraph *>();
    QVERIFY(form);
    QtCharts::QScatterSeries *shown = form->decayPoints();
    QVERIFY(shown && shown->count() > 0);
    // The edit goes where a drag puts it, into the document's edit buffer;
    // the view draws it.
    QVector<double> doubled;
    // The new values are the shown ones doubled, so the saved column must differ from the stored
    // one.
    for (int i = 0; i < shown->count(); ++i)
        doubled.append(shown->at(i).y() * 2);
    m_window->document()->decayEdits()->setValues(doubled);
    // The view's points are read back after the edit. Both later checks require exactly these
    // points to stay on screen.
    const QVector<QPointF> edited = shown->pointsVector();
    QCOMPARE(edited.size(), doubled.size());
    QCOMPARE(edited.first().y(), doubled.first());

    KIVO_Collection<Data_Line> *lines = m_window->document()->lines();
    Data_Line *line = lines->at(0);
    // The station's database ID is taken from the document's first line, so pointRow reads the
    // same row the form shows.
    const int pointId = line->refDataPoint()->at(0)->id();
    // The row as stored before any save, compared with the file after the failed save.
    const QList<QByteArray> stored = pointRow(path, pointId);
    QCOMPARE(stored.size(), 5);

    {
        QScopedPointer<ForeignLock> lock;
        QScopedPointer<Unprivileged> user;
        struct rlimit previous;
        // The current limit is kept so it can be restored right after the save.
        getrlimit(RLIMIT_FSIZE, &previous);
        // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of
        // ending the process.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (condition == QLatin1String("locked")) {
            // A non-exclusive lock: the other connection holds the write lock, so the Save cannot
            // commit.
            lock.reset(new ForeignLock(path, false));
            QVERIFY(lock->ok());
        } else if (condition == QLatin1String("read-only")) {
            // The card's write protection, switched on while the project is
            // open: no journal can be created next to the file.
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
            // Dropped after the permissions are changed; as root the directory would still be
            // writable.
            user.reset(new Unprivileged);
        } else {
            // No room for a single byte more in any file.
            struct rlimit full = previous;
            full.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &full);
        }

        action("actionSave")->trigger();

        // The limit and the signal handler are restored first, so the checks and the second Save
        // run under normal conditions.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        // Back to the original user before the permissions are reset, since the unprivileged user
        // cannot change the directory's permissions.
        user.reset();
        QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
    }

    // Exactly one critical message, shown with the window as its parent. The lock ends with this
    // block, before the second Save.
    QCOMPARE(m_user->messages.size(), 1);
    QCOMPARE(m_user->messages.at(0).kind, QStringLiteral("critical"));
    QVERIFY(m_user->messages.at(0).hasParent);
    // The edits are still on screen, the file still holds the old values.
    QCOMPARE(form->decayPoints()->pointsVector(), edited);
    QCOMPARE(pointRow(path, pointId), stored);

    // With the obstacle gone the same Save writes the kept edits.
    action("actionSave")->trigger();
    // The second Save succeeds, so no further message is added.
    QCOMPARE(m_user->messages.size(), 1);
    const QList<QByteArray> saved = pointRow(path, pointId);
    QCOMPARE(saved.size(), 5);
    const int mode = m_window->document()->browser()->mode();
    // The column of the family currently shown changed. The test compares only that column with
    // the one stored before.
    QVERIFY(saved.at(2 + mode) != stored.at(2 + mode));
    QCOMPARE(form->decayPoints()->pointsVector(), edited);
}

void TestFiles::exportThatCannotWrite_data()
{
    QTest::addColumn<QString>("target");
    // Writing to /dev/full fails with "no space left". A path under a directory that does not
    // exist cannot be created at all.
    QTest::newRow("disk full") << QStringLiteral("/dev/full");
    QTest::newRow("missing directory") << QStringLiteral("missing/dir");
}

void TestFiles::exportThatCannotWrite()
{
    QFETCH(QString, target);
    m_window = new MainWindow;
    // Emitted with one entry in each of the signal's two lists before any export is tried.
    emit m_window->document()->browser()->DeliverLineInvdataList({{100, {0, -10, -20}, {50, 60, 70}}},
                                                            {{100, {0, -10, -20}, {50, 60, 70}}});
    // One export for each suffix. The messages are cleared each round, so each export must report
    // exactly one critical message of its own.
    for (const char *suffix : {".1d.dat", ".2d.dat"}) {
        QString fileName = m_dir->filePath(QStringLiteral("out") + QLatin1String(suffix));
        if (target.startsWith(QLatin1Char('/'))) {
            // Any earlier file is removed first, since QFile::link does not replace an existing
            // file.
            QFile::remove(fileName);
            QVERIFY(QFile::link(target, fileName));
        } else {
            fileName = m_dir->filePath(target + QStringLiteral("/out") + QLatin1String(suffix));
        }
        m_user->messages.clear();
        // The queued name answers the save dialog that Export asks for.
        m_user->saveAnswers.enqueue(fileName);
        action("actionExport")->trigger();
        QCOMPARE(m_user->messages.size(), 1);
        QCOMPARE(m_user->messages.at(0).kind, QStringLiteral("critical"));
    }
}

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
