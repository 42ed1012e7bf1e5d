// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InversionControl.h"
#include "LineInversionJob.h"
#include "PhysicalInversionSettings.h"
#include "SoundingFit.h"

#include <QDateTime>

class Data_Line;
class Data_Point;
class LibKIVO;
class ProcessingFeedback;

// The physical inversion of stations and lines of a project: reads the
// soundings, inverts them (one station with the smooth inversion; a line with
// the laterally constrained inversion, or each station alone on worker
// threads) and stores the models, each station's model replaced whole or not
// at all.
//
// Two ways to call it:
// - invertStation / invertLine do all three steps on the calling thread's
//   session, with the computation on a BackgroundJob; the ProcessingFeedback
//   (which lives on the calling thread) gets its progress through queued
//   signals while the calling thread waits in an event loop.
// - prepare* (calling thread), compute (any thread, no database) and store
//   (calling thread) for a caller that runs the computation itself, e.g. off
//   the GUI thread.
class PhysicalInversionRunner
{
public:
    PhysicalInversionRunner(LibKIVO *kivo, const PhysicalInversionSettings &settings);

    // One station alone (smooth inversion), its line's table unless the
    // settings name one. The result holds its model, or it in skipped.
    LineInversionResult invertStation(Data_Point *point, int mode, ProcessingFeedback *feedback = nullptr);
    // The stations of a line in the settings' station range: laterally
    // constrained unless settings.lateral is false.
    LineInversionResult invertLine(Data_Line *line, ProcessingFeedback *feedback = nullptr);

    // maskedUs, when given, replaces the station's stored channel mask.
    LineInversionJob prepareStation(Data_Point *point, int mode, const QVector<double> *maskedUs = nullptr) const;
    LineInversionJob prepareLine(Data_Line *line) const;
    static LineInversionResult compute(const LineInversionJob &job, const InversionControl &control);
    // The job's layer grid from its settings (layers, maximum depth) and,
    // without a maximum depth, the diffusion depth of the soundings' latest gates.
    static void fillGrid(LineInversionJob *job);
    // Ties the one station of a job to its neighbours' models, as the
    // line's lateral constraints tied it: the job takes the layers of the
    // station's own model (own, computed on the line), and its reference is
    // the mean of the nearest model on either side (lineModels, any order)
    // on those layers, each weighted as LateralInversion weighs a tie
    // (lateralStrength * d_ref / d, d_ref the median spacing of the models).
    // Nothing changes when own is not a laterally constrained model of the
    // job's station or no neighbour has a model.
    static void tieToNeighbours(LineInversionJob *job, const StationModel &own, const QVector<StationModel> &lineModels);
    // Stores the result's models; false with result.message set when the
    // file refused them (nothing is stored then).
    bool store(LineInversionResult *result);

    // The pieces a survey run (SurveyInversionRunner) shares with a line run:
    // a station's model record from its fit (appended to the result's models,
    // or the station and why to its skipped list when the fit has no model),
    // a sounding's start resistivity, and the layer grid of a set of soundings.
    static void keepFit(LineInversionResult *result, const StationSounding &sounding, const SoundingFit &fit,
                        const LineInversionJob &job, const QDateTime &when);
    static double startResistivityOf(const StationSounding &sounding);
    static std::vector<double> layerGridFor(const QVector<StationSounding> &soundings,
                                            const PhysicalInversionSettings &settings);

private:
    LineInversionResult runWithFeedback(const LineInversionJob &job, ProcessingFeedback *feedback);

    LibKIVO *m_kivo;
    PhysicalInversionSettings m_settings;
};
