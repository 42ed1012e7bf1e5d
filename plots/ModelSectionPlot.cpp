// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelSectionPlot.h"

#include "ModelSectionItem.h"

#include <qwt_plot_canvas.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include <cmath>

namespace {

// Colour bar labels: the axis runs over log10(rho); its ticks read in ohm-m.
class ResistivityScaleDraw : public QwtScaleDraw
{
public:
    // Values on the right axis are log10 of resistivity; raising 10 to them turns them back into
    // ohm-m, e.g. 2 reads as 100.
    QwtText label(double value) const override { return ResistivityColorScale::label(std::pow(10.0, value)); }
};

} // namespace

ModelSectionPlot::ModelSectionPlot(QWidget *parent)
    : QwtPlot(parent)
    , m_item(new ModelSectionItem)
{
    setObjectName(QStringLiteral("modelSectionPlot"));
    // With auto-replot off, the changes setModels makes appear only at the single replot at its
    // end.
    setAutoReplot(false);
    auto *canvas = new QwtPlotCanvas;
    canvas->setPalette(QPalette(Qt::white));
    setCanvas(canvas);
    // Every axis gets a zero margin and no backbone line.
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        axisWidget(axis)->setMargin(0);
        axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
    plotLayout()->setCanvasMargin(-1, -1);
    setAxisTitle(QwtPlot::yLeft, tr("高程 (m)"));
    setAxisScaleDraw(QwtPlot::yRight, new ResistivityScaleDraw);
    QwtText barTitle(tr("电阻率 (Ω·m)"));
    setAxisTitle(QwtPlot::yRight, barTitle);
    // The right axis becomes a 14-pixel colour bar; its map and scale division are set in
    // setModels.
    axisWidget(QwtPlot::yRight)->setColorBarEnabled(true);
    axisWidget(QwtPlot::yRight)->setColorBarWidth(14);
    enableAxis(QwtPlot::yRight, true);
    m_item->attach(this);
    // Starting with no models gives the colour bar, its scale and the no-model title from the
    // outset.
    setModels(QVector<StationModel>());
}

ModelSectionPlot::~ModelSectionPlot()
{
    // Detached first, so the plot's own clean-up of attached items does not delete it a second
    // time.
    m_item->detach();
    delete m_item;
}

const ModelSectionData &ModelSectionPlot::section() const { return m_item->section(); }
const ResistivityColorScale &ModelSectionPlot::colorScale() const { return m_item->colorScale(); }

void ModelSectionPlot::setModels(const QVector<StationModel> &models, const QVector<QPointF> &terrain)
{
    ModelSectionData data;
    data.setModels(models, terrain);
    // An empty section takes the default scale; otherwise the scale spans the section's
    // resistivity range.
    const ResistivityColorScale scale = data.isEmpty()
        ? ResistivityColorScale()
        : ResistivityColorScale(data.minResistivity(), data.maxResistivity());
    m_item->setSection(data, scale);

    // Each colour bar owns its map.
    axisWidget(QwtPlot::yRight)->setColorMap(QwtInterval(scale.minLog(), scale.maxLog()), scale.newColorMap());
    setAxisScaleDiv(QwtPlot::yRight, scale.scaleDiv());

    if (data.isEmpty()) {
        setTitle(tr("物理反演模型剖面（该测线尚无模型）"));
    } else {
        // Axes are set from the data, with 2 % of the height as headroom on top, e.g. bottom 20 m
        // and top 120 m give 20 to 122 m. An empty section leaves the axes as they were.
        setAxisScale(QwtPlot::xBottom, data.xMin(), data.xMax());
        const double height = data.topM() - data.bottomM();
        setAxisScale(QwtPlot::yLeft, data.bottomM(), data.topM() + 0.02 * height);
        const int stale = data.staleCount();
        setTitle(stale > 0 ? tr("物理反演模型剖面（%1 个测点的模型已过期，需重新反演）").arg(stale)
                           : tr("物理反演模型剖面"));
    }
    replot();
}

QWidget *ModelSectionPlot::readoutWidget() const
{
    // The canvas is the plot's own child; reading it out does not change the plot.
    return const_cast<ModelSectionPlot *>(this)->canvas();
}

// Turns the pixel into axis values; a non-finite resistivity means the point is outside the
// section. The depth is the column's surface minus the elevation under the mouse.
QString ModelSectionPlot::readoutAt(const QPoint &pos) const
{
    const ModelSectionData &data = section();
    const double x = invTransform(QwtPlot::xBottom, pos.x());
    const double elevation = invTransform(QwtPlot::yLeft, pos.y());
    const double rho = data.resistivityAt(x, elevation);
    if (!std::isfinite(rho))
        return QString();
    const ModelSectionData::Column &c = data.columns().at(data.columnAt(x));
    return modelText(x, elevation, c.surfaceM - elevation, rho, data.belowDoi(x, elevation));
}
