// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataModel_Index.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "LineProcessor.h"
#include "PointProcessor.h"
#include "ProcessingFeedback.h"
#include "StationReadAhead.h"
#include "TreeItem.h"
#include "UserInteraction.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QtMath>

#include <limits>

DataModel_Index::DataModel_Index(QObject *parent)
    : TreeModel(parent)
{
    rootItem = new TreeItem({tr("工程")});
    m_calc = new Data_Calc(nullptr);
    m_calcTimeWindow = new Data_CalcTimeWindow(nullptr);

}

DataModel_Index::~DataModel_Index()
{
    // The loaded entities hand the shared engine to their samples: release
    // them before the engine.
    delete m_lineCollection;
    delete m_projectCollection;
    delete m_workSetCollection;
    delete m_invParamDialogObject;
    delete m_calcTimeWindow;
    delete m_calc;
}

void DataModel_Index::addLineNode(double lineName)
{
    const int row = rootItem->childCount();
    rootItem->insertChildren(row, 1, 1);
    rootItem->child(row)->setData(0, lineName);
}

void DataModel_Index::addPointNode(int lineRow, const QString &label)
{
    TreeItem *lineItem = rootItem->child(lineRow);
    if (!lineItem)
        return;
    const int row = lineItem->childCount();
    lineItem->insertChildren(row, 1, 1);
    lineItem->child(row)->setData(0, label);
}

QString DataModel_Index::pointLabel(const Data_Line &line, const Data_Point &point)
{
    const double name = point.name();
    // Lines of TYPE 1 are time series: the point name is a millisecond
    // timestamp. A name that is no such number keeps the plain label.
    if (line.kind() == StationKind::TimeSeries && qIsFinite(name)
        && qAbs(name) < double(std::numeric_limits<qint64>::max())) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(name), Qt::LocalTime)
            .toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz"));
    }
    return QString::number(name, 'f', 1);
}

void DataModel_Index::openProject(LibKIVO *session, ProcessingFeedback *feedback)
{
    if (!session)
        return;
    // A project still loaded would be leaked with its tree rows.
    if (m_projectCollection || m_workSetCollection || m_lineCollection || rootItem->childCount() > 0)
        closeProject();

    m_session = session;
    m_session->RegisterObject(Data_Project::staticMetaObject);
    m_session->RegisterObject(Data_Line::staticMetaObject);
    m_session->RegisterObject(Data_Point::staticMetaObject);
    m_session->RegisterObject(Data_Sample::staticMetaObject);
    m_session->RegisterObject(Data_WorkSet::staticMetaObject);

    m_projectCollection = new KIVO_Collection<Data_Project>(m_session);
    if (m_projectCollection->count() == 0) {
        m_projectCollection->append();
        qDebug() << "No Project is exist !!";
        return;
    }
    auto project = m_projectCollection->at(0);
    const QString calibrateNo = project.isEnd() ? QString() : project.item->calibrateNo();

    m_workSetCollection = new KIVO_Collection<Data_WorkSet>(m_session);
    if (m_workSetCollection->count() == 0) {
        m_workSetCollection->append();
        qDebug() << "No Project is exist !!";
        return;
    }

    m_lineCollection = new KIVO_Collection<Data_Line>(m_session);

    // Tree pass. The nodes are added directly; one reset tells the views.
    beginResetModel();
    m_session->transaction();
    for (int i = 0; i < m_lineCollection->count(); ++i) {
        auto lineIt = m_lineCollection->at(i);
        if (lineIt.isEnd())
            continue;
        Data_Line *line = lineIt.item;
        line->db_ref();
        qDebug() << "抽道方式: " << line->sampleMode();
        addLineNode(line->name());
        const int lineRow = rootItem->childCount() - 1;

        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        if (!points)
            continue;
        // Reloading in NAME order replaces the point objects, so the shared
        // engine is handed out (loading every point's samples) only after it.
        points->setOrderBy(QStringLiteral("NAME"));
        line->setCalc(m_calc);
        for (int j = 0; j < points->count(); ++j) {
            auto pointIt = points->at(j);
            if (pointIt.isEnd())
                continue;
            Data_Point *point = pointIt.item;
            point->db_ref();
            addPointNode(lineRow, pointLabel(*line, *point));
        }
    }
    m_session->commit();
    endResetModel();

    // Processing pass.
    QVector<double> calTimes;
    QVector<double> calValues;
    if (m_calc->loadCalibration(calTimes, calValues, calibrateNo) == Data_Calc::CalibrationUnreadable) {
        UserInteraction::instance()->information(nullptr, QString(),
                                                 Data_Calc::calibrationUnreadableMessage(calibrateNo));
    }
    PointProcessor processor(m_calc, m_calcTimeWindow);
    processor.setCalibration(calTimes, calValues);

    // The stations due, in the order the pass visits them.
    QVector<int> dueIds;
    for (int i = 0; i < m_lineCollection->count(); ++i) {
        auto lineIt = m_lineCollection->at(i);
        KIVO_Collection<Data_Point> *points = lineIt.isEnd() ? nullptr : lineIt.item->refDataPoint();
        for (int j = 0; points && j < points->count(); ++j) {
            auto pointIt = points->at(j);
            if (!pointIt.isEnd() && PointProcessor::isDue(*pointIt.item))
                dueIds.append(pointIt.item->id());
        }
    }
    if (feedback)
        feedback->setTotal(dueIds.size());

    // The next stations' samples are read on a second connection while
    // this one processes and writes. It is set up before the transaction
    // and stops reading before the commit.
    StationReadAhead readAhead(m_session, dueIds);
    processor.setRowReader(readAhead.reader());
    m_session->transaction();

    int done = 0;
    for (int i = 0; i < m_lineCollection->count(); ++i) {
        auto lineIt = m_lineCollection->at(i);
        if (lineIt.isEnd())
            continue;
        Data_Line *line = lineIt.item;
        line->db_ref();
        const int sampleMode = line->sampleMode();
        if (sampleMode >= SAMPLE_OV18 && sampleMode <= SAMPLE_LOG20)
            m_temMode = static_cast<TEMSampleMODES>(sampleMode);

        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        for (int j = 0; points && j < points->count(); ++j) {
            auto pointIt = points->at(j);
            if (pointIt.isEnd() || !PointProcessor::isDue(*pointIt.item))
                continue;
            // A cancel leaves every remaining station untouched; the ones
            // done so far are complete and are committed below.
            if (feedback && feedback->isCanceled())
                break;
            processor.process(pointIt.item, line->name());
            if (feedback)
                feedback->setProgress(++done);
        }
        line->commit();
    }

    processor.setRowReader(nullptr);
    readAhead.stopReading();
    // Nothing has reached the file yet; whoever opens may still refuse it
    // (its backup copy failed or was cancelled), and the stations stay due.
    if (feedback && !feedback->mayCommit()) {
        m_session->Database()->rollback();
        m_committed = false;
    } else {
        QSqlDatabase *db = m_session->Database();
        const ProcessingFeedback::Commit commit = [db] {
            if (db->commit())
                return true;
            db->rollback();
            qDebug() << "DataModel_Index::openProject: commit failed";
            return false;
        };
        m_committed = feedback ? feedback->runCommit(commit) : commit();
    }
    emit modelChange();
}

void DataModel_Index::closeProject()
{
    if (rowCount() > 0)
        removeRows(0, rowCount());

    delete m_lineCollection;
    m_lineCollection = nullptr;
    delete m_projectCollection;
    m_projectCollection = nullptr;
    delete m_workSetCollection;
    m_workSetCollection = nullptr;

    m_session = nullptr;
}

void DataModel_Index::getChangedNameID(int iLine, int iPoint, double staName)
{
    TreeItem *lineItem = rootItem->child(iLine);
    TreeItem *pointItem = lineItem ? lineItem->child(iPoint) : nullptr;
    if (!pointItem)
        return;
    pointItem->setData(0, QString::number(staName, 'f', 1));
    const QModelIndex changed = index(iPoint, 0, index(iLine, 0));
    emit dataChanged(changed, changed);
}

void DataModel_Index::onTimeWindowAlgorithmChanged(TEMSampleMODES iAlgorithm)
{
    m_temMode = iAlgorithm;
}

void DataModel_Index::ongetCurrentGridSettings(GridPattern pattern, double pglength)
{
    m_gridPattern = pattern;
    m_pgLength = pglength;
}

void DataModel_Index::onInvParametersChanged(InvParam params)
{
    // The turn-off time belongs to the station being processed, not to the
    // dialog.
    const double curOffTime = m_invParam.CurOffTime;
    m_invParam = params;
    m_invParam.CurOffTime = curOffTime;
}

void DataModel_Index::onIndexClicked(int iLine, int iPoint, int iSample)
{
    m_curLineIndex = iLine;
    m_curPointIndex = iPoint;
    m_curSampleIndex = iSample;

    if (!m_lineCollection || iLine < 0 || iLine >= m_lineCollection->count())
        return;
    auto lineIt = m_lineCollection->at(iLine);
    if (lineIt.isEnd())
        return;
    Data_Line *line = lineIt.item;
    line->db_ref();
    KIVO_Collection<Data_Point> *points = line->refDataPoint();
    if (!points)
        return;

    if (iPoint >= 0 && iPoint < points->count()) {
        auto pointIt = points->at(iPoint);
        if (!pointIt.isEnd())
            pointIt.item->db_ref();
        return;
    }
    for (int j = 0; j < points->count(); ++j) {
        auto pointIt = points->at(j);
        if (!pointIt.isEnd())
            pointIt.item->db_ref();
    }
}

void DataModel_Index::processPoint(Data_Line *line, int iPoint, InvParam param)
{
    const TEMSampleMODES algorithm = m_temMode;
    auto pointIt = line->refDataPoint()->at(iPoint);
    if (pointIt.isEnd())
        return;
    Data_Point *point = pointIt.item;

    const QString name = tr("%1线 %2点").arg(line->name()).arg(point->name());
    if (point->kind() == StationKind::TimeSeries)
        return;

    const bool pointEnable = point->use() != 0;
    const double SendI = point->GetMeanCurrent();
    const double offTime = point->GetMeanOffTime();
    const double staName = point->name();

    StationDecay decay;
    point->GetChannelData(algorithm, decay.values, decay.timesUs, decay.firstValues, param.startTime);
    if (decay.values.isEmpty())
        return;

    param.CurOffTime = offTime + 5.0;
    decay.title = name;
    decay.currentA = SendI;
    decay.param = param;
    decay.used = pointEnable;
    decay.stationName = staName;
    emit RawDataChanged(decay);

    SectionResult section = LineProcessor(m_calc).processNeighbourhood(
        line, iPoint, SendI, param, algorithm, m_gridPattern, m_pgLength);
    if (!section.hasSection())
        return;

    emit SectionLineGraph(section, staName);
    emit GraphCoutour(section.grid, section.minTopo, param);
    emit Graph1DVisiable(true);
    emit DeliverLinePoints({m_curLineIndex, m_curPointIndex, int(algorithm)});
}
