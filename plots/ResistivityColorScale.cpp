// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResistivityColorScale.h"

#include "ModelSectionRenderer.h"

#include <qwt_color_map.h>
#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>

namespace {

// Members of the 1-3-10 sequence: 10^k and 3 * 10^k.
double stepBelow(double v)
{
    const double decade = std::pow(10.0, std::floor(std::log10(v)));
    return v >= 3.0 * decade * (1.0 - 1e-12) ? 3.0 * decade : decade;
}

double stepAbove(double v)
{
    const double decade = std::pow(10.0, std::floor(std::log10(v)));
    if (v <= decade * (1.0 + 1e-12))
        return decade;
    return v <= 3.0 * decade * (1.0 + 1e-12) ? 3.0 * decade : 10.0 * decade;
}

} // namespace

ResistivityColorScale::ResistivityColorScale(double minOhmM, double maxOhmM)
{
    if (!(std::isfinite(minOhmM) && std::isfinite(maxOhmM) && minOhmM > 0.0 && maxOhmM > 0.0))
        return;
    if (minOhmM > maxOhmM)
        std::swap(minOhmM, maxOhmM);
    m_min = stepBelow(minOhmM);
    m_max = stepAbove(maxOhmM);
    // At least one step wide, so that a uniform model still has a colour bar.
    if (m_max <= m_min)
        m_max = stepAbove(m_min * 1.5);
}

double ResistivityColorScale::minLog() const { return std::log10(m_min); }
double ResistivityColorScale::maxLog() const { return std::log10(m_max); }

// The colours and ticks are the model-section renderer's (the batch
// command's pictures), over this scale's range.
QColor ResistivityColorScale::color(double resistivityOhmM) const
{
    if (!(resistivityOhmM > 0.0) || !std::isfinite(resistivityOhmM))
        return QColor(Qt::white);
    ModelSectionRenderer renderer;
    renderer.setResistivityRange(m_min, m_max);
    return renderer.colourFor(resistivityOhmM);
}

QwtColorMap *ResistivityColorScale::newColorMap() const
{
    // Sampled finely enough that the bar and the section agree to a unit.
    constexpr int kSamples = 64;
    auto *map = new QwtLinearColorMap(color(m_min), color(m_max), QwtColorMap::RGB);
    for (int i = 1; i < kSamples; ++i) {
        const double f = double(i) / kSamples;
        map->addColorStop(f, color(std::pow(10.0, minLog() + f * (maxLog() - minLog()))));
    }
    return map;
}

QList<double> ResistivityColorScale::ticks() const
{
    ModelSectionRenderer renderer;
    renderer.setResistivityRange(m_min, m_max);
    const QVector<double> t = renderer.ticks();
    return QList<double>(t.cbegin(), t.cend());
}

QwtScaleDiv ResistivityColorScale::scaleDiv() const
{
    QList<double> major;
    for (double v : ticks())
        major.append(std::log10(v));
    QList<double> none;
    return QwtScaleDiv(minLog(), maxLog(), none, none, major);
}

QString ResistivityColorScale::label(double resistivityOhmM)
{
    return QString::number(resistivityOhmM, 'g', 4);
}
