// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GridPattern.h"
#include "InvParam.h"
#include "PointTransform.h"
#include "SectionResult.h"

class Data_Calc;
class Data_Line;

// Section, inversion and gridding of the stored channels of a line: either
// the neighbourhood of one station (as shown with a station) or the whole
// line (as shown with a line). GUI-free; asks nothing, so a batch run can
// call it with a parameter record of its own.
class LineProcessor
{
public:
    // Stations taken on each side of the selected one.
    static constexpr int NeighbourCount = 10;

    explicit LineProcessor(Data_Calc *calc);

    // Stations iPoint - 10 .. iPoint + 10 (clipped to the line) of table
    // `mode`, inverted with the selected station's current.
    SectionResult processNeighbourhood(Data_Line *line, int iPoint, double current,
                                       const InvParam &param, int mode, GridPattern pattern,
                                       double length) const;

    // All stations of table `mode`, inverted by param.InvMethod (0 and 2
    // with the turn-off times, 1 with the tunnel-face formulas, any other
    // method leaves results and grid empty), with the current of the first
    // station.
    SectionResult processLine(Data_Line *line, const InvParam &param, int mode,
                              GridPattern pattern, double length) const;

    // Inverts the channel section already in section (matrix, times, names,
    // turn-off times) station by station with the given current, and grids
    // the results: what processNeighbourhood does after reading the file,
    // for a section whose values were edited on screen.
    void invertNeighbourhood(SectionResult *section, double current, const InvParam &param,
                             GridPattern pattern, double length) const;

    // The transform inversion of one station's channel values (times in
    // microseconds from param.startTime on), with the station's current.
    PointTransform invertStation(const QVector<double> &values, const QVector<double> &timesUs,
                                 double current, const InvParam &param) const;

private:
    Data_Calc *m_calc;
};
