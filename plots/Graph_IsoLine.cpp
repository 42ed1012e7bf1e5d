// SPDX-License-Identifier: GPL-3.0-or-later
#include "Graph_IsoLine.h"

#include "Graph_IsoLineData.h"

#include <cmath>
#include <limits>

#include <qwt_color_map.h>
#include <qwt_interval.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

Graph_IsoLine::Graph_IsoLine(QWidget *parent)
    : QwtPlot(parent)
    , m_spectrogram(new QwtPlotSpectrogram(QString()))
{
    setAutoReplot(false);
    setLineWidth(1);
    // The raster's value() is safe for concurrent threads: one per core.
    m_spectrogram->setRenderThreadCount(0);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        axisWidget(axis)->setMargin(0);
        axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
    plotLayout()->setCanvasMargin(-1, -1);
}

Graph_IsoLine::~Graph_IsoLine()
{
    // The spectrogram may still be attached; detaching first keeps the
    // plot's item list from pointing at a deleted item.
    m_spectrogram->detach();
    delete m_spectrogram;
}

void Graph_IsoLine::drawSection(const QList<DataType_ResultData> &data, InvParam param, bool elevationAxis)
{
    auto *raster = new Graph_IsoLineData;
    raster->setSectionData(data, param);

    m_spectrogram->setData(raster); // deletes the previous raster
    m_spectrogram->attach(this);

    auto *colorMap = new QwtLinearColorMap(Qt::white, Qt::magenta, QwtColorMap::RGB);
    const double positions[] = {0.0, 0.05, 0.1, 0.2, 0.4, 0.6, 1.0};
    const QColor colors[] = {QColor(255, 255, 255), QColor(0, 0, 255),     QColor(0, 255, 255), QColor(0, 255, 0),
                             QColor(255, 255, 0),   QColor(255, 160, 122), QColor(255, 0, 0)};
    for (int i = 0; i < 7; ++i) {
        // The bottom stop sits just above 0 so that the background and the
        // blanked pixels keep the pure white of the map's start.
        const double position = i == 0 ? 1e-18 : positions[i];
        colorMap->addColorStop(position, colors[i]);
    }
    m_spectrogram->setColorMap(colorMap);

    // Without a usable station the intervals stay invalid and the axes keep
    // their previous scales.
    const QwtInterval xInterval = raster->interval(Qt::XAxis);
    if (xInterval.isValid())
        setAxisScale(QwtPlot::xBottom, xInterval.minValue(), xInterval.maxValue());

    const QwtInterval yInterval = raster->interval(Qt::YAxis);
    if (yInterval.isValid()) {
        if (elevationAxis) {
            setAxisScale(QwtPlot::yLeft, yInterval.minValue(), yInterval.maxValue());
            axisScaleEngine(QwtPlot::yLeft)->setAttribute(QwtScaleEngine::Inverted, true);
        } else {
            setAxisScale(QwtPlot::yLeft, yInterval.maxValue(), yInterval.minValue());
        }
    }

    // A closed-form transform of each channel, not a model of the earth:
    // the title says so, the axes and the colour bar say what they show.
    setTitle(tr("视电阻率剖面图（变换结果，非反演模型）"));
    setAxisTitle(QwtPlot::xBottom, tr("测点 (m)"));
    setAxisTitle(QwtPlot::yLeft, elevationAxis ? tr("高程 (m)") : tr("深度 (m)"));
    const QwtInterval z = raster->interval(Qt::ZAxis);
    if (z.isValid() && z.width() > 0.0) {
        // The map spans the background value (one below the least
        // resistivity) to the greatest; the bar shows the resistivities.
        QwtScaleWidget *bar = axisWidget(QwtPlot::yRight);
        auto *barMap = new QwtLinearColorMap(Qt::white, Qt::magenta, QwtColorMap::RGB);
        for (int i = 0; i < 7; ++i)
            barMap->addColorStop(i == 0 ? 1e-18 : positions[i], colors[i]);
        bar->setColorBarEnabled(true);
        bar->setColorBarWidth(14);
        bar->setColorMap(z, barMap);
        setAxisScale(QwtPlot::yRight, z.minValue() + 1.0, z.maxValue());
        setAxisTitle(QwtPlot::yRight, tr("视电阻率 (Ω·m)"));
        enableAxis(QwtPlot::yRight, true);
    }
    replot();
}

QWidget *Graph_IsoLine::readoutWidget() const
{
    // The canvas is the plot's own child; reading it out does not change the plot.
    return const_cast<Graph_IsoLine *>(this)->canvas();
}

QString Graph_IsoLine::readoutAt(const QPoint &pos) const
{
    const auto *raster = dynamic_cast<const Graph_IsoLineData *>(m_spectrogram->data());
    if (!raster || m_spectrogram->plot() != this)
        return QString();
    const double x = invTransform(QwtPlot::xBottom, pos.x());
    const double y = invTransform(QwtPlot::yLeft, pos.y());
    const QwtInterval xInterval = raster->interval(Qt::XAxis);
    const QwtInterval yInterval = raster->interval(Qt::YAxis);
    if (!xInterval.isValid() || !yInterval.isValid() || !xInterval.contains(x) || !yInterval.contains(y))
        return QString();

    double value = raster->value(x, y);
    // Above the terrain and outside the stations the raster has no resistivity.
    if (value <= Graph_IsoLineData::maskedValue || value == raster->background())
        value = std::numeric_limits<double>::quiet_NaN();
    // Without terrain the depths run from 0 downwards as negative numbers.
    const bool elevation = raster->elevationEnabled();
    return sectionText(x, elevation ? y : -y, elevation, apparentResistivity(), value, ohmMetre());
}
