// SPDX-License-Identifier: GPL-3.0-or-later
// How the main window passes parameter records, settings and delivered
// results between its dialogs, the coordinator and the index view.
#include "DataModel_Index.h"
#include "SurveyBrowser.h"
#include "SurveyDocument.h"
#include "Dialog_GridSetting.h"
#include "Dialog_InvParameters.h"
#include "Dialog_TimeWindow.h"
#include "Form_ProjectIndex.h"
#include "MainWindow.h"
#include "../dialogs/ScriptedUserInteraction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

// Test fixture for the main window. QtTest runs init() before and cleanup() after every slot, so
// each test gets a new window inside a new temporary directory that is also the current directory.
class TestMainWindowComposition : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parametersWithoutSettingsFile();
    void parametersFromSettingsFile();
    void invSettingDialogRoundTrip();
    void invSettingCancelKeepsRecord();
    void coordinatorRecordTakesEverything();
    void timeWindowChoiceReachesCoordinator();
    void gridSettingReachesCoordinator();
    void deliveredResultsAreCopies();
    void allConnectionsMade();
    void contoursNeedLineResults();
    void centralFormSwitching();
    void exportThroughSeam();

    void indexViewForm();
    void rowIndexes_data();
    void rowIndexes();
    void indexViewCollapsesOnModelChange();

private:
    // Looks up one of the window's actions by its object name. The result is null when no action
    // has that name, and the tests trigger it without checking.
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(name); }
    // Runs `answer` on the modal dialog that `trigger` opens, then returns.
    void withModalDialog(const std::function<void()> &trigger, const std::function<void(QWidget *)> &answer);
    // Replaces the window with a new one. Tests use this when they need the constructor to run
    // again, for example to read a parameters.ini they have just written.
    void recreateWindow();
    void openEmptyProject();

    // Owned by the fixture and rebuilt for every test. Because it is made the current directory,
    // the tests look for parameters.ini and their exported files inside it.
    QTemporaryDir *m_dir = nullptr;
    // The working directory from before init(). cleanup() restores it before the temporary
    // directory is deleted.
    QString m_previousDir;
    // Holds queued answers (openAnswers, saveAnswers) and records requests and messages
    // (saveRequests, messages). The window is never handed this pointer, yet the tests expect its
    // queues to be used. For that reason it is created before the window and deleted after it.
    ScriptedUserInteraction *m_user = nullptr;
    MainWindow *m_window = nullptr;
};

void TestMainWindowComposition::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    // Any relative file the window reads or writes resolves inside the fresh directory. So
    // parameters.ini is absent when each test starts.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_user = new ScriptedUserInteraction;
    // The window is built last, so its constructor sees the empty temporary directory and the
    // scripted user already in place.
    m_window = new MainWindow;
}

void TestMainWindowComposition::cleanup()
{
    // Teardown runs in the reverse order of init(). The window goes first, while the scripted user
    // it may consult still exists.
    delete m_window;
    m_window = nullptr;
    delete m_user;
    m_user = nullptr;
    // The old working directory is restored before the temporary directory is removed, so the
    // directory being deleted is no longer current.
    QDir::setCurrent(m_previousDir);
    delete m_dir;
    m_dir = nullptr;
}

void TestMainWindowComposition::recreateWindow()
{
    delete m_window;
    m_window = new MainWindow;
}

// A project whose five tables hold no rows opens with an empty tree.
void TestMainWindowComposition::openEmptyProject()
{
    // The project file lives in the temporary directory, so cleanup() removes it with everything
    // else.
    const QString path = m_dir->filePath("empty.OROVA");
    {
        // A named connection keeps the fixture apart from any default connection. The enclosing
        // block destroys this handle before removeDatabase, so the connection is no longer in use
        // when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty-fixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Each of the five tables gets only an autoincrement ID column and no rows.
        for (const char *table : {"Data_Project", "Data_WorkSet", "Data_Line", "Data_Point", "Data_Sample"})
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT)").arg(table)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("empty-fixture"));
    // The path is queued before the action fires, so the open request is answered with this file.
    m_user->openAnswers.enqueue(path);
    action("actionOpen")->trigger();
    // A non-null session shows the project was actually opened.
    QVERIFY(m_window->session());
}

void TestMainWindowComposition::withModalDialog(const std::function<void()> &trigger,
                                                const std::function<void(QWidget *)> &answer)
{
    // Captured by reference. It is set only if the timer callback ran, which proves that a modal
    // event loop started.
    bool answered = false;
    // A zero-delay single shot fires only once an event loop runs. Here that loop is the one
    // inside the modal dialog opened by `trigger`, so activeModalWidget() is that dialog. The
    // `this` context drops the timer if the fixture is destroyed first.
    QTimer::singleShot(0, this, [&]() {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        answer(dialog);
        answered = true;
    });
    // Blocks until the dialog closes, because the action runs the dialog modally.
    trigger();
    QVERIFY(answered);
    // The answer must have closed the dialog, so no modal widget may remain afterwards.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindowComposition::parametersWithoutSettingsFile()
{
    // With no parameters.ini, the window's record holds zeros and false for every field except
    // InvMethod. startPoint and endPoint hold -1.
    const InvParam p = m_window->invParam();
    QCOMPARE(p.ConstraintParam, 0.0);
    QCOMPARE(p.SmoothParam, 0.0);
    QCOMPARE(p.BaseResistivity, 0.0);
    QCOMPARE(p.MinTopo, 0.0);
    QCOMPARE(p.startTime, 0.0);
    QCOMPARE(p.endTime, 0.0);
    QCOMPARE(p.InvMethod, TransformMethod::TransientRelaxation);
    QCOMPARE(p.LevelingMethod, 0);
    QVERIFY(!p.LevelingUsed);
    QVERIFY(!p.TopoUsed);
    QVERIFY(p.TopoFile.isEmpty());
    QVERIFY(p.TopoPoints.isEmpty());
    QCOMPARE(p.startPoint, -1.0);
    QCOMPARE(p.endPoint, -1.0);
    QCOMPARE(p.CurOffTime, 0.0);
    // Reading the defaults does not create the settings file.
    QVERIFY(!QFile::exists(m_dir->filePath("parameters.ini")));
}

void TestMainWindowComposition::parametersFromSettingsFile()
{
    {
        // The block destroys the QSettings object, which writes the file before the window is
        // rebuilt to read it.
        QSettings ini(m_dir->filePath("parameters.ini"), QSettings::IniFormat);
        ini.setValue("ConstraintParam", 1.5);
        ini.setValue("SmoothParam", 0.4);
        ini.setValue("BaseResistivity", 120.0);
        ini.setValue("MinTopo", 250.0);
        ini.setValue("startTime", 80.0);
        ini.setValue("endTime", "late"); // not a number: 0
    }
    // Only a newly constructed window reads the file written above.
    recreateWindow();
    // The window's record and the index view's record must both carry the file's values.
    for (const InvParam &p : {m_window->invParam(), m_window->projectIndexForm()->invParam()}) {
        QCOMPARE(p.ConstraintParam, 1.5);
        QCOMPARE(p.SmoothParam, 0.4);
        QCOMPARE(p.BaseResistivity, 120.0);
        QCOMPARE(p.MinTopo, 250.0);
        QCOMPARE(p.startTime, 80.0);
        QCOMPARE(p.endTime, 0.0);
        QCOMPARE(p.InvMethod, TransformMethod::TransientRelaxation);
    }
}

void TestMainWindowComposition::invSettingDialogRoundTrip()
{
    // Seeds the window's record through the coordinator's curParamChanged signal. The record then
    // has a turn-off time and constraint that the dialog must not lose.
    InvParam fromCoordinator = m_window->invParam();
    fromCoordinator.CurOffTime = 17.5;
    fromCoordinator.ConstraintParam = 0.8;
    emit m_window->document()->browser()->curParamChanged(fromCoordinator);

    // The spies are attached before the action, so they count only emissions caused by opening and
    // accepting the dialog.
    QSignalSpy uiSpy(m_window, &MainWindow::InvParamDialogUIChanged);
    QSignalSpy changedSpy(m_window, &MainWindow::InveseParametersChanged);
    QString shownConstraint;
    withModalDialog([this]() { action("actionInv_Setting")->trigger(); },
                    [&](QWidget *dialog) {
                        QCOMPARE(dialog->objectName(), QStringLiteral("Dialog_InvParameters"));
                        // Captured while the dialog is open, to show it was filled from the
                        // window's record (0.8 was seeded above).
                        shownConstraint = dialog->findChild<QLineEdit *>("lineEdit")->text();
                        dialog->findChild<QLineEdit *>("lineEdit_2")->setText("0.7");
                        dialog->findChild<QLineEdit *>("lineEdit_4")->setText("35.8");
                        // Without parameters.ini the record's surface resistivity is 0,
                        // which the dialog refuses.
                        dialog->findChild<QLineEdit *>("baseReslineEdit_7")->setText("100");
                        // Combo index 1 arrives as TransformMethod::TunnelFace in the record
                        // checked below.
                        dialog->findChild<QComboBox *>("comboBox")->setCurrentIndex(1);
                        dialog->findChild<QPushButton *>("OKButton")->click();
                    });

    // The dialog was shown the window's record before it opened.
    QCOMPARE(uiSpy.count(), 1);
    QCOMPARE(shownConstraint, QStringLiteral("0.8"));

    QCOMPARE(changedSpy.count(), 1);
    const InvParam p = m_window->invParam();
    QCOMPARE(p.SmoothParam, 0.7);
    QCOMPARE(p.MinTopo, 35.8);
    QCOMPARE(p.InvMethod, TransformMethod::TunnelFace);
    // ConstraintParam was never edited in the dialog, so the seeded 0.8 comes back unchanged.
    QCOMPARE(p.ConstraintParam, 0.8);
    QCOMPARE(p.CurOffTime, 17.5); // the window keeps its own turn-off time
    QCOMPARE(changedSpy.at(0).at(0).value<InvParam>().CurOffTime, 17.5);

    // The index view takes the record for its next double-click, again
    // without the turn-off time.
    const InvParam viewRecord = m_window->projectIndexForm()->invParam();
    QCOMPARE(viewRecord.SmoothParam, 0.7);
    QCOMPARE(viewRecord.InvMethod, TransformMethod::TunnelFace);
    QCOMPARE(viewRecord.CurOffTime, 0.0);

    // Accepting the dialog writes the edited values to parameters.ini in the current directory.
    QSettings ini(m_dir->filePath("parameters.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value("SmoothParam").toDouble(), 0.7);
    QCOMPARE(ini.value("MinTopo").toDouble(), 35.8);
}

void TestMainWindowComposition::invSettingCancelKeepsRecord()
{
    // Only the Cancel path is exercised here. The edited text 0.9 must leave no trace.
    QSignalSpy changedSpy(m_window, &MainWindow::InveseParametersChanged);
    withModalDialog([this]() { action("actionInv_Setting")->trigger(); },
                    [](QWidget *dialog) {
                        dialog->findChild<QLineEdit *>("lineEdit_2")->setText("0.9");
                        dialog->findChild<QPushButton *>("CancelButton")->click();
                    });
    QCOMPARE(changedSpy.count(), 0);
    // 0.0 is the default from parametersWithoutSettingsFile, so the cancelled 0.9 was discarded.
    QCOMPARE(m_window->invParam().SmoothParam, 0.0);
    // A cancelled dialog writes no settings file.
    QVERIFY(!QFile::exists(m_dir->filePath("parameters.ini")));
}

void TestMainWindowComposition::coordinatorRecordTakesEverything()
{
    // A record coming from the coordinator replaces every field, including CurOffTime, InvMethod,
    // startPoint and TopoUsed. It does not re-emit InveseParametersChanged, as the zero count
    // below shows.
    QSignalSpy changedSpy(m_window, &MainWindow::InveseParametersChanged);
    InvParam p;
    p.CurOffTime = 23.0;
    p.InvMethod = TransformMethod::ApparentResistivity;
    p.startPoint = 100;
    p.TopoUsed = true;
    emit m_window->document()->browser()->curParamChanged(p);
    QCOMPARE(m_window->invParam().CurOffTime, 23.0);
    QCOMPARE(m_window->invParam().InvMethod, TransformMethod::ApparentResistivity);
    QCOMPARE(m_window->invParam().startPoint, 100.0);
    QVERIFY(m_window->invParam().TopoUsed);
    QCOMPARE(changedSpy.count(), 0);
}

void TestMainWindowComposition::timeWindowChoiceReachesCoordinator()
{
    // Counts the window's own signal, which is emitted when the time-window dialog confirms.
    QSignalSpy forwarded(m_window, &MainWindow::TimeWindowAlgorithmChanged);
    withModalDialog([this]() { action("actionTrace_Setting")->trigger(); },
                    [](QWidget *dialog) {
                        QCOMPARE(dialog->objectName(), QStringLiteral("Dialog_TimeWindow"));
                        // The enum value SAMPLE_LOG10 is used directly as the combo index, so
                        // index and mode value must match.
                        dialog->findChild<QComboBox *>("comboBox")->setCurrentIndex(SAMPLE_LOG10);
                        dialog->findChild<QPushButton *>("pushButton")->click();
                    });
    QCOMPARE(forwarded.count(), 1);
    QCOMPARE(forwarded.at(0).at(0).value<TEMSampleMODES>(), SAMPLE_LOG10);
    // Besides the window's signal, the coordinator's mode is updated.
    QCOMPARE(m_window->document()->browser()->mode(), SAMPLE_LOG10);
}

void TestMainWindowComposition::gridSettingReachesCoordinator()
{
    withModalDialog([this]() { action("actionGridParamSetting")->trigger(); },
                    [](QWidget *dialog) {
                        QCOMPARE(dialog->objectName(), QStringLiteral("Dialog_GridSetting"));
                        // radioButton_2 corresponds to RecursiveGrid, and the spin box value
                        // becomes the coordinator's grid length.
                        dialog->findChild<QRadioButton *>("radioButton_2")->click();
                        dialog->findChild<QDoubleSpinBox *>("doubleSpinBox2")->setValue(1.3);
                        dialog->findChild<QPushButton *>("OKpushButton")->click();
                    });
    QCOMPARE(m_window->document()->browser()->gridPattern(), RecursiveGrid);
    QCOMPARE(m_window->document()->browser()->gridLength(), 1.3);
}

void TestMainWindowComposition::deliveredResultsAreCopies()
{
    SurveyBrowser *model = m_window->document()->browser();
    // Each entry holds three parts: a point value, a list of depths and a resistivity list. The
    // export test further down writes one row per depth from these parts, in that order.
    QList<DataType_ResultData> perPoint{{100, {0, -10}, {50, 60}}, {110, {0, -10}, {55, 65}}};
    QList<DataType_ResultData> gridded{{100, {0, -5, -10}, {50, 55, 60}}};
    emit model->DeliverLineInvdataList(perPoint, gridded);

    SectionResult section;
    section.matrix = {{1, 2}, {3, 4}, {5, 6}};
    section.times = {10, 20, 30};
    section.names = {100, 110};
    // After this emit, the sender's section is modified. The window must hold values, not
    // references to it.
    emit model->DeliverLineSectionDataList(section);
    // The sender reuses its section afterwards; the window's copies stay.
    section.matrix[0][0] = -1;
    section.times.clear();
    section.names[1] = 999;

    // The window's copies still show the originally delivered values, even though the sender
    // changed its section.
    QCOMPARE(m_window->lineInvDataList().size(), 2);
    QCOMPARE(m_window->lineInvDataList().at(1).resistivityList, (QVector<double>{55, 65}));
    QCOMPARE(m_window->lineInv2dDataList().size(), 1);
    QCOMPARE(m_window->recvDataMatrix(), (QVector<QVector<double> >{{1, 2}, {3, 4}, {5, 6}}));
    QCOMPARE(m_window->recvTimeArray(), (QVector<double>{10, 20, 30}));
    QCOMPARE(m_window->pointNameList(), (QVector<double>{100, 110}));

    // Close keeps them for export.
    openEmptyProject();
    action("actionClose")->trigger();
    QVERIFY(!m_window->session());
    QCOMPARE(m_window->lineInvDataList().size(), 2);
    QCOMPARE(m_window->pointNameList().size(), 2);
}

void TestMainWindowComposition::allConnectionsMade()
{
    // A misspelt signature in a signal/slot connection only warns at run time.
    static QStringList warnings;
    // The handler is a lambda without captures, so it can convert to QtMessageHandler. It
    // therefore collects into a static list, which is cleared because statics survive between
    // runs.
    warnings.clear();
    // The previous handler is kept so it can be restored once the window is built.
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            // Only warnings about QObject::connect are collected. Every other message is dropped
            // while this handler is installed.
            if (type == QtWarningMsg && msg.contains(QLatin1String("QObject::connect")))
                warnings << msg;
        });
    // Every connection under test is made while the window is constructed, so rebuilding it is
    // enough to catch a misspelt signature.
    recreateWindow();
    // Restored before the check, so a failure is reported through the normal handler.
    qInstallMessageHandler(previous);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

void TestMainWindowComposition::contoursNeedLineResults()
{
    // Looked up before anything has been delivered. It may be null, in which case the second half
    // of the test is skipped.
    auto *contours = m_window->findChild<QDialog *>("Dialog_Contours");
    // With no line results delivered, the action must open nothing. Every visible top-level widget
    // must be the main window itself.
    action("actionDisplayContours")->trigger();
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || w == m_window, qPrintable(w->objectName()));

    if (!contours)
        QSKIP("this build has no contour map dialog");
    // One line result is enough for the action to show the contour dialog.
    emit m_window->document()->browser()->DeliverLineInvdataList({{100, {0, -10}, {50, 60}}}, {});
    action("actionDisplayContours")->trigger();
    QVERIFY(contours->isVisible());
    // The dialog is shown non-modally, so triggering the action returns at once.
    QVERIFY(!contours->isModal());
    contours->hide();
}

void TestMainWindowComposition::centralFormSwitching()
{
    // The central widget owns a layout that starts empty. The graph views are put into it only
    // when one is selected.
    QWidget *central = m_window->centralWidget();
    QVERIFY(central);
    QVERIFY(central->layout());
    QCOMPARE(central->layout()->count(), 0);

    auto *pointView = m_window->findChild<QWidget *>("Form_1DGraph");
    auto *sectionView = m_window->findChild<QWidget *>("Form_2DGraph");
    if (!pointView || !sectionView)
        QSKIP("this build has no point and section views");
    QVERIFY(pointView->isHidden());
    QVERIFY(sectionView->isHidden());

    SurveyBrowser *model = m_window->document()->browser();
    // The sequence true, false, true switches to each view and back. After every step the layout
    // holds exactly one widget, the one just shown, and the other view is hidden.
    for (bool point : {true, false, true}) {
        emit model->Graph1DVisiable(point);
        QWidget *shown = point ? pointView : sectionView;
        QWidget *hidden = point ? sectionView : pointView;
        QCOMPARE(central->layout()->count(), 1);
        QCOMPARE(central->layout()->itemAt(0)->widget(), shown);
        QVERIFY(!shown->isHidden());
        QVERIFY(hidden->isHidden());
    }

    // Closing a project empties the layout and hides both views again.
    openEmptyProject();
    action("actionClose")->trigger();
    QVERIFY(!m_window->session());
    QCOMPARE(central->layout()->count(), 0);
    QVERIFY(pointView->isHidden());
    QVERIFY(sectionView->isHidden());
}

void TestMainWindowComposition::exportThroughSeam()
{
    // Before any results are delivered, Export asks the user nothing.
    action("actionExport")->trigger();
    QVERIFY(m_user->saveRequests.isEmpty()); // nothing delivered yet

    // The second argument is the gridded list. Only the first list appears in the .1d.dat output
    // checked below.
    emit m_window->document()->browser()->DeliverLineInvdataList({{100, {0, -10}, {50, 60}}},
                                                            {{100, {0, -10}, {50, 1e-20}}});
    openEmptyProject(); // remembers a project path for the start directory
    action("actionClose")->trigger();

    const QString oneD = m_dir->filePath("out.1d.dat");
    // The .1d.dat suffix is one of the filter's three suffixes. The written file matches the
    // per-point list: one row per depth holding point value, depth and resistivity, so 100,0,50
    // then 100,-10,60.
    m_user->saveAnswers.enqueue(oneD);
    action("actionExport")->trigger();
    QCOMPARE(m_user->saveRequests.size(), 1);
    QCOMPARE(m_user->saveRequests.at(0).caption, QStringLiteral("导出数据"));
    // The start directory is the folder of the project opened and closed above, which is the
    // temporary directory.
    QCOMPARE(m_user->saveRequests.at(0).dir, m_dir->path());
    QCOMPARE(m_user->saveRequests.at(0).filter,
             QStringLiteral("一维反演(*.1d.dat);;二维反演(*.2d.dat);;原始剖面数据(*.raw.dat)"));
    QFile written(oneD);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("100,0,50\n100,-10,60\n"));
    QCOMPARE(m_user->messages.size(), 1);
    QCOMPARE(m_user->messages.at(0).text, QStringLiteral("保存数据成功"));
    QVERIFY(m_user->messages.at(0).title.isEmpty());

    // Another ending: an empty file and no message.
    m_user->saveAnswers.enqueue(m_dir->filePath("out.txt"));
    action("actionExport")->trigger();
    QVERIFY(QFile::exists(m_dir->filePath("out.txt")));
    QCOMPARE(QFileInfo(m_dir->filePath("out.txt")).size(), 0);
    QCOMPARE(m_user->messages.size(), 1);

    // A file that cannot be opened.
    m_user->saveAnswers.enqueue(m_dir->filePath("missing/out.1d.dat"));
    action("actionExport")->trigger();
    QCOMPARE(m_user->messages.size(), 2);
    QCOMPARE(m_user->messages.at(1).kind, QStringLiteral("critical"));
    QCOMPARE(m_user->messages.at(1).title, QStringLiteral("导出数据"));
    QCOMPARE(m_user->messages.at(1).text, QStringLiteral("导出文件不能打开"));

    // Cancelled: nothing more.
    action("actionExport")->trigger();
    QCOMPARE(m_user->messages.size(), 2);
}

void TestMainWindowComposition::indexViewForm()
{
    // The window's index view must show the window's index model. Double-clicking must not expand
    // rows, and the view starts with no line expanded (-1).
    Form_ProjectIndex *view = m_window->projectIndexForm();
    QCOMPARE(view->objectName(), QStringLiteral("Form_ProjectIndex"));
    QVERIFY(view->autoFillBackground());
    QCOMPARE(view->treeView()->objectName(), QStringLiteral("treeView"));
    QCOMPARE(view->treeView()->model(), static_cast<QAbstractItemModel *>(m_window->dataModelIndex()));
    QVERIFY(!view->treeView()->expandsOnDoubleClick());
    auto *tabs = view->findChild<QTabWidget *>("tabWidget");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("工程索引"));
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tab_ProjectIndex"));
    QCOMPARE(view->expandedLine(), -1);

    // A form built on its own has these default size and title values. Its record has
    // TransientRelaxation as method and -1 as startPoint.
    Form_ProjectIndex fresh;
    QCOMPARE(fresh.size(), QSize(338, 485));
    QCOMPARE(fresh.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(fresh.invParam().InvMethod, TransformMethod::TransientRelaxation);
    QCOMPARE(fresh.invParam().startPoint, -1.0);
}

void TestMainWindowComposition::rowIndexes_data()
{
    QTest::addColumn<QList<int>>("path"); // rows from the top level down; empty = invalid index
    QTest::addColumn<QList<int>>("expected"); // line, point, sample

    // An invalid index gives -1 for line, point and sample.
    QTest::newRow("invalid") << QList<int>{} << QList<int>{-1, -1, -1};
    // A top-level row fills only the line index. Each deeper level fills one more index, and the
    // rest stay -1.
    QTest::newRow("line row") << QList<int>{2} << QList<int>{2, -1, -1};
    QTest::newRow("point row") << QList<int>{1, 3} << QList<int>{1, 3, -1};
    QTest::newRow("first point of first line") << QList<int>{0, 0} << QList<int>{0, 0, -1};
    QTest::newRow("third level") << QList<int>{2, 1, 4} << QList<int>{2, 1, 4};
}

void TestMainWindowComposition::rowIndexes()
{
    QFETCH(QList<int>, path);
    QFETCH(QList<int>, expected);

    // Three lines of five points, each point with five samples.
    QStandardItemModel model;
    // Builds a tree three levels deep: 3 lines, 5 points per line, 5 samples per point. Every row
    // in the data table exists in it.
    for (int l = 0; l < 3; ++l) {
        auto *line = new QStandardItem(QString::number(l));
        for (int p = 0; p < 5; ++p) {
            auto *point = new QStandardItem(QString::number(p));
            for (int s = 0; s < 5; ++s)
                point->appendRow(new QStandardItem(QString::number(s)));
            line->appendRow(point);
        }
        model.appendRow(line);
    }
    QModelIndex index;
    // Each row is taken under the previous index. An empty path leaves the index invalid.
    for (int row : path)
        index = model.index(row, 0, index);

    // 7 never occurs as an expected value, so the comparison shows that rowIndexes writes all
    // three outputs, including the ones set to -1.
    int line = 7, point = 7, sample = 7;
    Form_ProjectIndex::rowIndexes(index, &line, &point, &sample);
    QCOMPARE((QList<int>{line, point, sample}), expected);
}

void TestMainWindowComposition::indexViewCollapsesOnModelChange()
{
    QStandardItemModel model;
    auto *line = new QStandardItem("1");
    line->appendRow(new QStandardItem("100"));
    model.appendRow(line);
    Form_ProjectIndex *view = m_window->projectIndexForm();
    // A small local model replaces the window's index model, so a known row can be expanded.
    view->treeView()->setModel(&model);
    view->treeView()->expand(model.index(0, 0));
    QVERIFY(view->treeView()->isExpanded(model.index(0, 0)));

    // Emitting the window's index model's modelChange signal must collapse the view, even though
    // the view now shows another model.
    emit m_window->dataModelIndex()->modelChange();
    QVERIFY(!view->treeView()->isExpanded(model.index(0, 0)));
    // Hands the view back the window's model before the local model goes out of scope at the end
    // of the test.
    view->treeView()->setModel(m_window->dataModelIndex());
}

QTEST_MAIN(TestMainWindowComposition)
#include "tst_mainwindow_composition.moc"
