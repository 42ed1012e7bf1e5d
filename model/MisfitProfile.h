// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QVector>

#include <cmath>
#include <limits>

// The misfit chi of a line's station models, station by station along the
// line: what a fit left unexplained, in units of the data's standard errors
// (chi = 1: the model explains the data to within their errors). Stations of
// the line without a model keep a place with no value, so that a plot leaves
// a gap there rather than drawing a number that was never computed. The shown
// station's unsaved model, when there is one, stands in for its stored model.
// A plain value; positions as the stations are named (mileage, m).
class MisfitProfile
{
public:
    struct Station
    {
        double positionM = 0.0;
        int pointId = -1;
        double chi = std::numeric_limits<double>::quiet_NaN(); // NaN: no model
        bool converged = false; // false: stopped at the iteration limit or stalled above the target
        bool pending = false;   // an unsaved model computed from edited channels
        bool hasModel() const { return std::isfinite(chi); }
    };

    // stationPositions: every station of the line (may be empty: then only
    // the stations with a model are known). models: the stored models of the
    // line (any order; invalid ones and those with a chi that is not a
    // non-negative number are left out). pending: the shown station's model
    // computed from unsaved values; it replaces the stored model of the same
    // point and mode when it was computed from other values, and is ignored
    // when the line holds no model of that point.
    static MisfitProfile build(const QVector<double> &stationPositions, const QVector<StationModel> &models,
                               const StationModel &pending = StationModel());

    // Sorted by position; one entry per position.
    const QVector<Station> &stations() const { return m_stations; }
    bool hasAnyModel() const;
    // Runs of neighbouring stations that all have a model (indices into
    // stations()): a line through a run never crosses a station without one.
    QVector<QVector<int>> runs() const;
    // Smallest and largest chi of the stations with a model (NaN when none).
    double minChi() const;
    double maxChi() const;

private:
    QVector<Station> m_stations;
};
