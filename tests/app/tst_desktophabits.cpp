// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's desktop habits: remembered layout, recent projects,
// language menu, shortcuts and tool tips, and the value read-out in the
// status bar.
#include "Form_2DGraph.h"
#include "Graph_IsoLine.h"
#include "LanguageMenu.h"
#include "MainWindow.h"
#include "RecentProjects.h"
#include "RecentProjectsMenu.h"
#include "WindowLayout.h"
#include "../dialogs/ScriptedUserInteraction.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <qwt_plot_canvas.h>

namespace {
// A main window of the same build as the workstation's frame: a named dock
// on the left and a named splitter in the middle.
class FrameWindow : public QMainWindow
{
public:
    // The object names matter: the splitter's layout is stored under "Layout/splitter_" plus its
    // name, as brokenLayoutIgnored writes it, and QMainWindow::saveState and restoreState match
    // docks by object name.
    FrameWindow()
    {
        resize(800, 600);
        splitter = new QSplitter(this);
        splitter->setObjectName(QStringLiteral("splitter_Test"));
        splitter->addWidget(new QLabel(QStringLiteral("a")));
        splitter->addWidget(new QLabel(QStringLiteral("b")));
        setCentralWidget(splitter);
        dock = new QDockWidget(this);
        dock->setObjectName(QStringLiteral("dockWidget"));
        dock->setWidget(new QLabel(QStringLiteral("index")));
        addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    QSplitter *splitter;
    QDockWidget *dock;
};

// Separators become empty strings, so the expected lists can mark where each separator stands.
QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QString() : a->text());
    return texts;
}
} // namespace

class TestDesktopHabits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutRoundTrip();
    void windowComesBackWhereItWas_data();
    void windowComesBackWhereItWas();
    void brokenLayoutIgnored_data();
    void brokenLayoutIgnored();
    void mainWindowRemembersItsDock();

    void recentList_data();
    void recentList();
    void recentProjectsMenu();
    void openFromRecentAndDialogStart();

    void languageMenuRemembersChoice();
    void shortcutsAndToolTips();
    void statusBarReadout();

private:
    QString makeProject(const QString &name) const;
    // MainWindow writes its settings to history.ini in the current directory, as
    // mainWindowRemembersItsDock checks. That is why init changes into the temporary directory.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("history.ini")); }

    // Created in init and deleted in cleanup, so each test function gets a fresh, empty directory
    // and settings file.
    QTemporaryDir *m_dir = nullptr;
    QString m_previousDir;
    // The tests queue answers for open dialogs in openAnswers and read the requests recorded in
    // openRequests.
    ScriptedUserInteraction *m_user = nullptr;
};

void TestDesktopHabits::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_user = new ScriptedUserInteraction;
}

void TestDesktopHabits::cleanup()
{
    delete m_user;
    m_user = nullptr;
    // The old working directory is restored before the temporary one is removed, so the process
    // does not sit in a deleted directory.
    QDir::setCurrent(m_previousDir);
    delete m_dir;
    m_dir = nullptr;
}

// Creates an SQLite file with the five tables, each holding only an ID column. On failure qFatal
// ends the run, since a helper that returns a QString cannot use QVERIFY.
QString TestDesktopHabits::makeProject(const QString &name) const
{
    const QString path = m_dir->filePath(name);
    // Each file gets its own connection name, so two projects made in one test do not share one
    // connection.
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
    // The inner block has already destroyed every QSqlDatabase and QSqlQuery handle. Removing a
    // connection while handles still exist makes Qt warn that it is still in use.
    QSqlDatabase::removeDatabase(connection);
    return path;
}

void TestDesktopHabits::layoutRoundTrip()
{
    {
        FrameWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(1000, 700);
        w.addDockWidget(Qt::RightDockWidgetArea, w.dock);
        w.resizeDocks({w.dock}, {260}, Qt::Horizontal);
        w.splitter->setSizes({150, 450});
        // Lets the pending resize and dock changes take effect before they are saved.
        QCoreApplication::processEvents();
        QSettings settings(iniPath(), QSettings::IniFormat);
        WindowLayout::save(w, settings);
    }
    FrameWindow w;
    QSettings settings(iniPath(), QSettings::IniFormat);
    // 3 is the number of parts saved: window geometry, dock state and splitter state.
    QCOMPARE(WindowLayout::restore(w, settings), 3);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(1000, 700));
    QCOMPARE(w.dockWidgetArea(w.dock), Qt::RightDockWidgetArea);
    QCOMPARE(w.dock->width(), 260);
    const QList<int> sizes = w.splitter->sizes();
    QCOMPARE(sizes.size(), 2);
    // The splitter hands out its new width in the saved proportion.
    QVERIFY2(qAbs(sizes.at(0) * 3 - sizes.at(1)) <= 6, qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));
}
void TestDesktopHabits::windowComesBackWhereItWas_data()
{
    QTest::addColumn<QPoint>("framePos");
    QTest::addColumn<bool>("exact");
    // A window at or just below the top of the screen came back 20 px lower.
    QTest::newRow("top left corner") << QPoint(0, 0) << true;
    QTest::newRow("just below the top") << QPoint(120, 8) << true;
    QTest::newRow("lower down") << QPoint(150, 120) << true;
    // A title bar above the screen is brought back within reach.
    QTest::newRow("title bar above the screen") << QPoint(60, -40) << false;
}

// Exact rows expect both the frame and the client geometry back. Otherwise only the left edge must
// match, and the title bar must lie inside the screen's available area.
void TestDesktopHabits::windowComesBackWhereItWas()
{
    QFETCH(QPoint, framePos);
    QFETCH(bool, exact);
    QRect savedFrame, savedGeometry;
    {
        FrameWindow w;
        // Size and position are set before show, so the first exposed frame is the one that gets
        // saved.
        w.resize(400, 300);
        w.move(framePos);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        savedFrame = w.frameGeometry();
        savedGeometry = w.geometry();
        QSettings settings(iniPath(), QSettings::IniFormat);
        WindowLayout::save(w, settings);
    }
    FrameWindow w;
    QSettings settings(iniPath(), QSettings::IniFormat);
    QVERIFY(WindowLayout::restore(w, settings) >= 1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(400, 300));
    if (exact) {
        QCOMPARE(w.frameGeometry(), savedFrame);
        QCOMPARE(w.geometry(), savedGeometry);
    } else {
        const QRect free = w.screen()->availableGeometry();
        QVERIFY2(w.frameGeometry().top() >= free.top(), qPrintable(QString::number(w.frameGeometry().top())));
        QCOMPARE(w.frameGeometry().left(), savedFrame.left());
    }
}

// Each row corrupts one key: a byte array where one is expected but broken, text or a number
// instead, a splitter with every pane collapsed, or one with three panes where the frame has two.
void TestDesktopHabits::brokenLayoutIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("geometry: garbage") << "Layout/geometry" << QVariant(QByteArray("\x01\xd9\xd0\xcb\x00\x03garbage", 14));
    // A real window's saved geometry provides a valid start that is then cut to its first 20
    // bytes.
    FrameWindow real;
    QTest::newRow("geometry: cut short") << "Layout/geometry" << QVariant(real.saveGeometry().left(20));
    QTest::newRow("geometry: text") << "Layout/geometry" << QVariant(QStringLiteral("800x600+0+0"));
    QTest::newRow("state: garbage") << "Layout/state" << QVariant(QByteArray(64, '\xff'));
    QTest::newRow("state: number") << "Layout/state" << QVariant(42);
    QTest::newRow("splitter: garbage") << "Layout/splitter_splitter_Test" << QVariant(QByteArray("nonsense"));
    // Builds a real splitter state with the given number of panes and sizes. The splitter is
    // resized and shown so the sizes apply before saveState.
    auto splitterState = [](const QList<int> &sizes) {
        QSplitter splitter;
        for (int i = 0; i < sizes.size(); ++i)
            splitter.addWidget(new QLabel);
        splitter.resize(600, 100);
        splitter.show();
        splitter.setSizes(sizes);
        return QVariant(splitter.saveState());
    };
    QTest::newRow("splitter: all collapsed") << "Layout/splitter_splitter_Test" << splitterState({0, 0});
    QTest::newRow("splitter: of three panes") << "Layout/splitter_splitter_Test" << splitterState({100, 200, 300});
}

// Only the broken key exists in the file. restore must then report nothing restored and leave the
// size, the dock's area and visibility, and the splitter state as built.
void TestDesktopHabits::brokenLayoutIgnored()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        settings.setValue(key, value);
    }
    FrameWindow w;
    const QSize builtSize = w.size();
    const QByteArray builtSplitter = w.splitter->saveState();
    QSettings settings(iniPath(), QSettings::IniFormat);
    QCOMPARE(WindowLayout::restore(w, settings), 0);
    QCOMPARE(w.size(), builtSize);
    QCOMPARE(w.dockWidgetArea(w.dock), Qt::LeftDockWidgetArea);
    QVERIFY(!w.dock->isHidden());
    QCOMPARE(w.splitter->saveState(), builtSplitter);

    // A state of another layout version is foreign too.
    FrameWindow other;
    // The dock is moved to the bottom, so a state accepted by mistake would show as a changed dock
    // area. restoreState rejects a state saved under a different version number.
    other.addDockWidget(Qt::BottomDockWidgetArea, other.dock);
    QSettings(iniPath(), QSettings::IniFormat).setValue(QStringLiteral("Layout/state"),
                                                         other.saveState(WindowLayout::stateVersion + 1));
    FrameWindow w2;
    QCOMPARE(WindowLayout::restore(w2, QSettings(iniPath(), QSettings::IniFormat)), 0);
    QCOMPARE(w2.dockWidgetArea(w2.dock), Qt::LeftDockWidgetArea);
}

// The real window: the dock moved to the right and the window resized come
// back at the next start; the closed dock is brought back from the menu.
void TestDesktopHabits::mainWindowRemembersItsDock()
{
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(1100, 760);
        w.addDockWidget(Qt::RightDockWidgetArea, w.findChild<QDockWidget *>("dockWidget"));
        QCoreApplication::processEvents();
        // Closing the window is what writes the layout; the next line checks that the file now
        // exists.
        w.close();
    }
    QVERIFY(QFile::exists(iniPath()));
    MainWindow w;
    auto *dock = w.findChild<QDockWidget *>("dockWidget");
    // Checked before show: the saved dock area is already in place once the constructor returns.
    QCOMPARE(w.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(1100, 760));

    QAction *indexView = w.findChild<QAction *>("actionShowProjectIndex");
    QVERIFY(indexView);
    // Closing the dock unchecks its menu action, and triggering the action shows the dock again.
    dock->close();
    QVERIFY(!indexView->isChecked());
    indexView->trigger();
    QVERIFY(dock->isVisible());
}

void TestDesktopHabits::recentList_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("first") << QStringList() << "/d/a.OROVA" << QStringList{"/d/a.OROVA"};
    QTest::newRow("newest first") << QStringList{"/d/a.OROVA"} << "/d/b.OROVA"
                                  << QStringList{"/d/b.OROVA", "/d/a.OROVA"};
    QTest::newRow("again moves to front") << QStringList{"/d/c.OROVA", "/d/b.OROVA", "/d/a.OROVA"} << "/d/a.OROVA"
                                          << QStringList{"/d/a.OROVA", "/d/c.OROVA", "/d/b.OROVA"};
    // "/d/x/../a.OROVA" cleans to "/d/a.OROVA", so it is recognised as the entry already listed
    // and no duplicate is added.
    QTest::newRow("same file, other spelling") << QStringList{"/d/a.OROVA"} << "/d/x/../a.OROVA"
                                               << QStringList{"/d/a.OROVA"};
    QStringList eight, cut;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("/d/%1.OROVA").arg(i);
    cut = eight.mid(0, 7);
    cut.prepend(QStringLiteral("/d/9.OROVA"));
    // The ninth entry goes to the front and the oldest, "/d/8.OROVA", is dropped.
    QTest::newRow("at most eight") << eight << "/d/9.OROVA" << cut;
    // Expected: the name in the test's working directory (see recentList).
    QTest::newRow("relative made absolute") << QStringList() << "rel.OROVA" << QStringList{"rel.OROVA"};
}

void TestDesktopHabits::recentList()
{
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(QStringList, after);
    // A relative expected name is resolved here, in the test's temporary working directory, which
    // exists only while the test function runs.
    if (after.size() == 1 && QDir::isRelativePath(after.first()))
        after.first() = QDir::current().absoluteFilePath(after.first());
    const QStringList result = RecentProjects::added(before, added);
    QCOMPARE(result, after);
    // The list survives the settings file, one entry or many.
    QSettings settings(iniPath(), QSettings::IniFormat);
    RecentProjects::save(settings, result);
    QCOMPARE(RecentProjects::load(QSettings(iniPath(), QSettings::IniFormat)), result);
}

void TestDesktopHabits::recentProjectsMenu()
{
    const QString a = makeProject(QStringLiteral("a.OROVA"));
    const QString b = makeProject(QStringLiteral("b.OROVA"));
    {
        // Broken entries in the file are dropped when it is read.
        QSettings settings(iniPath(), QSettings::IniFormat);
        // On loading, empty and relative entries are dropped, and so is the second copy of b, with
        // the first occurrence winning: {b, "", relative, a, b} reads back as {b, a}.
        settings.setValue(RecentProjects::settingsKey(), QStringList{b, QString(), QStringLiteral("relative.OROVA"), a, b});
    }
    QSettings settings(iniPath(), QSettings::IniFormat);
    RecentProjectsMenu menu(&settings);
    QCOMPARE(menu.paths(), (QStringList{b, a}));
    menu.rebuild();
    // The entries are numbered with mnemonics, then a separator and the two list commands.
    // Remove-missing is disabled while every listed file exists.
    QCOMPARE(entryTexts(&menu), (QStringList{"&1 " + b, "&2 " + a, QString(), "移除不存在的工程", "清除列表"}));
    QVERIFY(menu.actions().at(0)->isEnabled());
    QVERIFY(!menu.findChild<QAction *>("actionRecentRemoveMissing")->isEnabled());

    // A file deleted meanwhile is greyed out and can be taken off the list.
    QVERIFY(QFile::remove(b));
    menu.rebuild();
    QAction *missing = menu.findChild<QAction *>("actionRecentProject1");
    QVERIFY(!missing->isEnabled());
    QCOMPARE(missing->text(), QStringLiteral("&1 %1（文件不存在）").arg(b));
    QVERIFY(menu.findChild<QAction *>("actionRecentProject2")->isEnabled());
    // Removing missing entries writes the shortened list straight to the settings, which now hold
    // only a.
    menu.findChild<QAction *>("actionRecentRemoveMissing")->trigger();
    QCOMPARE(RecentProjects::load(QSettings(iniPath(), QSettings::IniFormat)), QStringList{a});

    menu.rebuild();
    menu.findChild<QAction *>("actionRecentClear")->trigger();
    menu.rebuild();
    // An empty list shows a single placeholder entry.
    QCOMPARE(entryTexts(&menu), QStringList{"（无）"});
}

void TestDesktopHabits::openFromRecentAndDialogStart()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("east")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("west")));
    const QString east = makeProject(QStringLiteral("east/e.OROVA"));
    const QString west = makeProject(QStringLiteral("west/w.OROVA"));

    MainWindow w;
    auto *recent = w.findChild<RecentProjectsMenu *>("menuRecentProjects");
    QVERIFY(recent);
    // Each Open answer is taken from the queue. After two opens the newest project, west, is first
    // in the list.
    for (const QString &path : {east, west}) {
        m_user->openAnswers.enqueue(path);
        w.findChild<QAction *>("actionOpen")->trigger();
        QVERIFY(w.session());
        // While a project is open the list is closed as Open is.
        QVERIFY(!recent->menuAction()->isEnabled());
        w.findChild<QAction *>("actionClose")->trigger();
        QVERIFY(recent->menuAction()->isEnabled());
    }
    QCOMPARE(recent->paths(), (QStringList{west, east}));

    // The first entry opens its project without the dialog.
    recent->rebuild();
    // The request count is unchanged after the menu entry is triggered, which shows that no file
    // dialog was asked for.
    const int dialogs = m_user->openRequests.size();
    // Entry 2 is east, the older of the two. Opening it moves east to the front, so the list
    // becomes {east, west}.
    recent->findChild<QAction *>("actionRecentProject2")->trigger();
    QCOMPARE(m_user->openRequests.size(), dialogs);
    QVERIFY(w.session());
    QCOMPARE(w.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("OROVA系统 -- ") + east);
    QCOMPARE(recent->paths(), (QStringList{east, west}));
    w.findChild<QAction *>("actionClose")->trigger();

    // The Open dialog still starts in the last project's directory.
    w.findChild<QAction *>("actionOpen")->trigger();
    // The dialog starts in east's directory because east was the project opened last.
    QCOMPARE(m_user->openRequests.last().dir, m_dir->filePath(QStringLiteral("east")));
}

void TestDesktopHabits::languageMenuRemembersChoice()
{
    {
        MainWindow w;
        auto *menu = w.findChild<LanguageMenu *>("menuLanguage");
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("语言 / Language"));
        QCOMPARE(menu->choice(), AppLanguage::FollowSystem);
        QVERIFY(!menu->findChild<QAction *>("actionLanguageNote")->isEnabled());
        menu->findChild<QAction *>("actionLanguageEnglish")->trigger();
        // The new language is only stored. The status bar says it takes effect at the next start,
        // and the next window reads the choice back checked.
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("下次启动")));
    }
    QCOMPARE(AppLanguage::storedChoice(QSettings(iniPath(), QSettings::IniFormat)), AppLanguage::English);
    MainWindow w;
    QVERIFY(w.findChild<QAction *>("actionLanguageEnglish")->isChecked());
    QVERIFY(!w.findChild<QAction *>("actionLanguageSystem")->isChecked());
}

void TestDesktopHabits::shortcutsAndToolTips()
{
    MainWindow w;
    const struct
    {
        const char *action;
        QKeySequence::StandardKey key;
    } standard[] = {{"actionOpen", QKeySequence::Open},
                    {"actionSave", QKeySequence::Save},
                    {"actionClose", QKeySequence::Close},
                    {"actionExit", QKeySequence::Quit}};
    for (const auto &s : standard)
        QCOMPARE(w.findChild<QAction *>(s.action)->shortcut(), QKeySequence(s.key));
    // Undo and Redo are checked only when the window has those actions.
    for (const char *name : {"actionUndo", "actionRedo"}) {
        if (QAction *a = w.findChild<QAction *>(name))
            QCOMPARE(a->shortcut(), QKeySequence(qstrcmp(name, "actionUndo") == 0 ? QKeySequence::Undo : QKeySequence::Redo));
    }
    QCOMPARE(w.findChild<QAction *>("actionShowProjectIndex")->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
    QCOMPARE(w.findChild<QAction *>("actionDisplaySetting")->shortcut(), QKeySequence(QStringLiteral("Ctrl+2")));
    QCOMPARE(w.findChild<QAction *>("actionDisplayContours")->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));

    // No two actions share a shortcut.
    QHash<QString, QString> seen;
    for (QAction *a : w.findChildren<QAction *>()) {
        if (a->shortcut().isEmpty())
            continue;
        const QString key = a->shortcut().toString();
        QVERIFY2(!seen.contains(key), qPrintable(key + QLatin1Char(' ') + seen.value(key) + QLatin1Char(' ') + a->objectName()));
        seen.insert(key, a->objectName());
    }

    // Every tool-bar button explains itself beyond its label, or is the one
    // whose tip is its label by design.
    for (QAction *a : w.findChild<QToolBar *>("mainToolBar")->actions()) {
        if (a->isSeparator())
            continue;
        QVERIFY2(!a->toolTip().isEmpty(), qPrintable(a->objectName()));
        // Actions that carry a menu are also allowed a tip equal to their label.
        if (a->objectName() != QLatin1String("actionTrace_Setting") && !a->menu())
            QVERIFY2(a->toolTip() != a->text(), qPrintable(a->objectName()));
    }
    QCOMPARE(w.findChild<QAction *>("actionTrace_Setting")->toolTip(), QStringLiteral("抽道设置"));
    // The Open tip ends with the platform's own text for the standard Open shortcut.
    QCOMPARE(w.findChild<QAction *>("actionOpen")->toolTip(),
             QStringLiteral("打开一个OROVA工程文件 (%1)").arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
}

// Moving the mouse over the line view's section writes station, depth and
// resistivity into the status bar; leaving it clears the message.
void TestDesktopHabits::statusBarReadout()
{
    MainWindow w;
    w.resize(1200, 800);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The slot is invoked directly with false; the test then expects the 2D form to be found and
    // visible.
    QVERIFY(QMetaObject::invokeMethod(&w, "onFormVisible", Q_ARG(bool, false)));
    auto *form = w.findChild<Form_2DGraph *>();
    QVERIFY(form && form->isVisible());
    Graph_IsoLine *section = form->isoLine();
    // Two stations, 100 and 200, each with depths 0 to -45 in steps of 5 and constant
    // resistivities of 50 and 150.
    DataType_ResultData left, right;
    left.pointName = 100.0;
    right.pointName = 200.0;
    for (int i = 0; i < 10; ++i) {
        left.depthList << -5.0 * i;
        right.depthList << -5.0 * i;
    }
    left.resistivityList = QVector<double>(10, 50.0);
    right.resistivityList = QVector<double>(10, 150.0);
    section->drawSection({left, right}, InvParam(), true);
    QCoreApplication::processEvents();

    // transform maps plot values to canvas pixels: station 150, midway between the two stations,
    // at depth -20. The event therefore goes to the canvas, not to the plot widget.
    const QPoint at(qRound(section->transform(QwtPlot::xBottom, 150.0)),
                    qRound(section->transform(QwtPlot::yLeft, -20.0)));
    QMouseEvent move(QEvent::MouseMove, at, section->canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(section->canvas(), &move);
    const QString message = w.statusBar()->currentMessage();
    // The message must begin with the station label for 150 and name both depth and apparent
    // resistivity.
    QVERIFY2(message.startsWith(QStringLiteral("里程 1")) && message.contains(QStringLiteral("深度"))
                 && message.contains(QStringLiteral("视电阻率")),
             qPrintable(message));
    // Leaving the canvas must clear the status message completely.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(section->canvas(), &leave);
    QCOMPARE(w.statusBar()->currentMessage(), QString());
}

QTEST_MAIN(TestDesktopHabits)
#include "tst_desktophabits.moc"
