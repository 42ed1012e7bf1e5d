// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResistivityColorScale.h"

#include <qwt_color_map.h>
#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>

namespace {

// Stops of the map, from conductive to resistive.
struct Stop
{
    double position;
    QColor color;
};
const Stop kStops[] = {
    {0.00, QColor(0, 0, 140)},   {0.15, QColor(0, 60, 255)},  {0.32, QColor(0, 200, 255)},
    {0.48, QColor(0, 200, 80)},  {0.62, QColor(230, 230, 0)}, {0.78, QColor(255, 130, 0)},
    {0.90, QColor(220, 0, 0)},   {1.00, QColor(170, 0, 170)},
};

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

QColor ResistivityColorScale::color(double resistivityOhmM) const
{
    if (!(resistivityOhmM > 0.0) || !std::isfinite(resistivityOhmM))
        return QColor(Qt::white);
    const double t = std::clamp((std::log10(resistivityOhmM) - minLog()) / (maxLog() - minLog()), 0.0, 1.0);
    const int n = int(sizeof kStops / sizeof kStops[0]);
    for (int i = 1; i < n; ++i) {
        if (t <= kStops[i].position) {
            const Stop &a = kStops[i - 1];
            const Stop &b = kStops[i];
            const double f = (t - a.position) / (b.position - a.position);
            return QColor::fromRgbF(a.color.redF() + f * (b.color.redF() - a.color.redF()),
                                    a.color.greenF() + f * (b.color.greenF() - a.color.greenF()),
                                    a.color.blueF() + f * (b.color.blueF() - a.color.blueF()));
        }
    }
    return kStops[n - 1].color;
}

QwtColorMap *ResistivityColorScale::newColorMap() const
{
    const int n = int(sizeof kStops / sizeof kStops[0]);
    auto *map = new QwtLinearColorMap(kStops[0].color, kStops[n - 1].color, QwtColorMap::RGB);
    for (int i = 1; i + 1 < n; ++i)
        map->addColorStop(kStops[i].position, kStops[i].color);
    return map;
}

QList<double> ResistivityColorScale::ticks() const
{
    QList<double> t;
    for (double decade = std::pow(10.0, std::floor(std::log10(m_min))); decade <= m_max * 1.000001; decade *= 10.0) {
        for (double v : {decade, 3.0 * decade}) {
            if (v >= m_min * 0.999999 && v <= m_max * 1.000001)
                t.append(v);
        }
    }
    return t;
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
