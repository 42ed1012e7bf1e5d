// SPDX-License-Identifier: GPL-3.0-or-later
#include "QContourPlot.h"

#include "LinearColorMapIndexed.h"
#include "ContourRasterData.h"

#include <cmath>
#include <limits>

#include <qwt_plot_layout.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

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
    double value = data->value(x, y);
    // Above the terrain the map is blanked.
    if (!std::isfinite(value) || value <= QSpectrogramData::maskedValue)
        value = std::numeric_limits<double>::quiet_NaN();
    const bool elevation = data->elevationEnabled();
    return sectionText(x, elevation ? y : -y, elevation, apparentResistivity(), value, ohmMetre());
}
