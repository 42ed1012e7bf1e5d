// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up: what its first paint does not show is built
// after it, and the window is then the same as one built at once.
#include "Form_1DGraph.h"
#include "Form_2DGraph.h"
#include "MainWindow.h"
#include "../dialogs/ScriptedUserInteraction.h"

#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every named object of the window, with its class: what the user and the
// tests can find in it.
QStringList namedParts(const QObject &window)
{
    QStringList parts;
    // findChildren searches recursively, so nested widgets, actions and layouts count too. Unnamed
    // objects are skipped.
    const QList<QObject *> children = window.findChildren<QObject *>();
    for (const QObject *child : children) {
        if (!child->objectName().isEmpty())
            parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(child->metaObject()->className()), child->objectName());
    }
    // Sorted, so two windows compare equal whatever order their parts were created in.
    parts.sort();
    return parts;
}

// The texts of the menu bar's top-level actions, in menu order. Unlike namedParts this list is not
// sorted, so comparing it also checks the order.
QStringList menuTitles(QMainWindow &window)
{
    QStringList titles;
    for (QAction *a : window.menuBar()->actions())
        titles << a->text();
    return titles;
}

} // namespace

// Each test runs in a new temporary directory made current. That is where the window writes
// history.ini, the file the splitter test reads back.
class TestMainWindowStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hiddenPartsFollowTheFirstPaint();
    void inputBeforeTheBuildBuildsFirst_data();
    void inputBeforeTheBuildBuildsFirst();
    void sameWindowEitherWay();
    void rememberedSplittersOfHiddenParts();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    std::unique_ptr<ScriptedUserInteraction> m_user;
};

void TestMainWindowStartup::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_user.reset(new ScriptedUserInteraction);
}

void TestMainWindowStartup::cleanup()
{
    m_user.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestMainWindowStartup::hiddenPartsFollowTheFirstPaint()
{
    // In this mode the accessors for the point view, line view and physical dialog return null
    // until the hidden parts are built.
    MainWindow w(nullptr, MainWindow::HiddenParts::BuildAfterFirstPaint);
    QVERIFY(!w.hiddenPartsBuilt());
    QCOMPARE(w.pointView(), nullptr);
    QCOMPARE(w.lineView(), nullptr);
    QCOMPARE(w.physicalDialog(), nullptr);
    // Nothing is built before the window is painted.
    QCoreApplication::processEvents();
    QVERIFY(!w.hiddenPartsBuilt());

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Polls the event loop until the build has run after the first paint, failing after
    // QTRY_VERIFY's default timeout.
    QTRY_VERIFY(w.hiddenPartsBuilt());
    QVERIFY(w.pointView());
    QVERIFY(w.lineView());
    QVERIFY(w.physicalDialog());
    // The parts now exist but stay hidden.
    QVERIFY(!w.pointView()->isVisible());
    QVERIFY(!w.lineView()->isVisible());
}

void TestMainWindowStartup::inputBeforeTheBuildBuildsFirst_data()
{
    // 0 sends a key, 1 a mouse press and 2 a close request.
    QTest::addColumn<int>("kind");
    QTest::newRow("key") << 0;
    QTest::newRow("mouse press") << 1;
    QTest::newRow("close") << 2;
}

void TestMainWindowStartup::inputBeforeTheBuildBuildsFirst()
{
    QFETCH(int, kind);
    MainWindow w(nullptr, MainWindow::HiddenParts::BuildAfterFirstPaint);
    QVERIFY(!w.hiddenPartsBuilt());
    switch (kind) {
    case 0:
        // The window is never shown and no events are processed between this input and the check
        // below. Any build must therefore happen while the input itself is handled.
        QTest::keyClick(&w, Qt::Key_A);
        break;
    case 1:
        QTest::mousePress(w.centralWidget(), Qt::LeftButton);
        break;
    default:
        // The close asks about unsaved edits of the point view: it must
        // exist by then.
        QVERIFY(w.close());
        break;
    }
    QVERIFY(w.hiddenPartsBuilt());
    QVERIFY(w.pointView());
}

void TestMainWindowStartup::sameWindowEitherWay()
{
    // The default constructor builds every part at once.
    MainWindow now;
    QVERIFY(now.hiddenPartsBuilt());
    MainWindow later(nullptr, MainWindow::HiddenParts::BuildAfterFirstPaint);
    // Snapshot taken before the build, used below to prove that the build added named parts.
    const QStringList before = namedParts(later);
    later.buildHiddenParts();
    // Objects that the build scheduled for deletion are deleted now, so they are not counted in
    // the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(namedParts(later), namedParts(now));
    QVERIFY(namedParts(later) != before);
    QCOMPARE(menuTitles(later), menuTitles(now));
    // A second call builds nothing more.
    later.buildHiddenParts();
    QCOMPARE(namedParts(later), namedParts(now));
}

void TestMainWindowStartup::rememberedSplittersOfHiddenParts()
{
    // The first window is built at once, and its splitter state is written to history.ini when it
    // closes.
    QByteArray saved;
    {
        MainWindow w;
        w.resize(1100, 760);
        auto *dock = w.findChild<QDockWidget *>(QStringLiteral("dockWidget_Recordings"));
        QVERIFY(dock);
        auto *splitter = dock->findChild<QSplitter *>(QStringLiteral("splitter"));
        QVERIFY(splitter);
        dock->show();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(splitter->count(), 2);
        // The sizes 40 and 260 give a state that can be recognised after it is restored.
        splitter->setSizes({40, 260});
        // Lets the new sizes take effect before the state is saved for comparison.
        QCoreApplication::processEvents();
        saved = splitter->saveState();
        QVERIFY(w.close());
    }
    // A relative path, so QSettings reads history.ini from the current temporary directory. The
    // splitter is stored under Layout/splitter_splitter.
    QCOMPARE(QSettings(QStringLiteral("history.ini"), QSettings::IniFormat)
                 .value(QStringLiteral("Layout/splitter_splitter"))
                 .toByteArray(),
             saved);

    // The splitter in this window is built only after the first paint. It must still get back the
    // state saved by the earlier window.
    MainWindow w(nullptr, MainWindow::HiddenParts::BuildAfterFirstPaint);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.hiddenPartsBuilt());
    auto *splitter = w.findChild<QDockWidget *>(QStringLiteral("dockWidget_Recordings"))
                         ->findChild<QSplitter *>(QStringLiteral("splitter"));
    QVERIFY(splitter);
    QCOMPARE(splitter->saveState(), saved);
}

QTEST_MAIN(TestMainWindowStartup)
#include "tst_mainwindow_startup.moc"
