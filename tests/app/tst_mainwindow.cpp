// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's frame and its project actions: Open with the one-time
// backup copy, Close, Save, Exit, the title and the enabled states.
#include "DataModel_Index.h"
#include "LoadedSurvey.h"
#include "SurveyBrowser.h"
#include "Data_Line.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "MainWindow.h"
#include "SurveyDocument.h"
#include "../dialogs/ScriptedUserInteraction.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// The title as the window shows it: Qt drops the "[*]" placeholder, or shows
// "*" there while the window holds unsaved edits.
QString shownTitle(const QWidget *window)
{
    // Checks the main window's layout, its project actions and the backup copy made when a project
    // is opened. Each test runs in a fresh temporary folder made the current directory. A
    // ScriptedUserInteraction answers file dialogs from openAnswers and records openRequests and
    // messages, and MainWindow is built after it. open() queues one answer and triggers Open, so
    // an empty answer stands for a cancelled dialog. makeProject() writes a minimal SQLite file
    // that opening changes, which lets the tests tell the backup from the worked-on file by
    // content.
    QString title = window->windowTitle();
    return title.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
}
const QString kStartTitle = QStringLiteral("Tellurix OROVA-18 Data Process System");
const QString kClosedTitle = QStringLiteral("OROVA数据处理系统");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which never equals a real project's
    // bytes.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Object names of the actions in a menu or tool bar; "" for a separator, the
// menu's name for a submenu.
QStringList actionNames(const QList<QAction *> &actions)
{
    QStringList names;
    // An action with neither an object name nor a submenu also shows as "", the same as a
    // separator.
    for (QAction *a : actions)
        names << (a->isSeparator()             ? QString()
                  : !a->objectName().isEmpty() ? a->objectName()
                  : a->menu()                  ? a->menu()->objectName()
                                               : QString());
    return names;
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void menusAndToolBar();
    void actionTexts_data();
    void actionTexts();
    void displayToggle();

    void openAndClose();
    void openStartsInLastDirectory();
    void openCancelled();
    void backupName_data();
    void backupName();
    void backupCopy_data();
    void backupCopy();
    void backupMadeOnlyOnce();
    void existingBackupLeftUntouched();
    void failedBackupOpensNothing();
    void unreadableProjectOpensNothing();
    void notADatabase_data();
    void notADatabase();
    void deliveredSelectionIsTheDocuments();
    void exitClosesWindow();

private:
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(name); }
    QString makeProject(const QString &name) const;
    QString writeFile(const QString &name, const QByteArray &content) const;
    void open(const QString &path);
    QStringList directoryEntries() const;
    void expectNoProject(const QString &title) const;

    // Created in init() and deleted in cleanup(), so each test function starts with a new folder,
    // script and window.
    QTemporaryDir *m_dir = nullptr;
    QString m_previousDir;
    ScriptedUserInteraction *m_user = nullptr;
    MainWindow *m_window = nullptr;
};

void TestMainWindow::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    // Settings files and the first Open dialog use the current directory, so it is switched to the
    // temporary folder before the window is built.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_user = new ScriptedUserInteraction;
    m_window = new MainWindow;
}

void TestMainWindow::cleanup()
{
    // The window is deleted before the script, and the old directory is restored before the folder
    // is deleted, so the next test does not start inside a removed directory.
    delete m_window;
    m_window = nullptr;
    delete m_user;
    m_user = nullptr;
    QDir::setCurrent(m_previousDir);
    delete m_dir;
    m_dir = nullptr;
}

// A small project file: the five survey tables with their keys only. Opening
// it adds the missing columns and a default project row, so its bytes change.
QString TestMainWindow::makeProject(const QString &name) const
{
    const QString path = m_dir->filePath(name);
    // A connection name per file keeps two fixtures from sharing one QSqlDatabase connection.
    const QString connection = QStringLiteral("fixture-") + name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot create %s", qPrintable(path));
        QSqlQuery q(db);
        for (const char *table : {"Data_Project", "Data_WorkSet", "Data_Line", "Data_Point", "Data_Sample"}) {
            if (!q.exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT)").arg(table)))
                qFatal("cannot fill %s", qPrintable(path));
        }
        db.close();
    }
    // The database handle lives only in the block above, so no QSqlDatabase object still refers to
    // the connection when it is removed.
    QSqlDatabase::removeDatabase(connection);
    return path;
}

QString TestMainWindow::writeFile(const QString &name, const QByteArray &content) const
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // A short write is fatal as well, so no test runs against a partly written file.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestMainWindow::open(const QString &path)
{
    // One queued answer per trigger; an empty path stands for a cancelled dialog.
    m_user->openAnswers.enqueue(path);
    action("actionOpen")->trigger();
}

QStringList TestMainWindow::directoryEntries() const
{
    // Hidden entries are counted too, so any stray backup or settings file shows up in the
    // comparisons.
    return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void TestMainWindow::expectNoProject(const QString &title) const
{
    QCOMPARE(shownTitle(m_window), title);
    QVERIFY(action("actionOpen")->isEnabled());
    QVERIFY(!action("actionClose")->isEnabled());
    QVERIFY(!m_window->session());
}

void TestMainWindow::startState()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(m_window->size(), QSize(830, 641));
    expectNoProject(kStartTitle);
    // These actions are enabled before any project is open, unlike Close.
    for (const char *name : {"actionExport", "actionInv_Setting", "actionTrace_Setting", "actionSave",
                             "actionExit", "actionDisplaySetting", "actionGridParamSetting",
                             "actionDisplayContours"})
        QVERIFY2(action(name)->isEnabled(), name);

    auto *dock = m_window->findChild<QDockWidget *>("dockWidget");
    QVERIFY(dock);
    QCOMPARE(m_window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QVERIFY(m_window->findChild<QWidget *>("Form_ProjectIndex"));
    QCOMPARE(m_window->findChild<QWidget *>("Form_ProjectIndex")->parentWidget(),
             m_window->findChild<QWidget *>("dockWidgetContents"));
    QCOMPARE(m_window->centralWidget()->objectName(), QStringLiteral("Form_Graph"));
    QCOMPARE(m_window->findChild<QToolBar *>("mainToolBar")->parentWidget(), m_window);
    QCOMPARE(m_window->toolBarArea(m_window->findChild<QToolBar *>("mainToolBar")), Qt::TopToolBarArea);

    // Settings are opened in the working directory but not written at start.
    QVERIFY(!QFile::exists(m_dir->filePath("parameters.ini")));
    QVERIFY(!QFile::exists(m_dir->filePath("history.ini")));
}

void TestMainWindow::menusAndToolBar()
{
    const QList<QAction *> menus = m_window->menuBar()->actions();
    // Six menus in this order; the entries of the language menu are not checked.
    QCOMPARE(menus.size(), 6);
    QCOMPARE(menus.at(0)->text(), QStringLiteral("工程"));
    QCOMPARE(menus.at(1)->text(), QStringLiteral("编辑"));
    QCOMPARE(menus.at(2)->text(), QStringLiteral("设置"));
    QCOMPARE(menus.at(3)->text(), QStringLiteral("显示"));
    QCOMPARE(menus.at(4)->text(), QStringLiteral("物理反演"));
    QCOMPARE(menus.at(5)->text(), QStringLiteral("语言 / Language"));

    QCOMPARE(actionNames(menus.at(0)->menu()->actions()),
             (QStringList{"", "actionOpen", "menuRecentProjects", "actionClose", "", "actionSave", "",
                          "actionExport", "", "actionImportCoordinates", "actionExportCoordinates",
                          "actionExportGis", "actionExit"}));
    QCOMPARE(actionNames(menus.at(1)->menu()->actions()), (QStringList{"actionUndo", "actionRedo"}));
    QCOMPARE(actionNames(menus.at(2)->menu()->actions()),
             (QStringList{"actionInv_Setting", "actionTrace_Setting", "actionDisplaySetting",
                          "actionGridParamSetting"}));
    QCOMPARE(actionNames(menus.at(3)->menu()->actions()),
             (QStringList{"actionShowProjectIndex", "actionDisplayContours", "actionShowMap"}));
    QCOMPARE(actionNames(menus.at(4)->menu()->actions()),
             (QStringList{"actionPhysicalInversion_Setting", "actionPhysicalInversion_Run",
                          "actionPhysicalInversion_RunAll"}));

    auto *toolBar = m_window->findChild<QToolBar *>("mainToolBar");
    QVERIFY(toolBar->isEnabled());
    // The tool bar repeats a subset of the menu actions in its own order, with separators between
    // groups, and must match name for name, separators included.
    QCOMPARE(actionNames(toolBar->actions()),
             (QStringList{"actionOpen", "actionClose", "", "actionInv_Setting", "", "actionTrace_Setting", "",
                          "actionGridParamSetting", "", "actionSave", "", "actionExport", "",
                          "actionDisplaySetting", "", "actionDisplayContours", "", "actionPhysicalInversion_Setting",
                          "actionPhysicalInversion_Run", "", "actionUndo", "actionRedo", "", "actionSaveFigure"}));
}

void TestMainWindow::actionTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon"); // resource path of the normal/off image; empty: none

    QTest::newRow("open") << "actionOpen" << "打开工程" << ":/icon/Open";
    QTest::newRow("export") << "actionExport" << "导出数据" << ":/icon/icons/export.ico";
    QTest::newRow("close") << "actionClose" << "关闭工程" << ":/icon/icons/close.ico";
    QTest::newRow("inversion") << "actionInv_Setting" << "反演设置" << ":/icon/InvSetting";
    QTest::newRow("channels") << "actionTrace_Setting" << "抽道设置" << ":/icon/TraceSetting";
    QTest::newRow("save") << "actionSave" << "保存" << ":/icon/Save";
    QTest::newRow("exit") << "actionExit" << "退出程序" << "";
    QTest::newRow("zoom") << "actionDisplaySetting" << "显示放大" << ":/icon/icons/zoom-in.ico";
    QTest::newRow("grid") << "actionGridParamSetting" << "网格化设置" << ":/icon/icons/datasheet.png";
    QTest::newRow("contours") << "actionDisplayContours" << "显示等值线图" << ":/icon/icons/contours.png";
}

void TestMainWindow::actionTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, icon);

    QAction *a = m_window->findChild<QAction *>(name);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    if (icon.isEmpty()) {
        // An action listed without an icon file must have no icon at all.
        QVERIFY(a->icon().isNull());
        return;
    }
    // The resource is there, decodes, and is the image the action shows.
    QImage expected(icon);
    QVERIFY2(!expected.isNull(), qPrintable(icon));
    // The icon is rendered at the image's own size in its Normal/Off state. Both sides are
    // converted to ARGB32, so a format difference between resource and pixmap does not fail the
    // comparison.
    const QImage shown = a->icon().pixmap(expected.size(), QIcon::Normal, QIcon::Off).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

void TestMainWindow::displayToggle()
{
    // The zoom action carries a second image for its "on" state.
    const QImage on(":/icon/Zoom");
    QVERIFY(!on.isNull());
    QCOMPARE(action("actionDisplaySetting")->icon().pixmap(on.size(), QIcon::Normal, QIcon::On).toImage()
                 .convertToFormat(QImage::Format_ARGB32),
             on.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(action("actionTrace_Setting")->toolTip(), QStringLiteral("抽道设置"));

    QSignalSpy spy(m_window, &MainWindow::pointDisplaySetting);
    // Each trigger emits pointDisplaySetting once, and the values alternate, starting from false.
    for (int i = 0; i < 3; ++i)
        action("actionDisplaySetting")->trigger();
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QCOMPARE(spy.at(2).at(0).toBool(), false);
}

void TestMainWindow::openAndClose()
{
    const QString path = makeProject("line7.OROVA");
    QSignalSpy modelSpy(m_window->dataModelIndex(), &DataModel_Index::modelChange);
    open(path);

    // Exactly one file dialog was requested, parented to the window and, on a first open, starting
    // in the working directory.
    QCOMPARE(m_user->openRequests.size(), 1);
    QCOMPARE(m_user->openRequests.at(0).caption, QStringLiteral("打开工程"));
    QCOMPARE(m_user->openRequests.at(0).filter, QStringLiteral("OROVA工程 (*.OROVA)"));
    QCOMPARE(m_user->openRequests.at(0).dir, QDir::currentPath());
    QVERIFY(m_user->openRequests.at(0).hasParent);

    // Once a project is open, the title shows its path, and Open is disabled until it is closed.
    QCOMPARE(shownTitle(m_window), QStringLiteral("OROVA系统 -- ") + path);
    QVERIFY(!action("actionOpen")->isEnabled());
    QVERIFY(action("actionClose")->isEnabled());
    QVERIFY(m_window->session());
    QCOMPARE(m_window->session()->Database()->databaseName(), path);
    QVERIFY(m_user->messages.isEmpty());
    // The opened path is recorded as "historypath" in history.ini in the working directory.
    QSettings history(m_dir->filePath("history.ini"), QSettings::IniFormat);
    QCOMPARE(history.value("historypath").toString(), path);

    action("actionClose")->trigger();
    // After Close, the title is kClosedTitle rather than the start title, the index model is
    // empty, and no 1D graph remains as a direct child of the central widget.
    expectNoProject(kClosedTitle);
    QCOMPARE(m_window->dataModelIndex()->rowCount(), 0);
    QVERIFY(!m_window->centralWidget()->findChild<QWidget *>("Form_1DGraph", Qt::FindDirectChildrenOnly));

    // The closed file can be opened again, and the session is a new one.
    open(path);
    QCOMPARE(shownTitle(m_window), QStringLiteral("OROVA系统 -- ") + path);
    QVERIFY(m_window->session());
}

void TestMainWindow::openStartsInLastDirectory()
{
    QVERIFY(QDir(m_dir->path()).mkdir("survey"));
    const QString path = makeProject("survey/a.OROVA");
    open(path);
    action("actionClose")->trigger();

    open(QString()); // cancelled: only the start directory matters here
    QCOMPARE(m_user->openRequests.size(), 2);
    // The next dialog starts in the folder of the last opened project.
    QCOMPARE(m_user->openRequests.at(1).dir, m_dir->filePath("survey"));

    // Once that file is gone, the dialog starts in the working directory.
    QVERIFY(QFile::remove(path));
    open(QString());
    QCOMPARE(m_user->openRequests.at(2).dir, QDir::currentPath());
}

void TestMainWindow::openCancelled()
{
    // Cancelling must create neither a backup nor a settings file.
    const QStringList before = directoryEntries();
    open(QString());
    expectNoProject(kStartTitle);
    QCOMPARE(directoryEntries(), before);
    QVERIFY(m_user->messages.isEmpty());
}

void TestMainWindow::backupName_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("backup");

    // The backup keeps the folder, drops the name from its first dot, and appends "_raw.OROVA"
    // whatever the ending was: "a.b.OROVA" gives "a_raw.OROVA", "x.db" gives "x_raw.OROVA", and a
    // bare relative name gets "./".
    QTest::newRow("plain") << "/data/line7.OROVA" << "/data/line7_raw.OROVA";
    QTest::newRow("backup itself") << "/data/x_raw.OROVA" << "/data/x_raw_raw.OROVA";
    QTest::newRow("dot in name") << "/data/a.b.OROVA" << "/data/a_raw.OROVA";
    QTest::newRow("other ending") << "/data/x.db" << "/data/x_raw.OROVA";
    QTest::newRow("relative") << "x.OROVA" << "./x_raw.OROVA";
}

void TestMainWindow::backupName()
{
    QFETCH(QString, project);
    QFETCH(QString, backup);
    QCOMPARE(MainWindow::backupFileName(project), backup);
}

void TestMainWindow::backupCopy_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("backup");

    QTest::newRow("first open") << "x.OROVA" << "x_raw.OROVA";
    QTest::newRow("opening a backup") << "x_raw.OROVA" << "x_raw_raw.OROVA";
    QTest::newRow("dot in name") << "a.b.OROVA" << "a_raw.OROVA";
}

void TestMainWindow::backupCopy()
{
    QFETCH(QString, project);
    QFETCH(QString, backup);

    const QString path = makeProject(project);
    // The bytes are read before opening, since opening changes the file.
    const QByteArray original = readAll(path);
    open(path);

    // The backup holds the bytes from before the open.
    QCOMPARE(readAll(m_dir->filePath(backup)), original);
    // The picked file is the one worked on; the copy is never opened.
    QCOMPARE(m_window->session()->Database()->databaseName(), path);
    QVERIFY(readAll(path) != original);
    QStringList expected{backup, project, "history.ini"};
    expected.sort();
    QStringList entries = directoryEntries();
    entries.sort();
    // The folder holds only the project, its backup and history.ini.
    QCOMPARE(entries, expected);
}

void TestMainWindow::backupMadeOnlyOnce()
{
    const QString path = makeProject("x.OROVA");
    const QByteArray original = readAll(path);
    open(path);
    action("actionClose")->trigger();
    QVERIFY(readAll(path) != original); // so a second copy would show

    // The second open finds the existing backup and makes none, so it still holds the bytes from
    // before the first open and no "_raw_raw" file appears.
    open(path);
    QCOMPARE(readAll(m_dir->filePath("x_raw.OROVA")), original);
    QVERIFY(!QFile::exists(m_dir->filePath("x_raw_raw.OROVA")));
}

void TestMainWindow::existingBackupLeftUntouched()
{
    const QString path = makeProject("x.OROVA");
    // A backup already present is kept as it is, even one that is not a project, and the open
    // still goes ahead.
    writeFile("x_raw.OROVA", "older copy");
    open(path);
    QCOMPARE(shownTitle(m_window), QStringLiteral("OROVA系统 -- ") + path);
    QCOMPARE(readAll(m_dir->filePath("x_raw.OROVA")), QByteArray("older copy"));
}

void TestMainWindow::failedBackupOpensNothing()
{
    // The chosen file vanished before it could be copied: the user is told.
    open(m_dir->filePath("gone.OROVA"));
    expectNoProject(kStartTitle);
    // Nothing is created, not even history.ini, and a single critical message is shown.
    QVERIFY(directoryEntries().isEmpty());
    QCOMPARE(m_user->messages.size(), 1);
    QCOMPARE(m_user->messages.at(0).kind, QStringLiteral("critical"));
}

// Delivers some data, then fails like a disk or network read error.
void TestMainWindow::unreadableProjectOpensNothing()
{
    // A project path whose reads fail (here a link to unreadable memory):
    // the failed copy stops the open and leaves no backup behind.
    if (!QFile::link("/proc/self/mem", m_dir->filePath("broken.OROVA")))
        QSKIP("cannot create the link");
    open(m_dir->filePath("broken.OROVA"));
    expectNoProject(kStartTitle);
    // Only the link itself remains: no backup and no history file.
    QCOMPARE(directoryEntries(), QStringList{"broken.OROVA"});
}

void TestMainWindow::notADatabase_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("text") << QByteArray("line,point\n1,100\n");
    // 4096 bytes of a repeating pattern that is neither text nor a database header.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) % 251);
    QTest::newRow("binary noise") << noise;
    // The 16-byte SQLite magic string followed by 84 filler bytes, 100 in all, so the file starts
    // like a database header without being a usable database.
    QTest::newRow("bare header") << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\x7f');
}

void TestMainWindow::notADatabase()
{
    QFETCH(QByteArray, content);
    const QString path = writeFile("broken.OROVA", content);
    open(path);

    expectNoProject(kStartTitle);
    QCOMPARE(m_user->messages.size(), 1);
    QCOMPARE(m_user->messages.at(0).kind, QStringLiteral("critical"));
    // The critical message names the path and is parented to the window. The file stays byte for
    // byte as it was and is not recorded in history.
    QVERIFY(m_user->messages.at(0).text.contains(path));
    QVERIFY(m_user->messages.at(0).hasParent);
    QCOMPARE(readAll(path), content);
    QVERIFY(!QSettings(m_dir->filePath("history.ini"), QSettings::IniFormat).contains("historypath"));
    QCOMPARE(m_window->dataModelIndex()->rowCount(), 0);

    // The failed attempt leaves nothing behind that blocks a real project.
    const QString good = makeProject("good.OROVA");
    open(good);
    QCOMPARE(shownTitle(m_window), QStringLiteral("OROVA系统 -- ") + good);
}

void TestMainWindow::deliveredSelectionIsTheDocuments()
{
    SurveyDocument *document = m_window->document();
    // With no project open, the selection is empty.
    QVERIFY(!document->selection().hasStation());
    // Save with nothing selected writes nothing and keeps the window as it is.
    action("actionSave")->trigger();
    QVERIFY(!document->selection().hasStation());

    open(makeProject("x.OROVA"));
    // A DeliverLinePoints from the browser becomes the document's selection and sets the window's
    // current line and point to 2 and 5.
    emit m_window->document()->browser()->DeliverLinePoints({2, 5, SAMPLE_LOG20});
    QCOMPARE(document->selection(), (StationSelection{2, 5, SAMPLE_LOG20}));
    QCOMPARE(m_window->currentLine(), 2);
    QCOMPARE(m_window->currentPoint(), 5);
    // The document's lines are the opened survey's lines.
    QCOMPARE(document->lines(), document->survey()->lines());

    action("actionClose")->trigger();
    // Close clears the selection, sets the current line and point to -1, and drops the document's
    // lines.
    QVERIFY(!document->selection().hasStation());
    QCOMPARE(m_window->currentLine(), -1);
    QCOMPARE(m_window->currentPoint(), -1);
    QVERIFY(!document->lines());
}

void TestMainWindow::exitClosesWindow()
{
    // The window is shown and exposed first, so that isVisible() afterwards proves Exit closed it
    // even with a project open.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    open(makeProject("x.OROVA"));
    action("actionExit")->trigger();
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
