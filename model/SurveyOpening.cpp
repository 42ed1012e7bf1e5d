// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyOpening.h"

#include "Data_Calc.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "PointProcessor.h"
#include "ProcessingFeedback.h"
#include "StationReadAhead.h"

#include <QDebug>
#include <QSqlDatabase>

namespace
{

// Loads every line's points in NAME order and hands the shared engine out.
// Reloading in NAME order replaces the point objects, so the engine (which
// loads every point's samples) is handed out only after it.
void loadLines(KIVO_Collection<Data_Line> *lines, Data_Calc *calc)
{
    for (Data_Line *line : *lines) {
        line->db_ref();
        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        if (!points)
            continue;
        points->setOrderBy(QStringLiteral("NAME"));
        line->setCalc(calc);
        for (Data_Point *point : *points)
            point->db_ref();
    }
}

// The stations due, in the order the processing visits them.
QVector<int> dueStations(const KIVO_Collection<Data_Line> &lines)
{
    QVector<int> ids;
    for (Data_Line *line : lines) {
        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        if (!points)
            continue;
        for (const Data_Point *point : *points) {
            if (PointProcessor::isDue(*point))
                ids.append(point->id());
        }
    }
    return ids;
}

} // namespace

SurveyOpening::Result SurveyOpening::open(LibKIVO *session, ProcessingFeedback *feedback)
{
    Result result;
    if (!session)
        return result;
    session->RegisterObject(Data_Project::staticMetaObject);
    session->RegisterObject(Data_Line::staticMetaObject);
    session->RegisterObject(Data_Point::staticMetaObject);
    session->RegisterObject(Data_Sample::staticMetaObject);
    session->RegisterObject(Data_WorkSet::staticMetaObject);

    result.survey = std::make_unique<LoadedSurvey>();
    LoadedSurvey &survey = *result.survey;
    survey.m_projects = std::make_unique<KIVO_Collection<Data_Project>>(session);
    if (survey.m_projects->count() == 0) {
        survey.m_projects->append();
        qDebug() << "SurveyOpening: the project has no project row";
        return result;
    }
    // A count the select did not deliver (a failed read) has no row to ask.
    const QString calibrateNo =
        survey.m_projects->isEmpty() ? QString() : (*survey.m_projects->begin())->calibrateNo();

    survey.m_workSets = std::make_unique<KIVO_Collection<Data_WorkSet>>(session);
    if (survey.m_workSets->count() == 0) {
        survey.m_workSets->append();
        qDebug() << "SurveyOpening: the project has no work-set row";
        return result;
    }

    survey.m_lines = std::make_unique<KIVO_Collection<Data_Line>>(session);
    KIVO_Collection<Data_Line> &lines = *survey.m_lines;
    session->transaction();
    loadLines(&lines, survey.calc());
    session->commit();

    QVector<double> calTimes;
    QVector<double> calValues;
    if (survey.calc()->loadCalibration(calTimes, calValues, calibrateNo) == Data_Calc::CalibrationUnreadable)
        result.calibrationProblem = Data_Calc::calibrationUnreadableMessage(calibrateNo);
    PointProcessor processor(survey.calc(), survey.calcTimeWindow());
    processor.setCalibration(calTimes, calValues);

    const QVector<int> dueIds = dueStations(lines);
    if (feedback)
        feedback->setTotal(dueIds.size());

    // The next stations' samples are read on a second connection while this
    // one processes and writes. It is set up before the transaction and
    // stops reading before the commit.
    StationReadAhead readAhead(session, dueIds);
    processor.setRowReader(readAhead.reader());
    session->transaction();

    int done = 0;
    for (Data_Line *line : lines) {
        line->db_ref();
        const int sampleMode = line->sampleMode();
        if (sampleMode >= SAMPLE_OV18 && sampleMode <= SAMPLE_LOG20)
            survey.m_mode = static_cast<TEMSampleMODES>(sampleMode);

        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        if (points) {
            for (Data_Point *point : *points) {
                if (!PointProcessor::isDue(*point))
                    continue;
                // A cancel leaves every remaining station untouched; the ones
                // done so far are complete and are committed below.
                if (feedback && feedback->isCanceled())
                    break;
                processor.process(point, line->name());
                if (feedback)
                    feedback->setProgress(++done);
            }
        }
        line->commit();
    }

    processor.setRowReader(nullptr);
    readAhead.stopReading();
    // Nothing has reached the file yet; whoever opens may still refuse it
    // (its backup copy failed or was cancelled), and the stations stay due.
    QSqlDatabase *db = session->Database();
    if (feedback && !feedback->mayCommit()) {
        db->rollback();
        return result;
    }
    const ProcessingFeedback::Commit commit = [db] {
        if (db->commit())
            return true;
        db->rollback();
        qDebug() << "SurveyOpening: commit failed";
        return false;
    };
    result.committed = feedback ? feedback->runCommit(commit) : commit();
    return result;
}
