// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"
#include "GridPattern.h"
#include "InvParam.h"
#include "SectionResult.h"
#include "StationDecay.h"
#include "StationSelection.h"
#include "TEMSampleMODES.h"

#include <QList>
#include <QObject>
#include <QString>

class Data_Line;
class LibKIVO;
class LoadedSurvey;

// What the workstation shows of the open survey when a row of the index is
// chosen: a station (its decay and the section of its neighbourhood, with the
// terrain of its line's coordinates) or a whole line (the section inverted
// with the parameters the user confirmed). Computes with LineProcessor and
// hands the views value types by signal; asks the user nothing (the caller
// runs the parameters dialog). Keeps the time-window table and the grid the
// settings dialogs chose. GUI thread.
class SurveyBrowser : public QObject
{
    Q_OBJECT

public:
    // What a double-click on a row starts.
    enum class Activation {
        Nothing, // no such row, or a line of fewer than two stations
        Station, // showStation()
        Line     // a line row (or a row past its stations) of a line with more
                 // than one station: the parameters dialog, then invertLine()
    };

    explicit SurveyBrowser(QObject *parent = nullptr);

    // The survey to show and the session it was read from; nulls when
    // closed. The table starts as the survey's.
    void setSurvey(LibKIVO *session, LoadedSurvey *survey);

    TEMSampleMODES mode() const { return m_mode; }
    GridPattern gridPattern() const { return m_gridPattern; }
    double gridLength() const { return m_gridLength; }
    int currentLine() const { return m_line; }
    int currentPoint() const { return m_point; }
    int currentSample() const { return m_sample; }

    Activation activation(int line, int point) const;

    // A single click on a row: remembers it and reads the line's stations
    // (or the one station) ahead of a double-click.
    void select(int line, int point, int sample);
    // A double-click on a station row: its decay with param (the turn-off
    // time becomes the station's), then its neighbourhood's section, then
    // the point view and the selection. A time-series station, or one with
    // no channels of the table, shows nothing; a decay without a section
    // shows only the decay.
    void showStation(int line, int point, InvParam param);
    // A double-click on a line row, after the dialog: param as confirmed,
    // with the terrain of the line's coordinates (terrainUnavailable() says
    // why there is none), inverted over the whole line.
    void invertLine(int line, InvParam param);

    // The record a confirmed parameters dialog leaves: the edited values,
    // but the turn-off time of the station in work.
    static InvParam confirmedParam(const InvParam &shown, const InvParam &edited);

public slots:
    void onTimeWindowAlgorithmChanged(TEMSampleMODES mode);
    void ongetCurrentGridSettings(GridPattern pattern, double length);

signals:
    // The double-clicked station's decay, then the channel section of its
    // neighbourhood with the station's name.
    void RawDataChanged(const StationDecay &decay);
    void SectionLineGraph(const SectionResult &section, double pointName);
    void GraphCoutour(const QList<DataType_ResultData> &data, QList<double> mintopolist, InvParam param);
    // The double-clicked line's section (channels, inversion, grid).
    void Graph2DCoutour(const SectionResult &section, InvParam param);
    void QwtContourPlot(const QList<DataType_ResultData> &data, InvParam param);
    // The station shown by the point view.
    void DeliverLinePoints(const StationSelection &selection);
    void DeliverLineInvdataList(QList<DataType_ResultData> LineInvDataList,
                                QList<DataType_ResultData> LineInv2DDataList);
    void DeliverLineSectionDataList(const SectionResult &section);
    // True: the point view is shown; false: the line view.
    void Graph1DVisiable(bool visible);
    // The record a line was inverted with (terrain included).
    void curParamChanged(InvParam params);
    // The line's coordinates give no terrain; the line is inverted without.
    void terrainUnavailable(const QString &problem);

private:
    Data_Line *lineAt(int line) const;
    void remember(int line, int point, int sample);

    LibKIVO *m_session = nullptr;
    LoadedSurvey *m_survey = nullptr;
    TEMSampleMODES m_mode = SAMPLE_OV18;
    GridPattern m_gridPattern = FixedGrid;
    double m_gridLength = 5.0;
    int m_line = -1;
    int m_point = -1;
    int m_sample = -1;
};
