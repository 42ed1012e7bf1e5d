// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelSectionItem.h"

#include <QPainter>
#include <QPolygonF>

#include <qwt_scale_map.h>

#include <algorithm>
#include <cmath>

ModelSectionItem::ModelSectionItem()
    : QwtPlotItem(QwtText(QStringLiteral("model section")))
{
    // A Z of 10 draws the section above items of lower Z on the same plot; AutoScale lets
    // boundingRect feed the axes' autoscaling.
    setZ(10.0);
    setItemAttribute(QwtPlotItem::AutoScale, true);
}

void ModelSectionItem::setSection(const ModelSectionData &data, const ResistivityColorScale &scale)
{
    m_data = data;
    m_scale = scale;
    // Tells the attached plot that the item changed; ModelSectionPlot turns auto-replot off and
    // replots itself afterwards.
    itemChanged();
}

QRectF ModelSectionItem::boundingRect() const
{
    if (m_data.isEmpty())
        return QRectF(1.0, 1.0, -2.0, -2.0); // invalid: no autoscale contribution
    // Normalised so that the corner order of extents and elevations does not matter.
    return QRectF(QPointF(m_data.xMin(), m_data.bottomM()), QPointF(m_data.xMax(), m_data.topM())).normalized();
}

void ModelSectionItem::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                            const QRectF &canvasRect) const
{
    Q_UNUSED(canvasRect)
    if (m_data.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const double bottom = m_data.bottomM();
    // Whole pixels, so that neighbouring columns and layers abut exactly.
    const auto px = [&xMap](double x) { return std::lround(xMap.transform(x)); };
    const auto py = [&yMap](double y) { return std::lround(yMap.transform(y)); };

    for (const ModelSectionData::Column &c : m_data.columns()) {
        // Taking min and max of the transformed edges keeps x0 <= x1 even on an inverted x map; a
        // column narrower than a pixel rounds to zero width and is skipped.
        const long x0 = std::min(px(c.left), px(c.right));
        const long x1 = std::max(px(c.left), px(c.right));
        if (x1 <= x0)
            continue;
        const int layers = c.resistivityOhmM.size();
        for (int k = 0; k < layers; ++k) {
            // Layer tops are depths below the column's surface, turned into elevations here; the
            // last layer reaches down to the section's bottom. Example: surface 120 m, tops {0,
            // 15}: layer 0 spans 120 to 105 m, layer 1 spans 105 m to the bottom.
            const double top = c.surfaceM - c.topsM[k];
            const double low = k + 1 < layers ? c.surfaceM - c.topsM[k + 1] : bottom;
            // Once a layer's top and base both lie below the section's bottom, the loop stops and
            // no deeper layer of the column is drawn.
            if (low < bottom && top < bottom)
                break;
            // The base is clamped to the bottom, so a layer crossing the bottom is cut off there.
            const long y0 = std::min(py(top), py(std::max(low, bottom)));
            const long y1 = std::max(py(top), py(std::max(low, bottom)));
            // Layers thinner than a pixel after rounding are skipped.
            if (y1 > y0)
                painter->fillRect(QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)), m_scale.color(c.resistivityOhmM[k]));
        }
        // A stale column is hatched from its surface to the bottom, over its layer colours.
        if (c.stale) {
            const long y0 = std::min(py(c.surfaceM), py(bottom));
            const long y1 = std::max(py(c.surfaceM), py(bottom));
            painter->fillRect(QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)),
                              QBrush(QColor(60, 60, 60, 110), Qt::BDiagPattern));
        }
    }

    // Drawn after the layers and the hatching so the veil and the DOI line lie over both; drawDoi
    // saves and restores the painter itself.
    drawDoi(painter, m_data, xMap, yMap);
    const QVector<ModelSectionData::Column> &columns = m_data.columns();

    // Stale models: an orange triangle hanging from the station's surface.
    painter->setPen(QPen(Qt::black, 1.0));
    painter->setBrush(QColor(255, 140, 0));
    for (const ModelSectionData::Column &c : columns) {
        if (!c.stale)
            continue;
        // The triangle points downwards: its tip is 10 pixels below the surface point and its
        // 12-pixel base lies on the surface.
        const QPointF tip(xMap.transform(c.x), yMap.transform(c.surfaceM));
        QPolygonF mark;
        mark << tip + QPointF(0.0, 10.0) << tip + QPointF(-6.0, 0.0) << tip + QPointF(6.0, 0.0);
        painter->drawPolygon(mark);
    }
    painter->restore();
}

// Static, and takes the section as an argument, so any caller can draw the veil and the line over
// its own content.
void ModelSectionItem::drawDoi(QPainter *painter, const ModelSectionData &data, const QwtScaleMap &xMap,
                               const QwtScaleMap &yMap)
{
    if (data.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const double bottom = data.bottomM();
    const auto px = [&xMap](double x) { return std::lround(xMap.transform(x)); };
    const auto py = [&yMap](double y) { return std::lround(yMap.transform(y)); };
    // Below the DOI the data no longer fix the model: a white veil.
    for (const ModelSectionData::Column &c : data.columns()) {
        const long x0 = std::min(px(c.left), px(c.right));
        const long x1 = std::max(px(c.left), px(c.right));
        const double doiElevation = c.surfaceM - c.doiM;
        // The veil covers only columns whose DOI elevation lies above the bottom. Example: surface
        // 100 m, DOI 30 m gives 70 m; with the bottom at 50 m, the veil spans 70 to 50 m.
        if (x1 > x0 && doiElevation > bottom) {
            const long y0 = std::min(py(doiElevation), py(bottom));
            const long y1 = std::max(py(doiElevation), py(bottom));
            painter->fillRect(QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0)), QColor(255, 255, 255, veilAlpha));
        }
    }
    // The DOI through the stations, level across the end columns.
    QPolygonF doi;
    const QVector<ModelSectionData::Column> &columns = data.columns();
    // Besides the two end points, one vertex per station at its x, so the line runs straight
    // between neighbouring stations.
    doi << QPointF(xMap.transform(columns.first().left), yMap.transform(columns.first().surfaceM - columns.first().doiM));
    for (const ModelSectionData::Column &c : columns)
        doi << QPointF(xMap.transform(c.x), yMap.transform(c.surfaceM - c.doiM));
    doi << QPointF(xMap.transform(columns.last().right), yMap.transform(columns.last().surfaceM - columns.last().doiM));
    // Antialiasing goes back on only for the line; the fills above stay pixel-aligned.
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor(30, 30, 30), 1.5, Qt::DashLine));
    painter->drawPolyline(doi);
    painter->restore();
}
