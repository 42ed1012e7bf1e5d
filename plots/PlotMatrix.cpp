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
}

void PlotMatrix::connectAxes(QwtPlot *plot)
{
    for (int axis : allAxes)
        connect(plot->axisWidget(axis), SIGNAL(scaleDivChanged()), this, SLOT(scaleDivChanged()));
}

void PlotMatrix::disconnectAxes(QwtPlot *plot)
{
    for (int axis : allAxes)
        disconnect(plot->axisWidget(axis), SIGNAL(scaleDivChanged()), this, SLOT(scaleDivChanged()));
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

    double maxExtent = 0.0;
    for (int row = 0; row < rows; ++row) {
        QwtPlot *plot = plotAtCell(row, column);
        if (!plot)
            continue;
        QwtScaleWidget *scaleWidget = plot->axisWidget(axis);
        QwtScaleDraw *scaleDraw = scaleWidget->scaleDraw();
        scaleDraw->setMinimumExtent(0.0);
        maxExtent = std::max(maxExtent, scaleDraw->extent(scaleWidget->font()));
    }
    // Whole pixels: fractions would round differently in the two plots.
    maxExtent = static_cast<int>(maxExtent);
    for (int row = 0; row < rows; ++row) {
        if (QwtPlot *plot = plotAtCell(row, column))
            plot->axisScaleDraw(axis)->setMinimumExtent(maxExtent);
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

    emit onResize();
}
