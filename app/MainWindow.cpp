// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "Chart.h"
#include "ChannelMaskEdits.h"
#include "ChannelMaskStore.h"
#include "CoordinateActions.h"
#include "DataModel_Index.h"
#include "Data_Calc.h"
#include "IndexActivation.h"
#include "LoadedSurvey.h"
#include "ShownModels.h"
#include "SurveyBrowser.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "DecayEdits.h"
#include "DecayTransform.h"
#include "Dialog_PhysicalInversion.h"
#include "DecayChartReadout.h"
#include "ModelCurveReadout.h"
#include "Dialog_Contours.h"
#include "Dialog_GridSetting.h"
#include "Dialog_InvParameters.h"
#include "Dialog_TimeWindow.h"
#include "FigureExport.h"
#include "Form_1DGraph.h"
#include "Form_2DGraph.h"
#include "Form_Control.h"
#include "Form_Graph.h"
#include "Form_ProjectIndex.h"
#include "Form_Recordings.h"
#include "Graph_IsoLine.h"
#include "KIVO_Collection.h"
#include "LanguageMenu.h"
#include "LibKIVO.h"
#include "ParameterSettings.h"
#include "PhysicalInversionController.h"
#include "MapSliceView.h"
#include "PhysicalInversionIni.h"
#include "MisfitProfilePlot.h"
#include "ModelSectionPlot.h"
#include "StationModelOverlay.h"
#include "LineModelExport.h"
#include "StationModelStore.h"
#include "SurveyDocument.h"
#include "StoredLoopGeometry.h"
#include "ProjectFileCheck.h"
#include "ProcessingFeedback.h"
#include "ProjectOpener.h"
#include "QContourPlot.h"
#include "ReadoutTracker.h"
#include "RecentProjectsMenu.h"
#include "PointProcessor.h"
#include "RecordingUseEdits.h"
#include "ResultExporter.h"
#include "UserInteraction.h"
#include "WindowLayout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QPointer>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

MainWindow::MainWindow(QWidget *parent, HiddenParts hiddenParts) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    // The icons are compiled into the static application library, whose
    // resource object the linker would otherwise drop.
    Q_INIT_RESOURCE(resources);
    ui->setupUi(this);
    // "[*]" is where Qt shows the mark of unsaved edits.
    setWindowTitle(tr("Tellurix OROVA-18 Data Process System") + QStringLiteral("[*]"));

    m_dataModelIndex = new DataModel_Index(this);
    m_document = new SurveyDocument(this);
    m_indexActivation = new IndexActivation(m_document->browser(), this);
    m_displaySettingCount = 0;

    // Relative names: both files live in the working directory.
    m_historySettings = new QSettings(QStringLiteral("history.ini"), QSettings::IniFormat);
    m_paramSettings = new QSettings(QStringLiteral("parameters.ini"), QSettings::IniFormat);

    m_invParam = ParameterSettings::load(*m_paramSettings);
    m_physSettings = PhysicalInversionIni::load(*m_paramSettings);
    createViews();
    createPhysicalInversionActions();
    createSurveyMapActions();
    // The project menu's map entries (station coordinates, GIS export),
    // enabled while a project is open.
    auto *coordinates = new CoordinateActions(this, [this] { return m_session; }, [this] { return modelMode(); });
    ui->menu->insertSeparator(ui->actionExit);
    ui->menu->insertActions(ui->actionExit, {coordinates->importAction(), coordinates->exportAction(),
                                             coordinates->gisAction()});
    connect(ui->actionClose, &QAction::changed, coordinates,
            [this, coordinates] { coordinates->setProjectOpen(ui->actionClose->isEnabled()); });
    createEditing();
    createRecordingsDock();

    ui->actionClose->setEnabled(false);
    createProjectIndexForm();
    setUpDesktopHabits();
    if (hiddenParts == HiddenParts::BuildNow)
        buildHiddenParts();
    else
        buildHiddenPartsAfterFirstPaint();
}

MainWindow::~MainWindow()
{
    // The point view holds pointers into the project; it goes first.
    if (m_graph1DForm) {
        m_graph1DForm->close();
        delete m_graph1DForm;
        m_graph1DForm = nullptr;
    }
    delete ui;
    delete m_decayReadout;
    delete m_modelCurveReadout;
    delete m_historySettings;
    delete m_paramSettings;
}

QString MainWindow::backupFileName(const QString &projectFile)
{
    return ProjectOpener::backupFileName(projectFile);
}

void MainWindow::createViews()
{
    m_graphForm = new Form_Graph(this);
    setCentralWidget(m_graphForm);

    // The shown station's edit history; the point view hands it on to the
    // panels it holds.
    m_undoStack = m_document->undoStack();
}

// The views and dialogs the first window does not show.
void MainWindow::createHiddenViews()
{
    m_invParamDialog = new Dialog_InvParameters(this);
    m_timeWindowDialog = new Dialog_TimeWindow(this);
    m_gridSettingDialog = new Dialog_GridSetting(this);

    m_graph1DForm = new Form_1DGraph(this);
    m_graph2DForm = new Form_2DGraph(this);
    m_graph2DForm->hide();
    m_graph1DForm->hide();
    m_graph1DForm->setUndoStack(m_undoStack);
    // The view draws the document's edit buffer and what follows it; the
    // control panel draws and edits the document's station state.
    m_graph1DForm->setDecayTransform(m_document->decayTransform());
    m_graph1DForm->controlForm()->setStationState(m_document->stationState());
}

// The views' connections, in the order the composition defines them.
// Connection 1 (window -> index view) is made where the index view is created.
void MainWindow::connectViews()
{
    SurveyBrowser *browser = m_document->browser();
    connect(browser, &SurveyBrowser::RawDataChanged, m_graph1DForm, &Form_1DGraph::onRawDecayDataChanged);
    connect(browser, &SurveyBrowser::SectionLineGraph, m_graph1DForm, &Form_1DGraph::onSectionLineGraph);
    connect(browser, &SurveyBrowser::GraphCoutour, m_graph1DForm, &Form_1DGraph::onGraphCoutour);
    connect(browser, &SurveyBrowser::Graph2DCoutour, m_graph2DForm, &Form_2DGraph::onGraph2DCoutour);
    connect(browser, &SurveyBrowser::Graph1DVisiable, this, &MainWindow::onFormVisible);
    connect(this, &MainWindow::InvParamDialogUIChanged, m_invParamDialog, &Dialog_InvParameters::onParamSettingChanged);
    connect(m_invParamDialog, &Dialog_InvParameters::ParametersChanged, this, &MainWindow::onInvParametersChanged);
    connect(browser, &SurveyBrowser::DeliverLinePoints, this, &MainWindow::on_GetLinePoints);
    connect(browser, &SurveyBrowser::curParamChanged, this, &MainWindow::onDataModelIndexParamChanged);
    connect(browser, &SurveyBrowser::terrainUnavailable, this, [this](const QString &problem) {
        UserInteraction::instance()->warning(nullptr, tr("地形校正"), problem);
    });
    connect(browser, &SurveyBrowser::DeliverLineInvdataList, this, &MainWindow::on_GetLineInvdataList);
    connect(browser, &SurveyBrowser::DeliverLineSectionDataList, this, &MainWindow::on_GetSectiondataList);
    connect(m_document, &SurveyDocument::stationRenamed, m_dataModelIndex, &DataModel_Index::getChangedNameID);
    connect(m_timeWindowDialog, &Dialog_TimeWindow::TimeWindowAlgorithmChanged, this,
            &MainWindow::onTimeWindowAligorithmDetermined);
    connect(this, &MainWindow::TimeWindowAlgorithmChanged, browser, &SurveyBrowser::onTimeWindowAlgorithmChanged);
    connect(m_timeWindowDialog, &Dialog_TimeWindow::ChartAxisScaleChanged, m_graph1DForm,
            &Form_1DGraph::onChartAxisScaleChanged);
    connect(this, &MainWindow::pointDisplaySetting, m_graph1DForm, &Form_1DGraph::DisplaySetting);
    connect(m_gridSettingDialog, &Dialog_GridSetting::currentGridSettings, browser,
            &SurveyBrowser::ongetCurrentGridSettings);
    m_contoursDialog = new Dialog_Contours(this);
    connect(browser, &SurveyBrowser::QwtContourPlot, m_contoursDialog, &Dialog_Contours::onGetContoursData);
}

void MainWindow::createProjectIndexForm()
{
    m_projectIndexForm = new Form_ProjectIndex(this);
    m_projectIndexForm->setAutoFillBackground(true);
    m_projectIndexForm->setDataModelIndex(m_dataModelIndex);
    // A double-click replaces the shown station or line.
    m_projectIndexForm->setDoubleClickGuard([this]() { return releaseShownStation(); });
    connect(m_dataModelIndex, &DataModel_Index::modelChange, m_projectIndexForm, &Form_ProjectIndex::modelChanged);
    connect(m_projectIndexForm, &Form_ProjectIndex::rowClicked, m_document->browser(), &SurveyBrowser::select);
    connect(m_projectIndexForm, &Form_ProjectIndex::rowDoubleClicked, m_indexActivation, &IndexActivation::activate);
    connect(this, &MainWindow::InveseParametersChanged, m_projectIndexForm, &Form_ProjectIndex::onInveseParamChanged);
    m_projectIndexForm->setVisible(true);
    ui->verticalLayout->addWidget(m_projectIndexForm);
}

// ---- recordings of the shown station ---------------------------------------

// A dock beside the point view, shown with it: the station's recordings, the
// switch of their USE and the reprocessing of the station.
void MainWindow::createRecordingsDock()
{
    m_recordingsDock = new QDockWidget(tr("记录"), this);
    m_recordingsDock->setObjectName(QStringLiteral("dockWidget_Recordings"));
    // On the right, the list above the chart: below the point view it would
    // not leave the point view its height on a 800-pixel screen.
    addDockWidget(Qt::RightDockWidgetArea, m_recordingsDock);
    m_recordingsDock->hide();
}

// The dock's panel, built with the point view it reports to.
void MainWindow::createRecordingsPanel()
{
    m_recordingsPanel = new Form_Recordings(m_recordingsDock);
    m_recordingsDock->setWidget(m_recordingsPanel);
    const Qt::DockWidgetArea area = dockWidgetArea(m_recordingsDock);
    const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    m_recordingsPanel->setOrientation(side ? Qt::Vertical : Qt::Horizontal);
    connect(m_recordingsDock, &QDockWidget::dockLocationChanged, m_recordingsPanel, [this](Qt::DockWidgetArea area) {
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        m_recordingsPanel->setOrientation(side ? Qt::Vertical : Qt::Horizontal);
    });

    // Its switches and reprocessings are edits of the shown station.
    m_recordingsPanel->setUndoStack(m_undoStack);
    m_recordingsPanel->setRecordingUseEdits(m_document->recordingUse());
    m_recordingsPanel->setUnsavedEditsProbe([this] { return m_document->decayEdits()->editedCount(); });
    connect(m_document->browser(), &SurveyBrowser::DeliverLinePoints, m_recordingsPanel,
            [this](const StationSelection &selection) {
                m_recordingsPanel->showLinePoint(selection.line, selection.point, m_document->lines(), selection.mode);
            });
    connect(m_recordingsPanel, &Form_Recordings::standardErrorsChanged, m_graph1DForm,
            &Form_1DGraph::setChannelErrors);
    connect(m_document->recordingUse(), &RecordingUseEdits::channelsReplaced, this,
            &MainWindow::onStationChannelsReplaced);
    // After the command has run: no message box opens inside the undo stack.
    connect(m_document->recordingUse(), &RecordingUseEdits::reprocessed, this,
            &MainWindow::reportReprocessing, Qt::QueuedConnection);
}

void MainWindow::reportReprocessing(const StationReprocessReport &report)
{
    if (report.calibrationUnreadable)
        UserInteraction::instance()->information(this, QString(),
                                                 Data_Calc::calibrationUnreadableMessage(report.calibrateNo));
    if (report.outcome != PointProcessor::Processed) {
        const QString station = QString::number(report.stationName, 'f', 1);
        UserInteraction::instance()->warning(
            this, tr("重新处理测点"), tr("测点 %1 未能重新处理：勾选的记录没有可叠加的数据，通道值保持不变。").arg(station));
    }
}

// The shown station's channels were recomputed (or restored): draw it again
// from the stored values, as a double-click on it would.
void MainWindow::onStationChannelsReplaced(int pointId)
{
    const Data_Point *point = m_document->selectedPoint();
    if (!point || point->id() != pointId)
        return;
    m_indexActivation->activate(currentLine(), currentPoint(), -1, m_invParam);
}

// ---- project actions -------------------------------------------------------

void MainWindow::on_actionOpen_triggered()
{
    // The event loop turns during an open: a second Open is ignored.
    static bool opening = false;
    if (opening)
        return;
    opening = true;
    struct Reset {
        ~Reset() { opening = false; }
    } reset;

    // Another project replaces this one: its unsaved edits are settled first.
    if (m_session && !releaseShownStation())
        return;

    const QString lastPath = m_historySettings->value(QStringLiteral("historypath")).toString();
    const QString startDir =
        (!lastPath.isEmpty() && QFile::exists(lastPath)) ? QFileInfo(lastPath).path() : QDir::currentPath();

    const QString fileName = UserInteraction::instance()->getOpenFileName(this, tr("打开工程"), startDir,
                                                                         tr("OROVA工程 (*.OROVA)"));
    if (fileName.isEmpty())
        return;
    openProjectFile(fileName);
}

// Also the recent-projects menu's entries, which are usable whenever Open is.
void MainWindow::openProjectFile(const QString &fileName)
{
    // Files from the field may be empty, damaged, foreign or locked. Those
    // are refused before anything is written to them or next to them: a
    // backup of a broken file would be kept for good and never replaced by
    // the backup of a good copy. The check, the backup and the commit run on
    // other threads while the progress dialog names the phase and the
    // window keeps repainting; processing a first open can take long, its
    // cancel keeps the stations done, the others wait for the next open.
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("progressDialog_Stations"));
    progress.setWindowTitle(tr("打开工程"));
    progress.setCancelButtonText(tr("取消"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // It stays until the open returns, also at the last station.
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    ProjectOpener opener(true);
    // The dialog stays up (and the window blocked) until the open returns,
    // also while a cancel waits for the backup or the commit to finish.
    disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);
    connect(&progress, &QProgressDialog::canceled, &opener, &ProjectOpener::cancel);
    connect(&opener, &ProjectOpener::progressChanged, &progress,
            [&progress](ProjectOpener::Phase phase, qint64 done, qint64 total) {
                // Bytes are shown in MiB so that the range fits an int.
                const int scale = phase == ProjectOpener::BackingUp ? 20 : 0;
                const int max = int(total >> scale);
                if (progress.maximum() != max)
                    progress.setRange(0, max);
                if (max > 0)
                    progress.setValue(int(qMin(done, total) >> scale));
                switch (phase) {
                case ProjectOpener::Checking:
                    progress.setLabelText(tr("检查文件…"));
                    break;
                case ProjectOpener::BackingUp:
                    progress.setLabelText(tr("备份…"));
                    break;
                case ProjectOpener::Processing:
                    if (total <= 0)
                        break; // nothing to process
                    // One station at a time: the window-modal dialog's
                    // setValue() above lets the window repaint in between.
                    progress.setLabelText(tr("处理测点 %1/%2").arg(done).arg(total));
                    break;
                case ProjectOpener::Saving:
                    progress.setLabelText(tr("保存…"));
                    break;
                }
            });

    progress.setRange(0, 0);
    progress.setLabelText(tr("检查文件…"));
    progress.show();

    // The edits of the project open so far were settled above.
    if (m_session)
        closeProject();
    LibKIVO *session = nullptr;
    std::unique_ptr<LoadedSurvey> survey;
    const ProjectOpener::Outcome outcome = opener.open(fileName, &survey, &session, this);
    progress.hide();
    switch (outcome) {
    case ProjectOpener::Opened:
        break;
    case ProjectOpener::Canceled:
        return;
    case ProjectOpener::Refused: {
        const ProjectFileCheck::Result &check = opener.checkResult();
        qDebug() << "ProjectFileCheck" << fileName << ProjectFileCheck::verdictName(check.verdict) << check.detail;
        UserInteraction::instance()->critical(this, tr("打开工程"), ProjectFileCheck::message(check, fileName));
        return;
    }
    case ProjectOpener::BackupFailed:
        qDebug() << opener.backupName() << "copyResult: false" << opener.backupError();
        UserInteraction::instance()->critical(this, tr("打开工程"),
                                              tr("无法打开工程文件：%1\n无法写入备份文件：%2").arg(fileName, opener.backupName()));
        return;
    case ProjectOpener::NotOpenable:
        UserInteraction::instance()->critical(
            this, tr("打开工程"), tr("无法打开工程文件：%1\n该文件不是可读的OROVA工程数据库。").arg(fileName));
        return;
    }
    m_session = session;
    m_document->openSurvey(m_session, std::move(survey));
    m_dataModelIndex->setLines(m_document->lines());
    if (!opener.calibrationProblem().isEmpty())
        UserInteraction::instance()->information(nullptr, QString(), opener.calibrationProblem());

    m_physController->setSession(m_session);
    refreshSurveyMap();
    ui->actionOpen->setEnabled(false);
    ui->actionClose->setEnabled(true);
    m_projectIndexForm->setEnabled(true);
    setWindowTitle(tr("OROVA系统") + QStringLiteral(" -- ") + fileName + QStringLiteral("[*]"));

    m_historySettings->setValue(QStringLiteral("historypath"), QFileInfo(fileName).filePath());
    m_historySettings->sync();
    m_recentMenu->addProject(fileName);
}

void MainWindow::hideCentralForms()
{
    QLayout *layout = m_graphForm ? m_graphForm->layout() : nullptr;
    for (QWidget *w : {static_cast<QWidget *>(m_graph1DForm), static_cast<QWidget *>(m_graph2DForm)}) {
        w->hide();
        if (layout)
            layout->removeWidget(w);
    }
}

void MainWindow::on_actionClose_triggered()
{
    if (!releaseShownStation())
        return;
    closeProject();
}

void MainWindow::closeProject()
{
    // A background inversion of this project is dropped, never stored late.
    m_physController->setSession(nullptr);
    m_physController->waitForIdle();
    m_mapView->setSurvey(SurveyMap());
    m_document->shownModels()->clear();
    m_graph1DForm->modelOverlay()->clear();
    m_graph2DForm->setLineModels(QVector<StationModel>(), QVector<QPointF>());
    m_dataModelIndex->clear();
    // The history, the mask edits, the selection and the loaded survey go
    // with the project, before its session.
    m_document->closeProject();
    delete m_session;
    m_session = nullptr;

    ui->actionOpen->setEnabled(true);
    ui->actionClose->setEnabled(false);
    hideCentralForms();
    m_recordingsPanel->clear();
    m_recordingsDock->hide();
    setWindowTitle(tr("OROVA数据处理系统") + QStringLiteral("[*]"));
}

void MainWindow::on_actionSave_triggered()
{
    saveShownStation();
}

// The point view writes the shown station; a write the file refused leaves
// the edits unsaved (and the history as it was).
bool MainWindow::saveShownStation()
{
    if (!m_document->selection().hasStation())
        return false;
    // The section as Save grids it, from the values as edited.
    m_document->decayTransform()->regrid();
    const StationSaveResult saved = m_document->saveStation(m_document->stationEdits());
    if (!saved.saved) {
        // The edits stay in the view and in the history.
        onSaveFailed(saved.message);
        return false;
    }
    saveShownModel();
    m_undoStack->setClean();
    return true;
}

int MainWindow::currentLine() const
{
    return m_document->selection().line;
}

int MainWindow::currentPoint() const
{
    return m_document->selection().point;
}

void MainWindow::onSaveFailed(const QString &message)
{
    UserInteraction::instance()->critical(this, tr("保存"), message);
}

bool MainWindow::releaseShownStation()
{
    if (!m_undoStack->isClean()) {
        const QString station = m_graph1DForm->chart()->title();
        const QMessageBox::StandardButton answer = UserInteraction::instance()->question(
            this, tr("未保存的修改"), tr("%1 有未保存的修改。\n是否保存这些修改？").arg(station),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        switch (answer) {
        case QMessageBox::Save:
            if (!saveShownStation())
                return false;
            break;
        case QMessageBox::Discard:
            // Back to what the file holds, as far as the history reaches.
            if (m_undoStack->cleanIndex() >= 0)
                m_undoStack->setIndex(m_undoStack->cleanIndex());
            break;
        default:
            return false;
        }
    }
    m_undoStack->clear();
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!releaseShownStation()) {
        event->ignore();
        return;
    }
    WindowLayout::save(*this, *m_historySettings);
    QMainWindow::closeEvent(event);
}

// The 编辑 menu with undo and redo of the shown station's edits, the same
// actions on the tool bar, and the tool bar's menu of figures to save.
void MainWindow::createEditing()
{
    QAction *undo = m_undoStack->createUndoAction(this, tr("撤销"));
    undo->setObjectName(QStringLiteral("actionUndo"));
    undo->setShortcuts(QKeySequence::Undo);
    undo->setIcon(QIcon(QStringLiteral(":/icon/Undo")));
    QAction *redo = m_undoStack->createRedoAction(this, tr("重做"));
    redo->setObjectName(QStringLiteral("actionRedo"));
    redo->setShortcuts(QKeySequence::Redo);
    redo->setIcon(QIcon(QStringLiteral(":/icon/Redo")));

    auto *editMenu = new QMenu(tr("编辑"), this);
    editMenu->setObjectName(QStringLiteral("menuEdit"));
    editMenu->addAction(undo);
    editMenu->addAction(redo);
    menuBar()->insertMenu(ui->menu_2->menuAction(), editMenu);

    connect(m_undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });

    m_figureMenu = new QMenu(this);
    m_figureMenu->setObjectName(QStringLiteral("menuSaveFigure"));
    connect(m_figureMenu, &QMenu::aboutToShow, this, &MainWindow::fillFigureMenu);
    auto *saveFigure = new QAction(QIcon(QStringLiteral(":/icon/Figure")), tr("保存图像"), this);
    saveFigure->setObjectName(QStringLiteral("actionSaveFigure"));
    saveFigure->setMenu(m_figureMenu);

    ui->mainToolBar->addSeparator();
    ui->mainToolBar->addAction(undo);
    ui->mainToolBar->addAction(redo);
    ui->mainToolBar->addSeparator();
    ui->mainToolBar->addAction(saveFigure);
    if (auto *button = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(saveFigure)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// One entry per plot on screen: the point or line view's, and the contour map.
void MainWindow::fillFigureMenu()
{
    m_figureMenu->clear();
    QList<QWidget *> figures;
    if (m_graph1DForm->isVisible())
        figures += m_graph1DForm->figures();
    if (m_graph2DForm->isVisible())
        figures += m_graph2DForm->figures();
    if (m_contoursDialog->isVisible())
        figures.append(m_contoursDialog->contourPlot());
    for (QWidget *figure : qAsConst(figures)) {
        const QString name = FigureExport::figureName(figure);
        QAction *entry = m_figureMenu->addAction(name + QStringLiteral("…"));
        QPointer<QWidget> target(figure);
        connect(entry, &QAction::triggered, this, [target, name]() {
            if (target)
                FigureExport::saveInteractively(target, name);
        });
    }
    if (figures.isEmpty())
        m_figureMenu->addAction(tr("没有显示的图像"))->setEnabled(false);
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

void MainWindow::on_actionExport_triggered()
{
    // Only a line double-click delivers something to export.
    if (m_lineInvDataList.isEmpty())
        return;

    const QString lastPath = m_historySettings->value(QStringLiteral("historypath")).toString();
    const QString startDir =
        (!lastPath.isEmpty() && QFile::exists(lastPath)) ? QFileInfo(lastPath).path() : QStringLiteral("/");
    const QString fileName = UserInteraction::instance()->getSaveFileName(
        this, tr("导出数据"), startDir, tr("一维反演(*.1d.dat);;二维反演(*.2d.dat);;原始剖面数据(*.raw.dat)"));
    if (fileName.isEmpty())
        return;

    ResultExporter::ExportData data;
    data.lineInvDataList = m_lineInvDataList;
    data.lineInv2dDataList = m_lineInv2dDataList;
    data.recvDataMatrix = m_recvDataMatrix;
    data.recvTimeArray = m_recvTimeArray;
    data.pointNameList = m_pointNameList;
    const ResultExporter::Outcome outcome = ResultExporter::write(fileName, data);
    switch (outcome.status) {
    case ResultExporter::Written:
        // The success is told when every file is written, the models' too.
        exportLineModels(fileName);
        UserInteraction::instance()->information(nullptr, QString(), outcome.message);
        break;
    case ResultExporter::CannotOpen:
    case ResultExporter::WriteFailed:
        UserInteraction::instance()->critical(this, ResultExporter::title(), outcome.message);
        break;
    case ResultExporter::NotWritten:
        break;
    }
}

// ---- composition slots -----------------------------------------------------

void MainWindow::onFormVisible(bool visible)
{
    QWidget *pointForm = m_graph1DForm;
    QWidget *sectionForm = m_graph2DForm;
    QWidget *show = visible ? pointForm : sectionForm;
    QWidget *hide = visible ? sectionForm : pointForm;
    QLayout *layout = m_graphForm->layout();
    // The recordings go with the point view, before the other view claims
    // the room.
    if (!visible)
        m_recordingsDock->hide();
    hide->hide();
    layout->removeWidget(hide);
    // Into the layout first: adding reparents the form, which would hide it
    // again until the event loop runs.
    layout->addWidget(show);
    show->show();
    if (visible)
        m_recordingsDock->show();
}

void MainWindow::on_actionInv_Setting_triggered()
{
    emit InvParamDialogUIChanged(m_invParam);
    m_invParamDialog->exec();
}

void MainWindow::onInvParametersChanged(InvParam Param)
{
    // The turn-off time belongs to the station in work, not to the dialog.
    const double curOffTime = m_invParam.CurOffTime;
    m_invParam = Param;
    m_invParam.CurOffTime = curOffTime;
    emit InveseParametersChanged(m_invParam);
}

void MainWindow::onDataModelIndexParamChanged(InvParam param)
{
    m_invParam = param;
}

void MainWindow::on_GetLinePoints(const StationSelection &selection)
{
    m_document->select(selection);
}

void MainWindow::on_GetLineInvdataList(QList<DataType_ResultData> LineInvDataList,
                                       QList<DataType_ResultData> LineInv2dDataList)
{
    m_lineInvDataList = LineInvDataList;
    m_lineInv2dDataList = LineInv2dDataList;
}

void MainWindow::on_GetSectiondataList(const SectionResult &section)
{
    m_recvDataMatrix = section.matrix;
    m_recvTimeArray = section.times;
    m_pointNameList = section.names;
}

void MainWindow::on_actionTrace_Setting_triggered()
{
    m_timeWindowDialog->exec();
}

void MainWindow::onTimeWindowAligorithmDetermined(TEMSampleMODES iAlgorithm)
{
    emit TimeWindowAlgorithmChanged(iAlgorithm);
}

void MainWindow::on_actionDisplaySetting_triggered()
{
    ++m_displaySettingCount;
    // Odd triggers send false, even ones true.
    emit pointDisplaySetting(m_displaySettingCount % 2 == 0);
}

void MainWindow::on_actionGridParamSetting_triggered()
{
    m_gridSettingDialog->exec();
}

void MainWindow::on_actionDisplayContours_triggered()
{
    // With the model section on screen the map shows the models, in its colours.
    if (m_graph2DForm->isModelSectionShown() && !m_document->shownModels()->lineModels().isEmpty()) {
        m_contoursDialog->showModelSection(m_graph2DForm->modelPlot()->section(),
                                           m_document->shownModels()->lineParam());
        m_contoursDialog->show();
        return;
    }
    if (m_lineInvDataList.isEmpty())
        return;
    if (m_contoursDialog->contourPlot()->showsModel()) {
        QList<DataType_ResultData> grid = m_lineInv2dDataList;
        m_contoursDialog->onGetContoursData(grid, m_invParam);
    }
    m_contoursDialog->show();
}

// ---- physical inversion ----------------------------------------------------

namespace {

// Tool-bar glyphs: three earth layers, with a gear tooth ring for the
// settings and a play triangle for the run.
QIcon layeredEarthIcon(bool run)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor layers[] = {QColor(120, 190, 90), QColor(40, 110, 220), QColor(220, 120, 40)};
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRect(2, 6 + 8 * i, 28, 8), layers[i]);
    p.setPen(QPen(Qt::black, 1.5));
    if (run) {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF() << QPointF(11, 8) << QPointF(25, 16) << QPointF(11, 24));
    } else {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 7, 7);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
    }
    return QIcon(pixmap);
}

} // namespace

void MainWindow::createPhysicalInversionActions()
{
    m_physController = new PhysicalInversionController(this);
    connect(m_physController, &PhysicalInversionController::lineFinished, this,
            &MainWindow::onLineInversionFinished);
    connect(m_physController, &PhysicalInversionController::stationModelComputed, this,
            &MainWindow::onStationModelComputed);
    connect(m_physController, &PhysicalInversionController::stationFitFailed, this,
            [this](int pointId, double stationName, const QString &reason) {
                Data_Point *point = modelPoint();
                if (!point || point->id() != pointId)
                    return;
                // No model for these values: none is drawn as if it were one.
                m_graph1DForm->modelOverlay()->clear();
                statusBar()->showMessage(tr("测点 %1 的物理反演失败：%2").arg(stationName).arg(reason), 10000);
            });

    m_actionPhysSettings = new QAction(layeredEarthIcon(false), tr("物理反演设置"), this);
    m_actionPhysSettings->setObjectName(QStringLiteral("actionPhysicalInversion_Setting"));
    m_actionPhysSettings->setToolTip(tr("物理反演设置：线圈、层数、最大深度、噪声下限、横向约束"));
    m_actionPhysRun = new QAction(layeredEarthIcon(true), tr("物理反演当前测线"), this);
    m_actionPhysRun->setObjectName(QStringLiteral("actionPhysicalInversion_Run"));
    m_actionPhysRun->setToolTip(tr("对最后双击的测线进行物理反演（层状模型），结果保存在工程文件中"));
    connect(m_actionPhysSettings, &QAction::triggered, this, &MainWindow::openPhysicalSettings);
    connect(m_actionPhysRun, &QAction::triggered, this, &MainWindow::runPhysicalInversion);

    QMenu *menu = new QMenu(tr("物理反演"), this);
    menu->setObjectName(QStringLiteral("menuPhysicalInversion"));
    menu->addAction(m_actionPhysSettings);
    menu->addAction(m_actionPhysRun);
    menuBar()->addMenu(menu);
    ui->mainToolBar->addSeparator();
    ui->mainToolBar->addAction(m_actionPhysSettings);
    ui->mainToolBar->addAction(m_actionPhysRun);
}

// The physical inversion's dialog and the station's channel mask, and what
// follows the double-clicks and the drags on the decay: built with the views.
void MainWindow::connectPhysicalInversion()
{
    m_physDialog = new Dialog_PhysicalInversion(this);
    m_maskEdits = m_document->maskEdits();
    m_graph1DForm->setChannelMask(m_maskEdits);

    // The line and point double-clicked last, and the drags on the decay.
    connect(m_document->browser(), &SurveyBrowser::Graph1DVisiable, this, [this](bool pointShown) {
        if (pointShown)
            return;
        m_document->shownModels()->lineShown(m_document->browser()->currentLine(), m_invParam);
        showLineModels();
    });
    connect(m_document->browser(), &SurveyBrowser::DeliverLinePoints, this,
            [this](const StationSelection &selection) {
                m_document->shownModels()->stationShown(selection, m_invParam);
                showPointModel();
            });
    connect(m_graph1DForm, &Form_1DGraph::decayEdited, this, &MainWindow::onDecayEdited);
    // The misfit profile shows the shown station's unsaved model in place of its stored one.
    StationModelOverlay *overlay = m_graph1DForm->modelOverlay();
    connect(overlay, &StationModelOverlay::modelChanged, this,
            [this, overlay]() { m_graph2DForm->misfitPlot()->setPendingModel(overlay->model()); });
}

const QVector<StationModel> &MainWindow::lineModels() const
{
    return m_document->shownModels()->lineModels();
}

Data_Line *MainWindow::modelLine() const
{
    return m_document->shownModels()->line();
}

Data_Point *MainWindow::modelPoint() const
{
    return m_document->shownModels()->point();
}

int MainWindow::modelMode() const
{
    return m_document->shownModels()->mode();
}

void MainWindow::openPhysicalSettings()
{
    m_physDialog->setSettings(m_physSettings, StoredLoopGeometry::read(m_session));
    if (m_physDialog->exec() != QDialog::Accepted)
        return;
    m_physSettings = m_physDialog->settings();
    PhysicalInversionIni::save(*m_paramSettings, m_physSettings);
}

void MainWindow::runPhysicalInversion()
{
    Data_Line *line = modelLine();
    if (!line) {
        UserInteraction::instance()->information(this, tr("物理反演"), tr("请先双击一条测线。"));
        return;
    }
    PhysicalInversionSettings settings = m_physSettings;
    settings.mode = modelMode();
    // The station range of the transforms' dialog applies.
    settings.startPoint = m_document->shownModels()->lineParam().startPoint;
    settings.endPoint = m_document->shownModels()->lineParam().endPoint;
    QString message;
    if (!m_physController->startLine(line, settings, &message)) {
        UserInteraction::instance()->warning(this, tr("物理反演"), message);
        return;
    }
    m_actionPhysRun->setEnabled(false);
}

void MainWindow::onLineInversionFinished(int lineId, const LineInversionResult &result)
{
    m_actionPhysRun->setEnabled(true);
    refreshSurveyMap();
    Data_Line *line = modelLine();
    if (line && line->id() == lineId)
        showLineModels();
    if (!result.message.isEmpty() && result.models.isEmpty() && !result.canceled) {
        UserInteraction::instance()->critical(this, tr("物理反演"), tr("物理反演失败：%1").arg(result.message));
        return;
    }
    if (result.canceled) {
        statusBar()->showMessage(tr("物理反演已取消，已保存 %1 个测点的新模型").arg(result.models.size()), 8000);
        return;
    }
    QString text = tr("物理反演完成：%1 个测点").arg(result.models.size());
    if (!result.skipped.isEmpty()) {
        QStringList stations;
        for (int i = 0; i < result.skipped.size() && i < 5; ++i)
            stations << tr("测点 %1：%2").arg(result.skipped.at(i).first).arg(result.skipped.at(i).second);
        text += tr("，%1 个测点没有得到模型（%2）").arg(result.skipped.size()).arg(stations.join(QStringLiteral("；")));
    }
    // Stations whose recorded turn-off could not be used: the count here,
    // each station and the reason in the log.
    if (!result.notes.isEmpty())
        text += tr("，%1 个测点的关断波形不可用，改用设置的斜坡").arg(result.notes.size());
    for (const auto &note : result.notes)
        qWarning().noquote() << QStringLiteral("station %1: %2").arg(note.first).arg(note.second);
    statusBar()->showMessage(text, 15000);
    if (line && line->id() == lineId && !m_document->shownModels()->lineModels().isEmpty())
        m_graph2DForm->showModelSection(true);
}

void MainWindow::showLineModels()
{
    ShownModels *models = m_document->shownModels();
    m_graph2DForm->setLineModels(models->loadLineModels(), models->terrain());
}

void MainWindow::showPointModel()
{
    const StationModel model = m_document->shownModels()->loadStationModel();
    Data_Point *point = modelPoint();
    m_maskEdits->reset(point ? point->id() : -1, modelMode(),
                       point && m_session ? ChannelMaskStore(m_session).load(point->id(), modelMode()) : QVector<double>());
    m_graph1DForm->drawMaskedChannels();
    m_graph1DForm->modelOverlay()->setModel(model);
}

// Beside the chosen file, under its name up to the first dot: the model and
// fit tables of the line's models and the model section as an XYZ grid at the
// section grid's spacing.
void MainWindow::exportLineModels(const QString &exportedFile)
{
    const QVector<StationModel> &lineModels = m_document->shownModels()->lineModels();
    if (lineModels.isEmpty())
        return;
    const LineModelExport::Result exported = LineModelExport::write(
        exportedFile, lineModels, m_graph2DForm->modelPlot()->section(), m_document->browser()->gridLength());
    if (!exported.written) {
        UserInteraction::instance()->critical(this, ResultExporter::title(),
                                              tr("物理反演模型导出失败：%1").arg(exported.error));
        return;
    }
    statusBar()->showMessage(tr("已导出物理反演模型：%1").arg(exported.files.join(QStringLiteral("，"))), 10000);
}

void MainWindow::onDecayEdited(const QVector<double> &timesUs, const QVector<double> &values)
{
    ShownModels *models = m_document->shownModels();
    // Only a station that has a model follows the hand.
    if (!models->pending().hasStored())
        return;
    // The neighbours' models as the file holds them (the line view may not
    // have loaded them).
    const LineInversionJob job = m_physController->prepareStationEdit(
        modelPoint(), modelMode(), m_physSettings, timesUs, values, models->pending().stored(),
        models->neighbourModels(), m_maskEdits->masked());
    if (job.soundings.isEmpty())
        return;
    // Values modelled before (the file's, or an earlier drag's brought back
    // by an undo) show their model at once.
    const StationModel known = models->showValues(job.soundings.first().fingerprint);
    if (known.isValid()) {
        m_graph1DForm->modelOverlay()->setModel(known);
        return;
    }
    m_physController->startStationJob(job);
}

void MainWindow::onStationModelComputed(const StationModel &model)
{
    const ShownModels::Computed computed = m_document->shownModels()->computed(model);
    if (computed.show)
        m_graph1DForm->modelOverlay()->setModel(model);
    if (computed.store)
        storeStationModel(computed.toStore);
}

void MainWindow::saveShownModel()
{
    StationModel model;
    if (m_document->shownModels()->takeShownForSave(m_physController->isStationRunning(), &model))
        storeStationModel(model);
}

void MainWindow::storeStationModel(const StationModel &model)
{
    if (!m_session)
        return;
    ShownModels *models = m_document->shownModels();
    QString error;
    bool lineChanged = false;
    if (!models->store(model, &lineChanged, &error)) {
        UserInteraction::instance()->critical(this, tr("保存"), tr("无法保存测点 %1 的模型：%2").arg(model.stationName).arg(error));
        return;
    }
    if (lineChanged)
        m_graph2DForm->setLineModels(models->lineModels(), models->terrain());
}

// ---- desktop habits ----------------------------------------------------------

void MainWindow::setUpDesktopHabits()
{
    setWindowIcon(QIcon(QStringLiteral(":/icon/orova")));

    // Recent projects below Open; usable whenever Open is.
    m_recentMenu = new RecentProjectsMenu(m_historySettings, this);
    ui->menu->insertMenu(ui->actionClose, m_recentMenu);
    connect(m_recentMenu, &RecentProjectsMenu::openRequested, this, &MainWindow::openProjectFile);
    auto followOpen = [this] { m_recentMenu->menuAction()->setEnabled(ui->actionOpen->isEnabled()); };
    connect(ui->actionOpen, &QAction::changed, this, followOpen);
    followOpen();

    // The dock can be closed; the display menu brings it back.
    QAction *indexView = ui->dockWidget->toggleViewAction();
    indexView->setObjectName(QStringLiteral("actionShowProjectIndex"));
    indexView->setText(tr("工程索引"));
    ui->menu_3->insertAction(ui->actionDisplayContours, indexView);

    m_languageMenu = new LanguageMenu(m_historySettings, this);
    menuBar()->addMenu(m_languageMenu);
    connect(m_languageMenu, &LanguageMenu::choiceChanged, this, [this] {
        statusBar()->showMessage(tr("语言已更改，程序下次启动时生效。"), 8000);
    });

    setShortcutsAndToolTips();
    WindowLayout::restore(*this, *m_historySettings);
}

// Station, elevation or depth and value under the mouse in the sections and
// the contour map; time and value of the channel in the decay chart.
void MainWindow::createReadouts()
{
    // The views can report a last "nothing here" while the window is being
    // torn down; the status bar may be gone by then (and statusBar() would
    // make a new one).
    QPointer<QStatusBar> bar = statusBar();
    auto show = [bar](const QString &text) {
        if (!bar)
            return;
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text);
    };
    m_decayReadout = new DecayChartReadout(m_graph1DForm->chartView(), m_graph1DForm->chart());
    m_modelCurveReadout = new ModelCurveReadout(m_graph1DForm->invChartView(), m_graph1DForm->modelOverlay());
    const QList<ValueReadout *> readouts{m_graph1DForm->isoLine(),       m_graph2DForm->isoLine(),
                                         m_graph2DForm->modelPlot(),     m_graph2DForm->misfitPlot(),
                                         m_contoursDialog->contourPlot(),
                                         m_decayReadout,                 m_modelCurveReadout};
    for (ValueReadout *readout : readouts)
        connect(new ReadoutTracker(readout), &ReadoutTracker::readoutChanged, this, show);
}

void MainWindow::setShortcutsAndToolTips()
{
    ui->actionOpen->setShortcut(QKeySequence::Open);
    ui->actionSave->setShortcut(QKeySequence::Save);
    ui->actionClose->setShortcut(QKeySequence::Close);
    ui->actionExit->setShortcut(QKeySequence::Quit);
    // Undo and redo, wherever the edit menu puts them.
    for (QAction *a : findChildren<QAction *>()) {
        if (a->objectName() == QLatin1String("actionUndo") && a->shortcut().isEmpty())
            a->setShortcut(QKeySequence::Undo);
        if (a->objectName() == QLatin1String("actionRedo") && a->shortcut().isEmpty())
            a->setShortcut(QKeySequence::Redo);
    }
    // The displays: Ctrl+1, Ctrl+2, ...
    const QList<QAction *> displays{ui->dockWidget->toggleViewAction(), ui->actionDisplaySetting,
                                    ui->actionDisplayContours};
    for (int i = 0; i < displays.size(); ++i)
        displays.at(i)->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_1 + i));

    const struct
    {
        QAction *action;
        QString tip;
    } tips[] = {
        {ui->actionOpen, tr("打开一个OROVA工程文件")},
        {ui->actionClose, tr("关闭当前工程")},
        {ui->actionInv_Setting, tr("设置反演参数：约束系数、基准阻值、目标深度、高程文件等")},
        {ui->actionGridParamSetting, tr("设置剖面的网格化方式：固定网格或递归网格")},
        {ui->actionSave, tr("把当前测点的修改保存到工程文件")},
        {ui->actionExport, tr("导出最后一条测线的反演结果和剖面数据")},
        {ui->actionDisplaySetting, tr("测点视图只显示衰减曲线和反演曲线（再按一次恢复）")},
        {ui->actionDisplayContours, tr("显示最后一条测线的等值线图")},
    };
    for (const auto &t : tips)
        t.action->setToolTip(t.tip);
    // Every tool-bar button names its shortcut.
    for (QToolBar *bar : findChildren<QToolBar *>()) {
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || a->shortcut().isEmpty())
                continue;
            a->setToolTip(QStringLiteral("%1 (%2)").arg(a->toolTip(), a->shortcut().toString(QKeySequence::NativeText)));
        }
    }
}
