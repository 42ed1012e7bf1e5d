// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"

#include <QList>
#include <QVector>

// Everything one section computation yields: the channel section of the
// stations used, their inversion and the gridded section.
struct SectionResult
{
    QVector<QVector<double> > matrix;    // |channel value|, [channel][station]
    QVector<double> times;               // channel times, microseconds
    QVector<double> names;               // station names, one per matrix column
    QVector<double> offTimes;            // turn-off times, one per station
    QList<DataType_ResultData> results;  // per-station inversion
    QList<double> minTopo;               // per-station bottom returned by the inversion
    QList<DataType_ResultData> grid;     // gridded section

    // The stations yielded a section that was inverted and gridded.
    bool hasSection() const { return !matrix.isEmpty() && !times.isEmpty() && !names.isEmpty(); }
};
