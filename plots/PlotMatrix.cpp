// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotMatrix.h"

#include <QGridLayout>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVector>

#include <qwt_plot.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>
#include <climits>

namespace {
const int allAxes[] = {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop};
}

class PlotMatrix::PrivateData
{
public:
    // Guarded: a plot placed here may be deleted by its owner elsewhere.
    QVector<QPointer<QwtPlot>> plots;
    QGridLayout *layout = nullptr;
    int columns = 0;
    bool inSync = false;
    bool layoutQueued = false;
};

PlotMatrix::PlotMatrix(int rows, int columns, QWidget *parent)
    : QFrame(parent)
    , d_data(new PrivateData)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    d_data->columns = columns;
    d_data->plots.resize(rows * columns);
    d_data->layout = new QGridLayout(this);

    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto *plot = new QwtPlot(this);
            preparePlot(plot);
            d_data->layout->addWidget(plot, row, column);
            connectAxes(plot);
            d_data->plots[row * columns + column] = plot;
        }
    }
    updateLayout();
}

PlotMatrix::~PlotMatrix()
{
    delete d_data;
}

int PlotMatrix::rowCount() const
{
    const auto *grid = qobject_cast<const QGridLayout *>(layout());
    return grid ? grid->rowCount() : 0;
}

int PlotMatrix::columnCount() const
{
    const auto *grid = qobject_cast<const QGridLayout *>(layout());
    return grid ? grid->columnCount() : 0;
}

QwtPlot *PlotMatrix::plotAtCell(int row, int column)
{
    const int index = row * d_data->columns + column;
    if (row < 0 || column < 0 || index >= d_data->plots.size())
        return nullptr;
    return d_data->plots[index];
}

const QwtPlot *PlotMatrix::plotAtCell(int row, int column) const
{
    return const_cast<PlotMatrix *>(this)->plotAtCell(row, column);
}

void PlotMatrix::placePlot(QwtPlot *plot, int row, int column)
{
    if (!plot || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    const int index = row * d_data->columns + column;
    if (index >= d_data->plots.size() || d_data->plots[index].data() == plot)
        return;

    if (QwtPlot *old = d_data->plots[index]) {
        d_data->layout->removeWidget(old);
        disconnectAxes(old);
        if (old->parent() == this)
            delete old;
    }

    d_data->layout->addWidget(plot, row, column);
    d_data->plots[index] = plot;
    connectAxes(plot);
    preparePlot(plot);
    plot->replot();
    // Aligned again once the new plot has its place and size.
    queueLayout();
    emit onResize();
}

void PlotMatrix::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateLayout();
}

void PlotMatrix::scaleDivChanged()
{
    if (d_data->inSync)
        return;
    updateLayout();
    // The canvases' edges are final only after the plots' own layouts ran.
    queueLayout();
}

void PlotMatrix::queueLayout()
{
    if (d_data->layoutQueued)
        return;
    d_data->layoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            d_data->layoutQueued = false;
            updateLayout();
        },
        Qt::QueuedConnection);
}

void PlotMatrix::connectAxes(QwtPlot *plot)
{
    for (int axis : allAxes)
        connect(plot->axisWidget(axis), &QwtScaleWidget::scaleDivChanged, this, &PlotMatrix::scaleDivChanged);
}

void PlotMatrix::disconnectAxes(QwtPlot *plot)
{
    for (int axis : allAxes)
        disconnect(plot->axisWidget(axis), &QwtScaleWidget::scaleDivChanged, this, &PlotMatrix::scaleDivChanged);
}

void PlotMatrix::preparePlot(QwtPlot *plot)
{
    if (auto *canvas = qobject_cast<QFrame *>(plot->canvas()))
        canvas->setFrameStyle(QFrame::Sunken | QFrame::StyledPanel);
    for (int axis : allAxes)
        plot->axisWidget(axis)->setMargin(0);
}

void PlotMatrix::alignAxes(int column, int axis)
{
    const int rows = d_data->columns > 0 ? d_data->plots.size() / d_data->columns : 0;

    // The whole axis widths (labels, title, colour bar) are made equal by
    // widening each scale draw by what its axis lacks.
    QVector<double> extents(rows, 0.0), dims(rows, 0.0);
    double maxDim = 0.0;
    for (int row = 0; row < rows; ++row) {
        QwtPlot *plot = plotAtCell(row, column);
        if (!plot || !plot->axisEnabled(axis))
            continue;
        QwtScaleWidget *scaleWidget = plot->axisWidget(axis);
        QwtScaleDraw *scaleDraw = scaleWidget->scaleDraw();
        scaleDraw->setMinimumExtent(0.0);
        extents[row] = scaleDraw->extent(scaleWidget->font());
        dims[row] = scaleWidget->dimForLength(QWIDGETSIZE_MAX, scaleWidget->font());
        maxDim = std::max(maxDim, dims[row]);
    }
    for (int row = 0; row < rows; ++row) {
        QwtPlot *plot = plotAtCell(row, column);
        if (plot && plot->axisEnabled(axis))
            // Whole pixels: fractions would round differently in the two plots.
            plot->axisScaleDraw(axis)->setMinimumExtent(std::ceil(extents[row] + maxDim - dims[row]));
    }
}

// A plot with a colour bar on its right (a section) is narrower than one
// without (the profile above it): the others get an empty right axis as wide
// as the bar's, so that the canvases still end at the same pixel.
void PlotMatrix::alignColorBars(int column)
{
    const int rows = d_data->columns > 0 ? d_data->plots.size() / d_data->columns : 0;
    int barWidth = 0;
    for (int row = 0; row < rows; ++row) {
        QwtPlot *plot = plotAtCell(row, column);
        if (plot && plot->axisEnabled(QwtPlot::yRight) && plot->axisWidget(QwtPlot::yRight)->isColorBarEnabled()) {
            QwtScaleWidget *w = plot->axisWidget(QwtPlot::yRight);
            barWidth = std::max(barWidth, w->dimForLength(QWIDGETSIZE_MAX, w->font()));
        }
    }
    for (int row = 0; row < rows; ++row) {
        QwtPlot *plot = plotAtCell(row, column);
        if (!plot || plot->axisWidget(QwtPlot::yRight)->isColorBarEnabled())
            continue;
        QwtScaleWidget *w = plot->axisWidget(QwtPlot::yRight);
        const bool spacer = barWidth > 0;
        if (spacer == plot->axisEnabled(QwtPlot::yRight) && !spacer)
            continue;
        QwtScaleDraw *draw = plot->axisScaleDraw(QwtPlot::yRight);
        draw->enableComponent(QwtAbstractScaleDraw::Labels, !spacer);
        draw->enableComponent(QwtAbstractScaleDraw::Ticks, !spacer);
        if (spacer) {
            draw->setMinimumExtent(0.0);
            // What the empty axis takes besides its scale draw.
            const int rest = w->dimForLength(QWIDGETSIZE_MAX, w->font()) - int(draw->extent(w->font()));
            draw->setMinimumExtent(std::max(0, barWidth - rest));
        }
        plot->enableAxis(QwtPlot::yRight, spacer);
    }
}

void PlotMatrix::updateLayout()
{
    // Replotting below changes scale divisions, which would re-enter here
    // through scaleDivChanged(); one pass is enough.
    QScopedValueRollback<bool> guard(d_data->inSync, true);

    // Bring every scale division up to date first: the label widths depend
    // on them.
    for (const QPointer<QwtPlot> &plot : qAsConst(d_data->plots)) {
        if (plot)
            plot->updateAxes();
    }

    for (int column = 0; column < d_data->columns; ++column) {
        alignAxes(column, QwtPlot::yLeft);
        alignAxes(column, QwtPlot::yRight);
        alignColorBars(column);
    }

    for (const QPointer<QwtPlot> &plot : qAsConst(d_data->plots)) {
        if (!plot)
            continue;
        plot->updateLayout();
        plot->replot();
        // A right axis without a colour bar mirrors the left one; a colour
        // bar has a scale of its own (resistivity, not elevation).
        if (!plot->axisWidget(QwtPlot::yRight)->isColorBarEnabled()) {
            const QwtScaleDiv &left = plot->axisScaleDiv(QwtPlot::yLeft);
            plot->setAxisScale(QwtPlot::yRight, left.lowerBound(), left.upperBound());
            plot->replot();
        }
    }

    // The widths measured above can differ from the laid-out ones by a few
    // pixels (titles, spacings): the canvases are brought to the same edges.
    const int rows = d_data->columns > 0 ? d_data->plots.size() / d_data->columns : 0;
    for (int column = 0; column < d_data->columns; ++column) {
        int left = 0, right = INT_MAX, shown = 0;
        for (int row = 0; row < rows; ++row) {
            QwtPlot *plot = plotAtCell(row, column);
            if (!plot || !plot->isVisible())
                continue;
            const QRect canvas = plot->canvas()->geometry().translated(plot->pos());
            left = std::max(left, canvas.left());
            right = std::min(right, canvas.right());
            ++shown;
        }
        if (shown < 2)
            continue;
        for (int row = 0; row < rows; ++row) {
            QwtPlot *plot = plotAtCell(row, column);
            if (!plot || !plot->isVisible())
                continue;
            const QRect canvas = plot->canvas()->geometry().translated(plot->pos());
            bool changed = false;
            if (canvas.left() < left && plot->axisEnabled(QwtPlot::yLeft)) {
                QwtScaleDraw *draw = plot->axisScaleDraw(QwtPlot::yLeft);
                draw->setMinimumExtent(draw->minimumExtent() + (left - canvas.left()));
                changed = true;
            }
            if (canvas.right() > right && plot->axisEnabled(QwtPlot::yRight)) {
                QwtScaleDraw *draw = plot->axisScaleDraw(QwtPlot::yRight);
                draw->setMinimumExtent(draw->minimumExtent() + (canvas.right() - right));
                changed = true;
            }
            if (changed) {
                plot->updateLayout();
                plot->replot();
            }
        }
    }

    emit onResize();
}
