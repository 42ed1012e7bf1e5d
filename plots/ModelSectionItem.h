// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModelSectionData.h"
#include "ResistivityColorScale.h"

#include <qwt_plot_item.h>

// Plot item of the model section: each station's layers as coloured
// rectangles of its column, the part below the station's depth of
// investigation under a white veil of 60 %, the DOI as a dashed line through
// the stations, and stale models hatched with a mark at the surface.
class ModelSectionItem : public QwtPlotItem
{
public:
    ModelSectionItem();

    void setSection(const ModelSectionData &data, const ResistivityColorScale &scale);
    const ModelSectionData &section() const { return m_data; }
    const ResistivityColorScale &colorScale() const { return m_scale; }

    int rtti() const override { return QwtPlotItem::Rtti_PlotUserItem + 13; }
    QRectF boundingRect() const override;
    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override;

    // Opacity of the veil below the DOI.
    static constexpr int veilAlpha = 153; // 60 % of 255

    // The veil below each column's DOI and the dashed DOI line through the
    // stations, over whatever is drawn beneath (the contour map of a model
    // uses it too).
    static void drawDoi(QPainter *painter, const ModelSectionData &data, const QwtScaleMap &xMap,
                        const QwtScaleMap &yMap);

private:
    ModelSectionData m_data;
    ResistivityColorScale m_scale;
};
