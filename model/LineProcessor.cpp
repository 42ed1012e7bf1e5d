// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineProcessor.h"

#include "Data_Calc.h"
#include "Data_GridFilter.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "KIVO_Collection.h"

LineProcessor::LineProcessor(Data_Calc *calc)
    : m_calc(calc)
{
}

// The window runs from NeighbourCount stations before iPoint to NeighbourCount after it. It is
// passed to GetSectionData as is, even near the ends of the line.
SectionResult LineProcessor::processNeighbourhood(Data_Line *line, int iPoint, double current,
                                                  const InvParam &param, int mode,
                                                  GridPattern pattern, double length) const
{
    SectionResult section;
    if (!line || !m_calc)
        return section;

    line->GetSectionData(param, &section.matrix, &section.times, &section.names, &section.offTimes,
                         mode, iPoint - NeighbourCount, iPoint + NeighbourCount);
    // Without section data, the results and grid stay empty.
    if (!section.hasSection())
        return section;
    invertNeighbourhood(&section, current, param, pattern, length);
    return section;
}

void LineProcessor::invertNeighbourhood(SectionResult *section, double current, const InvParam &param,
                                        GridPattern pattern, double length) const
{
    if (!section || !m_calc)
        return;
    // The inversion sets the turn-off time per station; the grid keeps ours.
    InvParam inversionParam = param;
    // Cleared so that a reused section holds only this run's results.
    section->results.clear();
    section->minTopo = m_calc->invertNeighbourhood(section->matrix, section->times, section->names, current,
                                                   section->results, inversionParam, section->offTimes);
    Data_GridFilter gridFilter;
    // The grid is built from the caller's param, not the copy the inversion may have changed.
    section->grid = gridFilter.buildSection(section->results, param, pattern, length);
}

PointTransform LineProcessor::invertStation(const QVector<double> &values, const QVector<double> &timesUs,
                                            double current, const InvParam &param) const
{
    PointTransform transform;
    // Without a Data_Calc, the transform comes back empty.
    if (m_calc)
        m_calc->invertPoint(values, timesUs, current, transform.resistivities, transform.depths, param);
    return transform;
}

SectionResult LineProcessor::processLine(Data_Line *line, const InvParam &param, int mode,
                                         GridPattern pattern, double length) const
{
    SectionResult section;
    if (!line || !m_calc)
        return section;

    KIVO_Collection<Data_Point> *points = line->refDataPoint();
    if (!points || points->count() == 0)
        return section;

    // The line's current is the first point's mean current. Checking isEmpty matters because
    // count() can be positive when the select returned no objects.
    const double current = points->isEmpty() ? 0.0 : (*points->begin())->GetMeanCurrent();

    // The whole line, from point 0 to the last counted point.
    line->GetSectionData(param, &section.matrix, &section.times, &section.names, &section.offTimes,
                         mode, 0, points->count() - 1);
    if (!section.hasSection())
        return section;

    InvParam inversionParam = param;
    switch (param.InvMethod) {
    case TransformMethod::ApparentResistivity:
    case TransformMethod::TransientRelaxation:
        section.minTopo = m_calc->invertLine(section.matrix, section.times, section.names, current,
                                             section.results, inversionParam, section.offTimes);
        break;
    case TransformMethod::TunnelFace:
        section.minTopo = m_calc->invertLineTunnelFace(section.matrix, section.times, section.names,
                                                       current, section.results, inversionParam);
        break;
    // Other methods leave results empty and minTopo at its default, and the grid is then built
    // from those empty results.
    default:
        break;
    }

    Data_GridFilter gridFilter;
    section.grid = gridFilter.buildSection(section.results, param, pattern, length);
    return section;
}
