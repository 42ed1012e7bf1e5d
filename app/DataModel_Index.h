// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TreeModel.h"

#include "DataType_ResultData.h"
#include "GridPattern.h"
#include "InvParam.h"
#include "SectionResult.h"
#include "StationDecay.h"
#include "StationSelection.h"
#include "TEMSampleMODES.h"

#include <QList>
#include <QString>
#include <QVector>

class Data_Calc;
class Data_CalcTimeWindow;
class Data_Line;
class Data_Point;
class Data_Project;
class Data_WorkSet;
class Dialog_InvParameters;
class LibKIVO;
class ProcessingFeedback;
template <class T>
class KIVO_Collection;

// The project index tree (one row per line, one child row per point) and the
// coordinator between the open project, the processing engines and the views.
// Opening a project loads it into the tree and processes every station that
// was never processed; double-clicking a point or a line computes its section
// and hands the results to the views by signal. GUI thread only; every
// pointer or reference passed in a signal is a local of the emitting call.
class DataModel_Index : public TreeModel
{
    Q_OBJECT

public:
    explicit DataModel_Index(QObject *parent = nullptr);
    ~DataModel_Index() override;

    // Loads the project of an open session and processes its new stations.
    // The optional feedback receives the number of stations to process and
    // the progress; a cancel stops after the current station and keeps the
    // stations done so far. The session must outlive closeProject().
    void openProject(LibKIVO *session, ProcessingFeedback *feedback = nullptr);
    // Empties the tree and releases everything loaded; the session is left
    // to its owner.
    void closeProject();

    // Single click on a row: remembers the indexes and loads the line's points.
    void onIndexClicked(int iLine, int iPoint, int iSample);
    // Double click: a point shows its decay and neighbourhood, a line with
    // more than one point is inverted after the parameters dialog.
    void onIndexDoubleClicked(int iLine, int iPoint, int iSample, InvParam param);

    TEMSampleMODES temMode() const { return m_temMode; }
    // Whether the last openProject() made its processing durable: false when
    // the feedback's commit gate refused it or the commit failed.
    bool lastOpenCommitted() const { return m_committed; }
    KIVO_Collection<Data_Line> *lineCollection() const { return m_lineCollection; }
    KIVO_Collection<Data_Project> *projectCollection() const { return m_projectCollection; }
    KIVO_Collection<Data_WorkSet> *workSetCollection() const { return m_workSetCollection; }
    Dialog_InvParameters *invParamDialog();
    const InvParam &invParam() const { return m_invParam; }
    GridPattern gridPattern() const { return m_gridPattern; }
    double gridLength() const { return m_pgLength; }
    int currentLineIndex() const { return m_curLineIndex; }
    int currentPointIndex() const { return m_curPointIndex; }
    int currentSampleIndex() const { return m_curSampleIndex; }

public slots:
    void getChangedNameID(int iLine, int iPoint, double staName);
    void onTimeWindowAlgorithmChanged(TEMSampleMODES iAlgorithm);
    void ongetCurrentGridSettings(GridPattern pattern, double pglength);
    void onInvParametersChanged(InvParam params);

signals:
    void modelChange();
    // The double-clicked station's decay, then the channel section of its
    // neighbourhood with the station's name.
    void RawDataChanged(const StationDecay &decay);
    void SectionLineGraph(const SectionResult &section, double pointName);
    void GraphCoutour(QList<DataType_ResultData> &data, QList<double> mintopolist, InvParam param);
    // The double-clicked line's section (channels, inversion, grid).
    void Graph2DCoutour(const SectionResult &section, InvParam param);
    void QwtContourPlot(QList<DataType_ResultData> &data, InvParam param);
    // The station shown by the point view: the document's selection.
    void DeliverLinePoints(const StationSelection &selection);
    void DeliverLineInvdataList(QList<DataType_ResultData> LineInvDataList,
                                QList<DataType_ResultData> LineInv2DDataList);
    void DeliverLineSectionDataList(const SectionResult &section);
    void Graph1DVisiable(bool visible);
    void InvPARAMDialogChanged(InvParam params);
    void curParamChanged(InvParam params);

private:
    void addLineNode(double lineName);
    void addPointNode(int lineRow, const QString &label);
    static QString pointLabel(const Data_Line &line, const Data_Point &point);
    void processPoint(Data_Line *line, int iPoint, InvParam param);
    void processLine(Data_Line *line);

    LibKIVO *m_session = nullptr;
    KIVO_Collection<Data_Line> *m_lineCollection = nullptr;
    KIVO_Collection<Data_Project> *m_projectCollection = nullptr;
    KIVO_Collection<Data_WorkSet> *m_workSetCollection = nullptr;
    Data_Calc *m_calc = nullptr;
    Data_CalcTimeWindow *m_calcTimeWindow = nullptr;
    // Used until a line or the time-window dialog selects another table.
    TEMSampleMODES m_temMode = SAMPLE_OV18;
    bool m_committed = false;

    int m_curLineIndex = -1;
    int m_curPointIndex = -1;
    int m_curSampleIndex = -1;
    GridPattern m_gridPattern = FixedGrid;
    double m_pgLength = 5.0;
    Dialog_InvParameters *m_invParamDialog = nullptr;
    // The same dialog as a QObject, for deleting it here: the dialog's own
    // type stays out of this file's code, which the batch tool links
    // without the widget libraries (a sanitized build checks a delete
    // through the dialog's own type against its type information).
    QObject *m_invParamDialogObject = nullptr;
    InvParam m_invParam;
};
