// SPDX-License-Identifier: GPL-3.0-or-later
#include "QContourPlot.h"

#include "LinearColorMapIndexed.h"
#include "ContourRasterData.h"
#include "ModelSectionData.h"
#include "ModelSectionItem.h"
#include "ResistivityColorScale.h"

#include <qwt_color_map.h>
#include <cmath>
#include <limits>

#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace {

// A model is drawn as z = log10(rho) - log10(rho_min) + 1: every value then
// lies at or above 1, and the blanked value (1e-18) stays below the scale.
// The colour bar reads the resistivity in ohm-m.
class LogResistivityScaleDraw : public QwtScaleDraw
{
public:
    explicit LogResistivityScaleDraw(double minLog)
        : m_minLog(minLog)
    {
    }
    QwtText label(double value) const override
    {
        return ResistivityColorScale::label(std::pow(10.0, value - 1.0 + m_minLog));
    }

private:
    double m_minLog;
};

// The model's DOI line and the veil below it, over the contour image.
class DoiOverlay : public QwtPlotItem
{
public:
    DoiOverlay() { setZ(20.0); }
    std::unique_ptr<ModelSectionData> data;
    int rtti() const override { return QwtPlotItem::Rtti_PlotUserItem + 14; }
    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QRectF &) const override
    {
        if (data)
            ModelSectionItem::drawDoi(painter, *data, xMap, yMap);
    }
};

} // namespace

QContourPlot::QContourPlot(QWidget *parent)
    : QwtPlot(parent)
    , m_spectrogram(new QwtPlotSpectrogram(QString()))
{
    m_spectrogram->setRenderThreadCount(0);
    m_spectrogram->setCachePolicy(QwtPlotRasterItem::PaintCache);
    m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, true);
}

QContourPlot::~QContourPlot()
{
    if (m_doi) {
        m_doi->detach();
        delete m_doi;
    }
    m_spectrogram->detach();
    delete m_spectrogram;
}

const QSpectrogramData *QContourPlot::contourData() const
{
    return dynamic_cast<const QSpectrogramData *>(m_spectrogram->data());
}

void QContourPlot::setContourData(const QVector<double> *x, const QVector<double> *y, const QVector<double> *z,
                                  InvParam param)
{
    if (m_showsModel) {
        // Back from a model: the colour bar reads plain values again.
        setAxisScaleDraw(QwtPlot::yRight, new QwtScaleDraw);
        setAxisAutoScale(QwtPlot::yRight, true);
        m_showsModel = false;
        m_model.reset();
        if (m_doi)
            m_doi->detach();
    }
    auto *data = new QSpectrogramData;
    data->setData(x, y, z, param);

    m_spectrogram->setContourLevels(data->contourLevels());
    m_spectrogram->setData(data); // deletes the previous data
    m_spectrogram->attach(this);

    // The spectrogram and the colour bar each delete their map: one each.
    m_spectrogram->setColorMap(new LinearColorMapIndexed);

    setAxisScale(QwtPlot::xBottom, data->xMin(), data->xMax());
    setAxisScale(QwtPlot::yLeft, data->yMin(), data->yMax());

    QwtInterval zInterval = data->interval(Qt::ZAxis);
    if (!zInterval.isValid())
        zInterval = QwtInterval(data->zMin(), data->zMax());
    QwtScaleWidget *rightAxis = axisWidget(QwtPlot::yRight);
    rightAxis->setColorBarEnabled(true);
    setAxisScale(QwtPlot::yRight, zInterval.minValue(), zInterval.maxValue());
    enableAxis(QwtPlot::yRight, true);
    plotLayout()->setAlignCanvasToScales(true);
    rightAxis->setColorMap(zInterval, new LinearColorMapIndexed);
    rightAxis->setColorBarWidth(20);
    setAxisTitle(QwtPlot::yRight, tr("视电阻率 (Ω·m)"));

    replot();
}

void QContourPlot::setModelSection(const ModelSectionData &section, double cellSize, InvParam param)
{
    if (section.isEmpty() || !(cellSize > 0.0))
        return;
    // Nodes on whole multiples of the cell; a node without a model value
    // (above the terrain, blanked anyway) takes the column's top layer.
    QVector<double> x, y, z;
    for (double v = std::ceil(section.xMin() / cellSize) * cellSize; v <= section.xMax(); v += cellSize)
        x.append(v);
    for (double v = std::ceil(section.bottomM() / cellSize) * cellSize; v <= section.topM(); v += cellSize)
        y.append(v);
    if (x.size() < 2 || y.size() < 2)
        return;
    z.reserve(x.size() * y.size());
    for (double yy : qAsConst(y)) {
        for (double xx : qAsConst(x)) {
            double rho = section.resistivityAt(xx, yy);
            if (!std::isfinite(rho)) {
                const int c = section.columnAt(xx);
                rho = c >= 0 ? section.columns()[c].resistivityOhmM.first() : section.minResistivity();
            }
            z.append(std::log10(rho));
        }
    }
    const ResistivityColorScale scale(section.minResistivity(), section.maxResistivity());
    const double range = scale.maxLog() - scale.minLog();
    for (double &v : z)
        v = std::clamp(v - scale.minLog() + 1.0, 1.0, 1.0 + range);

    auto *data = new QSpectrogramData;
    data->setData(&x, &y, &z, param);
    data->setInterval(Qt::ZAxis, QwtInterval(0.0, 1.0 + range));
    QList<double> levels;
    QList<double> major;
    for (double t : scale.ticks()) {
        const double level = std::log10(t) - scale.minLog() + 1.0;
        major.append(level);
        // Not at the ends, where the clamped values would trace noise.
        if (level > 1.0 + 1e-9 && level < 1.0 + range - 1e-9)
            levels.append(level);
    }
    m_spectrogram->setContourLevels(levels);
    m_spectrogram->setData(data);
    m_spectrogram->attach(this);
    // Over [0, 1 + range]: white below 1 (the blanked ground), the model's
    // scale from 1 up. The colour bar shows the scale part alone.
    auto *map = new QwtLinearColorMap(Qt::white, scale.color(scale.maxOhmM()), QwtColorMap::RGB);
    const double one = 1.0 / (1.0 + range);
    map->addColorStop(one * 0.999, Qt::white);
    for (int i = 0; i <= 40; ++i) {
        const double f = i / 40.0;
        map->addColorStop(one + f * (1.0 - one), scale.color(std::pow(10.0, scale.minLog() + f * range)));
    }
    m_spectrogram->setColorMap(map);

    setAxisScale(QwtPlot::xBottom, x.first(), x.last());
    setAxisScale(QwtPlot::yLeft, y.first(), y.last());
    QwtScaleWidget *rightAxis = axisWidget(QwtPlot::yRight);
    rightAxis->setColorBarEnabled(true);
    rightAxis->setColorMap(QwtInterval(1.0, 1.0 + range), scale.newColorMap());
    rightAxis->setColorBarWidth(20);
    setAxisScaleDraw(QwtPlot::yRight, new LogResistivityScaleDraw(scale.minLog()));
    setAxisScaleDiv(QwtPlot::yRight, QwtScaleDiv(1.0, 1.0 + range, QList<double>(), QList<double>(), major));
    setAxisTitle(QwtPlot::yRight, tr("电阻率 (Ω·m)"));
    enableAxis(QwtPlot::yRight, true);
    plotLayout()->setAlignCanvasToScales(true);
    m_showsModel = true;
    m_model = std::make_unique<ModelSectionData>(section);
    if (!m_doi)
        m_doi = new DoiOverlay;
    static_cast<DoiOverlay *>(m_doi)->data = std::make_unique<ModelSectionData>(section);
    m_doi->attach(this);
    replot();
}

QWidget *QContourPlot::readoutWidget() const
{
    // The canvas is the plot's own child; reading it out does not change the plot.
    return const_cast<QContourPlot *>(this)->canvas();
}

QString QContourPlot::readoutAt(const QPoint &pos) const
{
    const QSpectrogramData *data = contourData();
    if (!data || !data->hasSurface() || m_spectrogram->plot() != this)
        return QString();
    const double x = invTransform(QwtPlot::xBottom, pos.x());
    const double y = invTransform(QwtPlot::yLeft, pos.y());
    if (x < data->xMin() || x > data->xMax() || y < data->yMin() || y > data->yMax())
        return QString();
    if (m_showsModel && m_model) {
        // The map draws log10 of the resistivity; the read-out gives ohm-m.
        const double rho = m_model->resistivityAt(x, y);
        if (!std::isfinite(rho))
            return sectionText(x, y, true, resistivity(), rho, ohmMetre());
        const ModelSectionData::Column &c = m_model->columns().at(m_model->columnAt(x));
        return modelText(x, y, c.surfaceM - y, rho, m_model->belowDoi(x, y));
    }
    double value = data->value(x, y);
    // Above the terrain the map is blanked.
    if (!std::isfinite(value) || value <= QSpectrogramData::maskedValue)
        value = std::numeric_limits<double>::quiet_NaN();
    const bool elevation = data->elevationEnabled();
    return sectionText(x, elevation ? y : -y, elevation, apparentResistivity(), value, ohmMetre());
}
