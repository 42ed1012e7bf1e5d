// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's map dock and the inversion of all lines (物理反演全部测线):
// kept apart from MainWindow.cpp so that the window's composition stays readable.
#include "MainWindow.h"

#include "Data_Line.h"
#include "Data_Point.h"
#include "IndexActivation.h"
#include "ShownModels.h"
#include "SurveyDocument.h"
#include "KIVO_Collection.h"
#include "MapSliceView.h"
#include "BackgroundJob.h"
#include "PhysicalInversionController.h"
#include "SurveyInversionRunner.h"
#include "UserInteraction.h"
#include "ui_MainWindow.h"

#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QStatusBar>

#include <algorithm>
#include <iterator>
#include <memory>

// Builds the map dock hidden at first and puts its toggle action in the menu ui->menu_3. It also
// creates and connects the all-lines inversion action, but adds it to a menu only when a child
// menu named "menuPhysicalInversion" is found.
void MainWindow::createSurveyMapActions()
{
    m_mapDock = new QDockWidget(tr("地图"), this);
    m_mapDock->setObjectName(QStringLiteral("dockWidget_Map"));
    m_mapView = new MapSliceView(m_mapDock);
    m_mapDock->setWidget(m_mapView);
    addDockWidget(Qt::BottomDockWidgetArea, m_mapDock);
    m_mapDock->hide();
    // The dock's own toggle action is used, so the menu entry's check mark follows the dock's
    // visibility, including when the dock is closed by its own button.
    QAction *mapView = m_mapDock->toggleViewAction();
    mapView->setObjectName(QStringLiteral("actionShowMap"));
    mapView->setText(tr("地图"));
    ui->menu_3->addAction(mapView);
    connect(m_mapView, &MapSliceView::stationActivated, this, &MainWindow::openStationFromMap);

    m_actionPhysRunAll = new QAction(tr("物理反演全部测线"), this);
    m_actionPhysRunAll->setObjectName(QStringLiteral("actionPhysicalInversion_RunAll"));
    m_actionPhysRunAll->setToolTip(tr("对全部测线进行物理反演：逐条测线横向约束，或按测点坐标空间约束（SCI）"));
    connect(m_actionPhysRunAll, &QAction::triggered, this, &MainWindow::runSurveyInversion);
    if (QMenu *menu = findChild<QMenu *>(QStringLiteral("menuPhysicalInversion")))
        menu->addAction(m_actionPhysRunAll);
}

void MainWindow::refreshSurveyMap()
{
    // With no session, the default-constructed map still goes to the view. When a load fails, the
    // error shows for 8 seconds and whatever the map holds is passed on anyway.
    SurveyMap map;
    QString error;
    if (m_session && !map.load(m_session, &error))
        statusBar()->showMessage(tr("无法读取测点坐标：%1").arg(error), 8000);
    m_mapView->setSurvey(map);
}

void MainWindow::runSurveyInversion()
{
    // m_document is touched only when a session exists. Both refusals, no project or a line run in
    // progress, end in one information box whose text names the case.
    KIVO_Collection<Data_Line> *collection = m_session ? m_document->lines() : nullptr;
    if (!collection || m_physController->isLineRunning()) {
        UserInteraction::instance()->information(this, tr("物理反演"),
                                                 collection ? tr("一条测线正在反演，请稍候。") : tr("请先打开工程。"));
        return;
    }
    // Yes picks the spatially constrained system, No inverts each line with lateral constraints,
    // and Cancel aborts; Yes is the default button.
    const QMessageBox::StandardButton choice = UserInteraction::instance()->question(
        this, tr("物理反演全部测线"),
        tr("空间约束反演（SCI）把全部测线的测点放在一个系统中，每个测点与地图上的自然邻点（Delaunay 三角网）"
           "约束，需要全部测点的坐标。\n\n是：空间约束（SCI）\n否：逐条测线横向约束"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (choice == QMessageBox::Cancel)
        return;
    const bool spatial = choice == QMessageBox::Yes;
    QVector<Data_Line *> lines;
    std::copy(collection->begin(), collection->end(), std::back_inserter(lines));
    // A local copy carries the mode of the shown model, so m_physSettings itself is never changed
    // by a run.
    PhysicalInversionSettings settings = m_physSettings;
    settings.mode = modelMode();
    SurveyInversionRunner runner(m_session, settings);
    SurveyInversionJob job;
    QString error;
    // On failure, job.missingCoordinates tells the two cases apart: a positive count means the
    // spatial mode lacks coordinates for that many stations, and zero means nothing could be
    // inverted.
    if (!runner.prepare(lines, spatial, &job, &error)) {
        UserInteraction::instance()->warning(
            this, tr("物理反演全部测线"),
            job.missingCoordinates > 0
                ? tr("空间约束反演需要每个测点的坐标：%1 个测点没有坐标。请先导入测点坐标文件，或选择逐条测线反演。")
                      .arg(job.missingCoordinates)
                : tr("没有可以反演的测点（数据不足或测线未启用）。"));
        return;
    }
    // The same progress and cancel as a line run: the computation on a
    // background job, its progress queued to this window's own event loop,
    // Cancel stopping it at its next iteration. What it computed is stored
    // here, on the GUI thread, once it has returned.
    struct Run
    {
        SurveyInversionJob job;
        SurveyInversionResult result;
    };
    // Shared ownership lets the worker lambda and the finished handler both hold the job and its
    // result, so they outlive this function and are freed by whichever lambda lets go last.
    auto run = std::make_shared<Run>();
    run->job = std::move(job);
    auto *background = new BackgroundJob(this);
    auto *progress = new QProgressDialog(spatial ? tr("空间约束反演 %1 条测线…").arg(run->job.lines.size())
                                                 : tr("逐条反演 %1 条测线…").arg(run->job.lines.size()),
                                         tr("取消"), 0, SurveyInversionRunner::progressTotal(run->job), this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // Counts above the dialog's maximum are dropped rather than passed to setValue; the second
    // value the job reports is not used here.
    connect(background, &BackgroundJob::progressChanged, progress, [progress](int done, double) {
        if (done <= progress->maximum())
            progress->setValue(done);
    });
    // Cancel only asks the job to stop. Its finished handler below still runs, restores the
    // actions and stores what was completed.
    connect(progress, &QProgressDialog::canceled, background, &BackgroundJob::cancel);
    // Both run actions stay disabled until the finished handler, so no single-line run can start
    // beside this one.
    m_actionPhysRunAll->setEnabled(false);
    m_actionPhysRun->setEnabled(false);
    // The session at start is captured so the handler can check that the project is still the same
    // one before storing.
    LibKIVO *session = m_session;
    connect(background, &BackgroundJob::finished, this, [this, run, background, progress, session, settings]() {
        SurveyInversionResult &result = run->result;
        // The modal dialog keeps the project open meanwhile; never store
        // into another one.
        if (session == m_session)
            SurveyInversionRunner(m_session, settings).store(&result);
        // The dialog and the job are released with deleteLater, because the job is the sender of
        // the signal running this handler.
        progress->reset();
        progress->deleteLater();
        background->deleteLater();
        m_actionPhysRunAll->setEnabled(true);
        m_actionPhysRun->setEnabled(true);
        // Cached line models are forgotten so the line view rereads what was stored. It is redrawn
        // only when a line is shown, and the map is refreshed in every case.
        m_document->shownModels()->forgetLineModels();
        if (modelLine())
            showLineModels();
        refreshSurveyMap();
        // A non-empty message means failure: a critical box replaces the status text, after the
        // actions, the caches and the map were already restored.
        if (!result.message.isEmpty()) {
            UserInteraction::instance()->critical(this, tr("物理反演"), tr("物理反演失败：%1").arg(result.message));
            return;
        }
        // A canceled run still reports how many station models were saved, because the store above
        // kept the completed ones.
        statusBar()->showMessage(result.canceled
                                     ? tr("物理反演已取消，已保存 %1 个测点的新模型").arg(result.modelCount())
                                     : tr("物理反演完成：%1 条测线，%2 个测点")
                                           .arg(result.lines.size())
                                           .arg(result.modelCount()),
                                 8000);
    });
    // With minimum duration 0, this shows the dialog at once.
    progress->setValue(0);
    // The worker writes only run->result; it is read in the finished handler on the GUI thread.
    background->start(settings.threads, [run](const InversionControl &control) {
        run->result = SurveyInversionRunner::compute(run->job, control);
    });
}

void MainWindow::openStationFromMap(int pointId, int lineId)
{
    // Map ids become index positions: the line is searched by id, then the point by id within that
    // line. If either is not found, nothing happens.
    KIVO_Collection<Data_Line> *lines = m_session ? m_document->lines() : nullptr;
    if (!lines)
        return;
    const auto line =
        std::find_if(lines->begin(), lines->end(), [lineId](const Data_Line *l) { return l->id() == lineId; });
    KIVO_Collection<Data_Point> *points = line != lines->end() ? (*line)->refDataPoint() : nullptr;
    if (!points)
        return;
    const auto point =
        std::find_if(points->begin(), points->end(), [pointId](const Data_Point *p) { return p->id() == pointId; });
    if (point != points->end())
        m_indexActivation->activate(int(line - lines->begin()), int(point - points->begin()), -1, m_invParam);
}
