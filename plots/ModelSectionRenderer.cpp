// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelSectionRenderer.h"

#include "ElevationProfile.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Conductive blue through green and yellow to resistive red and purple.
const QColor kStops[] = {QColor(20, 40, 150), QColor(0, 120, 230), QColor(0, 200, 220), QColor(60, 190, 70),
                         QColor(240, 230, 40), QColor(250, 140, 20), QColor(210, 30, 30), QColor(130, 20, 120)};
// Number of colour stops, taken from the array, so adding a stop changes the interpolation by
// itself.
constexpr int kStopCount = int(sizeof(kStops) / sizeof(kStops[0]));

// The 1-3-10 sequence: ..., 1, 3, 10, 30, 100, ...
double tickBelow(double v)
{
    // Largest 1-3-10 value not above v (v > 0): 45 gives decade 10 and, being at least 30, gives
    // 30; 25 gives 10.
    const double decade = std::pow(10.0, std::floor(std::log10(v)));
    return v >= 3 * decade ? 3 * decade : decade;
}

// Smallest 1-3-10 value not below v: 10 gives 10, 25 gives 30, 45 gives 100.
double tickAbove(double v)
{
    const double decade = std::pow(10.0, std::floor(std::log10(v)));
    if (v <= decade)
        return decade;
    return v <= 3 * decade ? 3 * decade : 10 * decade;
}

// A local tr so the strings are translated in the "ModelSectionRenderer" context, since the class
// is not a QObject.
QString tr(const char *text) { return QCoreApplication::translate("ModelSectionRenderer", text); }

} // namespace

ModelSectionRenderer::ModelSectionRenderer() = default;

void ModelSectionRenderer::setModels(const QVector<StationModel> &models)
{
    // Invalid models are dropped; the stable sort by station keeps equal stations in their input
    // order.
    m_models.clear();
    for (const StationModel &m : models) {
        if (m.isValid())
            m_models.append(m);
    }

    std::stable_sort(m_models.begin(), m_models.end(),
                     [](const StationModel &a, const StationModel &b) { return a.stationName < b.stationName; });
    // Re-applies the terrain so that m_surfaceM again matches the new model list index by index.
    setTerrain(m_terrain);
}

void ModelSectionRenderer::setTerrain(const QVector<QPointF> &terrain)
{
    m_terrain = terrain;
    // Cleared first, so empty terrain or a failed profile build leaves hasTerrain false; a station
    // with no finite elevation gets 0 m.
    m_surfaceM.clear();
    ElevationProfile profile;
    if (terrain.isEmpty() || !profile.build(terrain))
        return;
    for (const StationModel &m : m_models) {
        const double z = profile.elevation(m.stationName);
        m_surfaceM.append(std::isfinite(z) ? z : 0.0);
    }
}

double ModelSectionRenderer::surfaceOf(int s) const
{
    // An index out of range, as with no terrain at all, gives 0 m.
    return s >= 0 && s < m_surfaceM.size() ? m_surfaceM.at(s) : 0.0;
}

void ModelSectionRenderer::setResistivityRange(double minOhmM, double maxOhmM)
{
    m_minOhmM = minOhmM;
    m_maxOhmM = maxOhmM;
}

void ModelSectionRenderer::setMaxDepth(double depthM) { m_maxDepthM = depthM; }

double ModelSectionRenderer::minResistivity() const
{
    // A positive set minimum wins; otherwise the smallest finite positive resistivity, rounded
    // down to a tick; with none, 1 ohm-m.
    if (m_minOhmM > 0.0)
        return m_minOhmM;
    double lo = INFINITY;
    for (const StationModel &m : m_models)
        for (double r : m.resistivityOhmM)
            if (std::isfinite(r) && r > 0.0)
                lo = std::min(lo, r);
    return std::isfinite(lo) ? tickBelow(lo) : 1.0;
}

double ModelSectionRenderer::maxResistivity() const
{
    // A set maximum is kept at least 0.1 % above the minimum so the log range never collapses.
    // Otherwise it is rounded up to a tick and made at least three times the minimum, e.g. data 12
    // to 28 give min 10 and max 30; with no data, 1000.
    if (m_maxOhmM > 0.0)
        return std::max(m_maxOhmM, minResistivity() * 1.001);
    double hi = 0.0;
    for (const StationModel &m : m_models)
        for (double r : m.resistivityOhmM)
            if (std::isfinite(r) && r > 0.0)
                hi = std::max(hi, r);
    return hi > 0.0 ? std::max(tickAbove(hi), minResistivity() * 3) : 1000.0;
}

double ModelSectionRenderer::maxDepth() const
{
    if (m_maxDepthM > 0.0)
        return m_maxDepthM;
    // Deepest DOI; if no model has a positive DOI, the deepest last layer top; then 1.3 times
    // that, e.g. DOI 80 m shows 104 m; with neither, 100 m.
    double deepest = 0.0;
    for (const StationModel &m : m_models)
        deepest = std::max(deepest, m.doiM);
    if (deepest <= 0.0) {
        for (const StationModel &m : m_models)
            deepest = std::max(deepest, m.topsM.isEmpty() ? 0.0 : m.topsM.last());
    }
    return deepest > 0.0 ? 1.3 * deepest : 100.0;
}

QColor ModelSectionRenderer::colourFor(double rho) const
{
    const double lo = std::log10(minResistivity());
    const double hi = std::log10(maxResistivity());
    // Position on the log scale from 0 to 1, scaled to stop indices. With 8 stops, 0.5 becomes
    // 3.5, halfway between stops 3 and 4. A non-finite or non-positive value takes the first stop;
    // i is capped so 1.0 gives segment 6 with w = 1, the last stop.
    double f = (std::isfinite(rho) && rho > 0.0 && hi > lo) ? (std::log10(rho) - lo) / (hi - lo) : 0.0;
    f = std::clamp(f, 0.0, 1.0) * (kStopCount - 1);
    const int i = std::min(int(f), kStopCount - 2);
    const double w = f - i;
    const QColor &a = kStops[i], &b = kStops[i + 1];
    return QColor::fromRgbF(a.redF() + w * (b.redF() - a.redF()), a.greenF() + w * (b.greenF() - a.greenF()),
                            a.blueF() + w * (b.blueF() - a.blueF()));
}

QVector<double> ModelSectionRenderer::ticks() const
{
    QVector<double> result;
    const double lo = minResistivity(), hi = maxResistivity();
    // Walks the decades from lo's, offering 1 and 3 times each; the small tolerances keep ends
    // that miss by rounding. Range 30 to 1000 gives 30, 100, 300, 1000.
    for (double decade = std::pow(10.0, std::floor(std::log10(lo))); decade <= hi * 1.0001; decade *= 10) {
        for (double v : {decade, 3 * decade}) {
            if (v >= lo * 0.9999 && v <= hi * 1.0001)
                result.append(v);
        }
    }
    return result;
}

QRectF ModelSectionRenderer::plotArea(const QRectF &target) const
{
    // Left 70 for depth labels, right 120 for the bar and its labels, bottom 50 for station labels
    // and caption, and top 30 or 44 with a title.
    return target.adjusted(70, m_title.isEmpty() ? 30 : 44, -120, -50);
}

QString ModelSectionRenderer::colourBarTitle()
{
    return tr("电阻率 (Ω·m)");
}

QRectF ModelSectionRenderer::colourBarTitleRect(const QRectF &target, const QFontMetricsF &metrics) const
{
    const QRectF area = plotArea(target);
    const double width = metrics.horizontalAdvance(colourBarTitle()) + 2.0;
    const double height = metrics.height();
    // From the bar's left edge, pulled in where the text would run out of
    // the picture on the right; above the bar, below the picture's top.
    const double left = std::max(target.left(), std::min(area.right() + 10.0, target.right() - width - 2.0));
    const double top = std::max(target.top() + 2.0, area.top() - height - 4.0);
    return QRectF(left, top, width, height);
}

double ModelSectionRenderer::xOf(double station, const QRectF &area) const
{
    if (m_models.isEmpty())
        return area.center().x();
    double first = m_models.first().stationName, last = m_models.last().stationName;
    // Half a mean station spacing is added at each end so the end columns get the same width as
    // the others: stations 0 to 100 with 5 models have spacing 25, so x runs over -12.5 to 112.5;
    // a single model gets 1 on each side.
    const double half = m_models.size() > 1 ? (last - first) / (m_models.size() - 1) / 2 : 1.0;
    first -= half;
    last += half;
    return area.left() + (station - first) / (last - first) * area.width();
}

// The vertical extent: from the highest surface down to the maximum depth
// below the lowest one.
double ModelSectionRenderer::yOf(double depthM, const QRectF &area) const
{
    // The span is the shown depth plus the terrain relief; without terrain the loop adds nothing
    // and the span is the maximum depth.
    double top = 0.0, low = 0.0;
    for (int s = 0; s < m_surfaceM.size(); ++s) {
        top = s == 0 ? m_surfaceM.at(s) : std::max(top, m_surfaceM.at(s));
        low = s == 0 ? m_surfaceM.at(s) : std::min(low, m_surfaceM.at(s));
    }
    const double span = maxDepth() + (top - low);
    return area.top() + depthM / span * area.height();
}

double ModelSectionRenderer::yAt(int station, double depthM, const QRectF &area) const
{
    // Shifts the station's depth by how far its surface lies below the highest one: highest 120 m,
    // station at 100 m, depth 10 m gives 30 m below the top.
    double top = surfaceOf(0);
    for (double z : m_surfaceM)
        top = std::max(top, z);
    return yOf(top - surfaceOf(station) + depthM, area);
}

void ModelSectionRenderer::render(QPainter *painter, const QRectF &target) const
{
    painter->save();
    painter->fillRect(target, Qt::white);
    const QRectF area = plotArea(target);
    const double depth = maxDepth();
    const int n = m_models.size();

    QVector<QPointF> doiLine;
    for (int s = 0; s < n; ++s) {
        const StationModel &m = m_models.at(s);
        // Column edges lie at the midpoints to the neighbours; the end columns reach the edges of
        // the area.
        const double left = s > 0 ? xOf((m_models.at(s - 1).stationName + m.stationName) / 2, area)
                                   : area.left();
        const double right = s + 1 < n ? xOf((m.stationName + m_models.at(s + 1).stationName) / 2, area)
                                       : area.right();
        for (int k = 0; k < m.layerCount(); ++k) {
            const double top = m.topsM.at(k);
            // A layer starting at or below the shown depth ends the loop; the last layer is drawn
            // down to the shown depth.
            if (top >= depth)
                break;
            const double bottom = k + 1 < m.layerCount() ? std::min(m.bottomM(k), depth) : depth;
            const QRectF cell(QPointF(left, yAt(s, top, area)), QPointF(right, yAt(s, bottom, area)));
            painter->fillRect(cell, colourFor(m.resistivityOhmM.at(k)));
        }
        // The veil covers only a DOI within the shown depth; its opacity is clamped to 0..1.
        if (m.doiM > 0.0 && m.doiM < depth) {
            QColor veil(Qt::white);
            veil.setAlphaF(std::clamp(m_veil, 0.0, 1.0));
            painter->fillRect(QRectF(QPointF(left, yAt(s, m.doiM, area)), QPointF(right, yAt(s, depth, area))), veil);
        }
        // A DOI beyond the shown depth is drawn at the bottom; two points per column make the line
        // level across each column and step between columns.
        const double y = yAt(s, std::min(m.doiM, depth), area);
        doiLine << QPointF(left, y) << QPointF(right, y);
        if (m.stale) {
            // A model from channels edited since: a hatched column.
            painter->fillRect(QRectF(QPointF(left, yAt(s, 0.0, area)), QPointF(right, yAt(s, depth, area))),
                              QBrush(QColor(0, 0, 0, 90), Qt::BDiagPattern));
        }
    }
    if (!doiLine.isEmpty()) {
        painter->setPen(QPen(Qt::black, 1.5, Qt::DashLine));
        painter->drawPolyline(doiLine.constData(), doiLine.size());
    }

    // Axes: depth on the left, stations below.
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(area);
    // Depth below the surface, or with terrain the elevation.
    double highest = surfaceOf(0), lowest = surfaceOf(0);
    for (double z : m_surfaceM) {
        highest = std::max(highest, z);
        lowest = std::min(lowest, z);
    }
    const double span = depth + (highest - lowest);
    // The step is a power of ten near a quarter of the span, doubled or multiplied by five: span
    // 130 gives 10, and 13 steps exceed 8, so the ticks are 20 apart.
    const double step = std::pow(10.0, std::floor(std::log10(span / 4)));
    const double tickStep = span / step > 20 ? 5 * step : (span / step > 8 ? 2 * step : step);
    // With terrain the ticks fall on round elevations: highest 123 m and step 20 give 120, so d
    // starts at 3 and labels read 120, 100, and so on. Without terrain they read depth from 0.
    const double first = hasTerrain() ? std::floor(highest / tickStep) * tickStep : 0.0;
    for (double d = hasTerrain() ? highest - first : 0.0; d <= span + 1e-9; d += tickStep) {
        const double y = yOf(d, area);
        if (y < area.top() - 0.5)
            continue;
        painter->drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
        const QString label = QString::number(hasTerrain() ? highest - d : d, 'g', 6);
        painter->drawText(QRectF(target.left(), y - 8, area.left() - target.left() - 6, 16),
                          Qt::AlignRight | Qt::AlignVCenter, label);
    }
    // Station labels are thinned to roughly one per 60 pixels: 50 models across 600 pixels label
    // every 5th.
    const int every = std::max(1, int(std::ceil(n * 60.0 / std::max(1.0, area.width()))));
    for (int s = 0; s < n; s += every) {
        const double x = xOf(m_models.at(s).stationName, area);
        painter->drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
        painter->drawText(QRectF(x - 40, area.bottom() + 5, 80, 16), Qt::AlignHCenter | Qt::AlignTop,
                          QString::number(m_models.at(s).stationName, 'g', 10));
    }
    painter->drawText(QRectF(area.left(), area.bottom() + 22, area.width(), 20), Qt::AlignCenter, tr("测点"));
    painter->save();
    // The axis caption is drawn rotated a quarter turn, centred beside the area.
    painter->translate(target.left() + 14, area.center().y());
    painter->rotate(-90);
    painter->drawText(QRectF(-100, -10, 200, 20), Qt::AlignCenter, hasTerrain() ? tr("高程 (m)") : tr("深度 (m)"));
    painter->restore();
    if (!m_title.isEmpty())
        painter->drawText(QRectF(target.left(), target.top() + 8, target.width(), 24), Qt::AlignCenter, m_title);

    // Colour bar with its 1-3-10 ticks.
    const QRectF bar(area.right() + 20, area.top(), 18, area.height());
    const double lo = std::log10(minResistivity()), hi = std::log10(maxResistivity());
    // The bar is drawn as 128 bands, each coloured at its mid value; the half-pixel overlap avoids
    // seams between bands.
    const int steps = 128;
    for (int i = 0; i < steps; ++i) {
        const double v0 = lo + (hi - lo) * i / steps;
        const double y1 = bar.bottom() - bar.height() * i / steps;
        const double y0 = bar.bottom() - bar.height() * (i + 1) / steps;
        painter->fillRect(QRectF(QPointF(bar.left(), y0), QPointF(bar.right(), y1 + 0.5)),
                          colourFor(std::pow(10.0, v0 + (hi - lo) / steps / 2)));
    }
    painter->drawRect(bar);
    for (double t : ticks()) {
        // Ticks use the same log mapping as the bands, so each sits at its own colour.
        const double y = bar.bottom() - bar.height() * (std::log10(t) - lo) / (hi - lo);
        painter->drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
        painter->drawText(QRectF(bar.right() + 6, y - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(t, 'g', 6));
    }
    painter->drawText(colourBarTitleRect(target, QFontMetricsF(painter->font())), Qt::AlignLeft | Qt::AlignVCenter,
                      colourBarTitle());
    painter->restore();
}

QImage ModelSectionRenderer::image(int width, int height) const
{
    // The image is at least 1x1; antialiasing is off so neighbouring cells abut without blended
    // seams.
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, false);
    render(&painter, QRectF(0, 0, img.width(), img.height()));
    painter.end();
    return img;
}

bool ModelSectionRenderer::save(const QString &fileName, int width, int height, QString *error) const
{
    // Written as PNG; the reason is stored only when an error string is given.
    if (!image(width, height).save(fileName, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(fileName);
        return false;
    }
    return true;
}
