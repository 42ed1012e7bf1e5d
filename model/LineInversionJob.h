// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PhysicalInversionSettings.h"
#include "StationModel.h"
#include "StationSounding.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <vector>

// Everything the computation of a line (or of one station) needs, read from
// the project beforehand: the usable soundings in line order, the common
// layer grid and the settings. Free of the database, so the computation can
// run on any thread.
struct LineInversionJob
{
    PhysicalInversionSettings settings;
    int lineId = -1;
    int mode = 0;
    bool lateral = false;                  // one LCI system, else each station alone
    QVector<StationSounding> soundings;    // usable ones, in line order
    std::vector<double> thicknessM;        // layers - 1 thicknesses, shared by the stations
    // Distance (m) from each sounding to the next, soundings.size() - 1 of
    // them; empty: the difference of the station names (mileages).
    std::vector<double> spacingM;
    QVector<QPair<double, QString>> skipped; // station name and why it gets no model
    QVector<QPair<double, QString>> notes;   // station name and what it gets in place of what was asked
    // A station inverted alone may be tied to its neighbours' models: the
    // reference (ln rho on the job's layers) and the tie's weight, as the
    // line's lateral constraints would give it (see
    // PhysicalInversionRunner::tieToNeighbours). Empty: no tie.
    std::vector<double> referenceLnRho;
    double referenceWeight = 0.0;
};

// What a computation gives back: the models of the stations that finished
// with a model (all of them unless canceled), in line order; a station whose
// fit failed has no model and is listed in skipped with the reason.
struct LineInversionResult
{
    QVector<StationModel> models;
    QVector<QPair<double, QString>> skipped;
    QVector<QPair<double, QString>> notes;
    bool canceled = false;
    QString message; // a failure of the whole run; empty otherwise
    double lineChi = 0.0;
    int iterations = 0;
};
