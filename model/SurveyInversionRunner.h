// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InversionControl.h"
#include "LineInversionJob.h"
#include "PhysicalInversionSettings.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class Data_Line;
class LibKIVO;
class ProcessingFeedback;

// The physical inversion of all lines of a survey: each line laterally
// constrained on its own (one after the other, as a line run does it), or
// all stations in one spatially constrained system (SCI: SpatialInversion,
// neighbours from the Delaunay triangulation of the stations' map
// coordinates). The same three steps as PhysicalInversionRunner: prepare on
// the calling thread (database), compute on any thread, store on the calling
// thread; each station's model is replaced whole or not at all, and a
// canceled SCI run (one system) stores nothing.
struct SurveyInversionJob
{
    bool spatial = false;
    QVector<LineInversionJob> lines; // used lines with usable stations, in the tree's order
    QStringList lineNames;           // as the tree shows them, one per job
    // SCI only: each sounding's map position, lines one after the other.
    std::vector<double> eastingM, northingM;
    // Set when SCI was refused: usable stations without map coordinates.
    int missingCoordinates = 0;
};

struct SurveyInversionResult
{
    QVector<LineInversionResult> lines; // one per job line
    QStringList lineNames;
    bool canceled = false;
    QString message;     // a failure of the whole run
    double chi = 0.0;    // SCI: of all stations
    int iterations = 0;  // SCI: of the system; else the most of any line
    int crossTies = 0;   // SCI: neighbour ties that are not along a line
    int modelCount() const;
};

class SurveyInversionRunner
{
public:
    SurveyInversionRunner(LibKIVO *kivo, const PhysicalInversionSettings &settings);

    // Reads the soundings of the lines (the settings' station range is not
    // applied: all stations of every line). SCI needs every usable station's
    // map coordinates: without them the job is empty and *error names how
    // many stations lack them (false). Also false when no line has a usable
    // station.
    bool prepare(const QVector<Data_Line *> &lines, bool spatial, SurveyInversionJob *job, QString *error) const;
    // Progress: SCI reports the system's iterations (as a line run); line by
    // line, (lines done) * stepsPerLine() + the running line's iteration.
    static SurveyInversionResult compute(const SurveyInversionJob &job, const InversionControl &control);
    static int progressTotal(const SurveyInversionJob &job);
    bool store(SurveyInversionResult *result);

    // All three steps with a feedback (progress and cancel), as
    // PhysicalInversionRunner::invertLine does for a line.
    SurveyInversionResult run(const SurveyInversionJob &job, ProcessingFeedback *feedback = nullptr);

private:
    LibKIVO *m_kivo;
    PhysicalInversionSettings m_settings;
};
