// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>

class QwtColorMap;
class QwtScaleDiv;

// The colours of physical resistivity (ohm-m) on a logarithmic scale for the
// Qwt plots (model section, contour map of a model), taken from the
// model-section renderer so that the windows and the batch pictures read
// alike: conductors blue, resistive ground red to purple. The range is
// widened to whole steps of the 1-3-10 sequence, whose members are the ticks
// of the colour bar (1, 3, 10, 30, 100, 300, 1000 ...).
class ResistivityColorScale
{
public:
    ResistivityColorScale() = default;
    // A scale over [minOhmM, maxOhmM], widened to the 1-3-10 steps around
    // them; non-positive or non-finite bounds give 1 to 1000 ohm-m.
    ResistivityColorScale(double minOhmM, double maxOhmM);

    double minOhmM() const { return m_min; }
    double maxOhmM() const { return m_max; }
    // The scale works on log10 of the resistivity.
    double minLog() const;
    double maxLog() const;

    QColor color(double resistivityOhmM) const;
    // Colour map over log10(rho) for Qwt (the caller owns it).
    QwtColorMap *newColorMap() const;
    // Ticks at the 1-3-10 sequence inside the range, resistivities in ohm-m.
    QList<double> ticks() const;
    // Scale division over log10(rho) with those ticks, for a colour bar.
    QwtScaleDiv scaleDiv() const;
    // A tick's label: "1", "3", "10", ... "3000", "1e+04".
    static QString label(double resistivityOhmM);

private:
    double m_min = 1.0;
    double m_max = 1000.0;
};
