// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMainWindow>
#include <QVector>

#include "DataType_ResultData.h"
#include "InvParam.h"
#include "LineInversionJob.h"
#include "PhysicalInversionSettings.h"
#include "SectionResult.h"
#include "StationSelection.h"
#include "StationModel.h"
#include "TEMSampleMODES.h"

class SurveyDocument;
struct StationReprocessReport;
class ChannelMaskEdits;
class DataModel_Index;
class IndexActivation;
class Data_Line;
class Dialog_Contours;
class Dialog_GridSetting;
class Dialog_InvParameters;
class Dialog_PhysicalInversion;
class Data_Point;
class PhysicalInversionController;
class MapSliceView;
class QAction;
class Dialog_TimeWindow;
class DecayChartReadout;
class ModelCurveReadout;
class Form_1DGraph;
class Form_2DGraph;
class Form_Graph;
class Form_ProjectIndex;
class Form_Recordings;
class Data_Point;
class QDockWidget;
class LanguageMenu;
class LibKIVO;
class QAction;
class QCloseEvent;
class RecentProjectsMenu;
class QMenu;
class QSettings;
class QUndoStack;
template <class T>
class KIVO_Collection;

namespace Ui {
class MainWindow;
}

// The workstation's main window and composition root: opens, closes and saves
// the project file, owns the coordinator, the index view, the views and the
// settings dialogs, wires them together and keeps the last results delivered
// for saving, export and the contour map. GUI thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // When the views and dialogs the first window does not show are built:
    // at once (a window driven in-process), or queued after the window's
    // first paint (the program), sooner if input arrives before then.
    enum class HiddenParts { BuildNow, BuildAfterFirstPaint };

    explicit MainWindow(QWidget *parent = nullptr, HiddenParts hiddenParts = HiddenParts::BuildNow);
    ~MainWindow() override;

    // Builds the hidden views, the dialogs and their wiring unless they
    // exist (MainWindow_Deferred.cpp).
    void buildHiddenParts();
    bool hiddenPartsBuilt() const { return m_hiddenPartsBuilt; }

    // Name of the one-time backup copy of a project file: same directory,
    // the base name up to its first dot, "_raw.OROVA".
    static QString backupFileName(const QString &projectFile);

    LibKIVO *session() const { return m_session; }
    DataModel_Index *dataModelIndex() const { return m_dataModelIndex; }
    IndexActivation *indexActivation() const { return m_indexActivation; }
    Form_ProjectIndex *projectIndexForm() const { return m_projectIndexForm; }
    const InvParam &invParam() const { return m_invParam; }
    const QList<DataType_ResultData> &lineInvDataList() const { return m_lineInvDataList; }
    const QList<DataType_ResultData> &lineInv2dDataList() const { return m_lineInv2dDataList; }
    const QVector<QVector<double> > &recvDataMatrix() const { return m_recvDataMatrix; }
    const QVector<double> &recvTimeArray() const { return m_recvTimeArray; }
    const QVector<double> &pointNameList() const { return m_pointNameList; }
    // The open project's selection, edit buffer, save and history.
    SurveyDocument *document() const { return m_document; }
    int currentLine() const;
    int currentPoint() const;
    // The edit history of the shown station: every undoable edit of the
    // point view (and of the panels it holds) goes on this one stack.
    QUndoStack *undoStack() const { return m_undoStack; }
    Form_1DGraph *pointView() const { return m_graph1DForm; }
    Form_Recordings *recordingsPanel() const { return m_recordingsPanel; }
    QDockWidget *recordingsDock() const { return m_recordingsDock; }

    // Physical inversion: its settings, the runs, and the models of the line
    // double-clicked last (line order), as the views show them.
    const PhysicalInversionSettings &physicalSettings() const { return m_physSettings; }
    PhysicalInversionController *physicalController() const { return m_physController; }
    MapSliceView *mapView() const { return m_mapView; }
    QDockWidget *mapDock() const { return m_mapDock; }
    Dialog_PhysicalInversion *physicalDialog() const { return m_physDialog; }
    QAction *physicalSettingsAction() const { return m_actionPhysSettings; }
    QAction *physicalRunAction() const { return m_actionPhysRun; }
    const QVector<StationModel> &lineModels() const;
    Form_2DGraph *lineView() const { return m_graph2DForm; }

signals:
    void InvParamDialogUIChanged(InvParam Param);
    void InveseParametersChanged(InvParam Param);
    void TimeWindowAlgorithmChanged(TEMSampleMODES iAlgorithm);
    void pointDisplaySetting(bool allShow);

private slots:
    void on_actionOpen_triggered();
    void onFormVisible(bool visible);
    void on_actionInv_Setting_triggered();
    void onInvParametersChanged(InvParam Param);
    void on_actionSave_triggered();
    void onSaveFailed(const QString &message);
    void on_GetLinePoints(const StationSelection &selection);
    void on_GetLineInvdataList(QList<DataType_ResultData> LineInvDataList,
                               QList<DataType_ResultData> LineInv2dDataList);
    void on_GetSectiondataList(const SectionResult &section);
    void on_actionExport_triggered();
    void on_actionClose_triggered();
    void on_actionExit_triggered();
    void on_actionTrace_Setting_triggered();
    void onTimeWindowAligorithmDetermined(TEMSampleMODES iAlgorithm);
    void on_actionDisplaySetting_triggered();
    void on_actionGridParamSetting_triggered();
    void on_actionDisplayContours_triggered();
    void onStationChannelsReplaced(int pointId);
    void reportReprocessing(const StationReprocessReport &report);

public slots:
    void onDataModelIndexParamChanged(InvParam param);
    // Opens the physical inversion's settings; confirmed values are kept
    // in parameters.ini.
    void openPhysicalSettings();
    // Inverts the line double-clicked last in the background.
    void runPhysicalInversion();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createEditing();
    void fillFigureMenu();
    // Before the shown station is replaced or the project goes: unsaved
    // edits are saved, discarded or kept (Cancel) as the user answers. True
    // when the caller may go on; the edit history is then empty.
    bool releaseShownStation();
    bool saveShownStation();
    void closeProject();
    // Opens a chosen project file: checks, backup copy, session, load.
    void openProjectFile(const QString &fileName);
    // Recent projects, language menu, value read-out, shortcuts, tool tips
    // and the remembered layout.
    void setUpDesktopHabits();
    void createReadouts();
    void setShortcutsAndToolTips();
    void createViews();
    void createHiddenViews();
    void buildHiddenPartsAfterFirstPaint();
    void connectViews();
    void createProjectIndexForm();
    void createRecordingsDock();
    void createRecordingsPanel();
    void hideCentralForms();
    void createPhysicalInversionActions();
    void connectPhysicalInversion();
    // The map dock and 物理反演全部测线 (MainWindow_SurveyMap.cpp).
    void createSurveyMapActions();
    void refreshSurveyMap();
    void runSurveyInversion();
    void openStationFromMap(int pointId, int lineId);
    Data_Line *modelLine() const;
    Data_Point *modelPoint() const;
    int modelMode() const;
    void showLineModels();
    void showPointModel();
    void onLineInversionFinished(int lineId, const LineInversionResult &result);
    void onStationModelComputed(const StationModel &model);
    // After the shown station's channels were saved: its model from those
    // values is written too (now, or when its computation ends).
    void saveShownModel();
    void storeStationModel(const StationModel &model);
    void onDecayEdited(const QVector<double> &timesUs, const QVector<double> &values);
    void exportLineModels(const QString &exportedFile);

    Ui::MainWindow *ui;
    LibKIVO *m_session = nullptr;
    SurveyDocument *m_document = nullptr;
    QSettings *m_paramSettings = nullptr;
    int m_displaySettingCount = 0;
    QSettings *m_historySettings = nullptr;

    DataModel_Index *m_dataModelIndex = nullptr;
    // A double-click on the index: shows a station, asks for and inverts a line.
    IndexActivation *m_indexActivation = nullptr;
    Form_ProjectIndex *m_projectIndexForm = nullptr;

    Form_1DGraph *m_graph1DForm = nullptr;
    Form_Graph *m_graphForm = nullptr;
    Form_2DGraph *m_graph2DForm = nullptr;
    Dialog_InvParameters *m_invParamDialog = nullptr;
    Dialog_TimeWindow *m_timeWindowDialog = nullptr;
    Dialog_GridSetting *m_gridSettingDialog = nullptr;
    Dialog_Contours *m_contoursDialog = nullptr;
    QDockWidget *m_recordingsDock = nullptr;
    Form_Recordings *m_recordingsPanel = nullptr;
    InvParam m_invParam;
    QList<DataType_ResultData> m_lineInvDataList;
    QList<DataType_ResultData> m_lineInv2dDataList;
    QVector<QVector<double> > m_recvDataMatrix;
    QVector<double> m_recvTimeArray;
    QVector<double> m_pointNameList;

    PhysicalInversionSettings m_physSettings;
    PhysicalInversionController *m_physController = nullptr;
    Dialog_PhysicalInversion *m_physDialog = nullptr;
    QAction *m_actionPhysSettings = nullptr;
    QAction *m_actionPhysRun = nullptr;
    QAction *m_actionPhysRunAll = nullptr;
    QDockWidget *m_mapDock = nullptr;
    MapSliceView *m_mapView = nullptr;
    ChannelMaskEdits *m_maskEdits = nullptr; // the shown station's channel mask as edited
    QUndoStack *m_undoStack = nullptr;
    QMenu *m_figureMenu = nullptr;
    RecentProjectsMenu *m_recentMenu = nullptr;
    LanguageMenu *m_languageMenu = nullptr;
    DecayChartReadout *m_decayReadout = nullptr;
    ModelCurveReadout *m_modelCurveReadout = nullptr;
    bool m_hiddenPartsBuilt = false;
    QObject *m_hiddenPartsTrigger = nullptr; // until they are built after the first paint
};
