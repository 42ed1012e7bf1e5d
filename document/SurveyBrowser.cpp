// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyBrowser.h"

#include "CoordinateTerrain.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "LineProcessor.h"
#include "LoadedSurvey.h"

#include <QDebug>
#include <QSqlDatabase>

SurveyBrowser::SurveyBrowser(QObject *parent)
    : QObject(parent)
{
}

void SurveyBrowser::setSurvey(LibKIVO *session, LoadedSurvey *survey)
{
    m_session = session;
    m_survey = survey;
    // Without a survey the current time-window table is kept.
    if (survey)
        m_mode = survey->mode();
    // Any new survey, or a closed one, forgets the remembered row.
    remember(-1, -1, -1);
}

Data_Line *SurveyBrowser::lineAt(int line) const
{
    // No survey, a negative row or a row past the last line all give null.
    KIVO_Collection<Data_Line> *lines = m_survey ? m_survey->lines() : nullptr;
    if (!lines || line < 0 || line >= lines->count())
        return nullptr;
    return lines->at(line);
}

void SurveyBrowser::remember(int line, int point, int sample)
{
    m_line = line;
    m_point = point;
    m_sample = sample;
}

SurveyBrowser::Activation SurveyBrowser::activation(int line, int point) const
{
    Data_Line *l = lineAt(line);
    if (!l)
        return Activation::Nothing;
    // The line's stations are read before they are counted.
    l->db_ref();
    KIVO_Collection<Data_Point> *points = l->refDataPoint();
    const int pointCount = points ? points->count() : 0;
    // Example: with 5 stations, point 2 gives Station, while point -1 or 7 gives Line; a line of
    // one station gives Station for point 0 and Nothing otherwise.
    if (point >= 0 && point < pointCount)
        return Activation::Station;
    if (pointCount > 1)
        return Activation::Line;
    return Activation::Nothing;
}

void SurveyBrowser::select(int line, int point, int sample)
{
    remember(line, point, sample);
    Data_Line *l = lineAt(line);
    if (!l)
        return;
    l->db_ref();
    KIVO_Collection<Data_Point> *points = l->refDataPoint();
    if (!points)
        return;
    // A valid station row reads just that station; any other row reads every station of the line.
    if (point >= 0 && point < points->count()) {
        if (Data_Point *p = points->at(point))
            p->db_ref();
        return;
    }
    for (Data_Point *p : *points)
        p->db_ref();
}

void SurveyBrowser::showStation(int line, int point, InvParam param)
{
    // The row is remembered even when nothing ends up shown.
    remember(line, point, -1);
    Data_Line *l = lineAt(line);
    if (!l || activation(line, point) != Activation::Station)
        return;
    l->setCalc(m_survey->calc());
    // A station's neighbourhood takes its own line's terrain; without one
    // the correction stays off (the line's run says why).
    QString problem;
    // param is a copy, so the terrain it receives holds for this showing only; a failure is only
    // logged.
    if (m_session && !CoordinateTerrain::apply(*m_session->Database(), l->id(), &param, &problem))
        qDebug() << "SurveyBrowser: no terrain from the coordinates:" << problem;

    const TEMSampleMODES mode = m_mode;
    Data_Point *station = l->refDataPoint()->at(point);
    // Activation::Station guarantees the station list exists and the index is in range, so only a
    // null entry or a time-series station needs checking here.
    if (!station || station->kind() == StationKind::TimeSeries)
        return;

    const double current = station->GetMeanCurrent();
    StationDecay decay;
    station->GetChannelData(mode, decay.values, decay.timesUs, decay.firstValues, param.startTime);
    // Without channel values of the chosen table from param.startTime on, nothing at all is shown.
    if (decay.values.isEmpty())
        return;

    // The caller's turn-off time is replaced by the station's mean off time plus 5.0, and that
    // record travels with the decay and the section.
    param.CurOffTime = station->GetMeanOffTime() + 5.0;
    decay.title = tr("%1线 %2点").arg(l->name()).arg(station->name());
    decay.currentA = current;
    decay.param = param;
    // Any non-zero use() counts as used.
    decay.used = station->use() != 0;
    decay.stationName = station->name();
    emit RawDataChanged(decay);

    SectionResult section = LineProcessor(m_survey->calc())
                                .processNeighbourhood(l, point, current, param, mode, m_gridPattern, m_gridLength);
    // Without a section only the decay has been sent, so the point view and the selection are not
    // delivered.
    if (!section.hasSection())
        return;

    emit SectionLineGraph(section, decay.stationName);
    emit GraphCoutour(section.grid, section.minTopo, param);
    emit Graph1DVisiable(true);
    emit DeliverLinePoints({line, point, int(mode)});
}

void SurveyBrowser::invertLine(int line, InvParam param)
{
    // A line row is remembered with no station and no sample.
    remember(line, -1, -1);
    Data_Line *l = lineAt(line);
    // Only a line of more than one station is inverted, as activation() with point -1 decides.
    if (!l || activation(line, -1) != Activation::Line)
        return;
    l->setCalc(m_survey->calc());
    QString problem;
    // Unlike showStation, a missing terrain is reported to the user and the line is still inverted
    // without it; curParamChanged then carries the record as it will be used.
    if (m_session && !CoordinateTerrain::apply(*m_session->Database(), l->id(), &param, &problem))
        emit terrainUnavailable(problem);
    emit curParamChanged(param);

    SectionResult section = LineProcessor(m_survey->calc()).processLine(l, param, m_mode, m_gridPattern, m_gridLength);
    if (!section.hasSection())
        return;

    emit Graph2DCoutour(section, param);
    emit Graph1DVisiable(false);
    // With an empty grid only the section and the line view switch go out.
    if (!section.grid.isEmpty()) {
        emit DeliverLineInvdataList(section.results, section.grid);
        emit DeliverLineSectionDataList(section);
        emit QwtContourPlot(section.grid, param);
    }
}

InvParam SurveyBrowser::confirmedParam(const InvParam &shown, const InvParam &edited)
{
    InvParam confirmed = edited;
    // Example: edited values with a turn-off time of 10 against a shown one of 25 keep everything
    // edited except the turn-off time, which becomes 25.
    confirmed.CurOffTime = shown.CurOffTime;
    return confirmed;
}

void SurveyBrowser::onTimeWindowAlgorithmChanged(TEMSampleMODES mode)
{
    // The new table takes effect at the next showing; nothing is computed again here.
    m_mode = mode;
}

void SurveyBrowser::ongetCurrentGridSettings(GridPattern pattern, double length)
{
    // The grid settings are only stored and are used by the next station or line processed.
    m_gridPattern = pattern;
    m_gridLength = length;
}
