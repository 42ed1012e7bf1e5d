// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

class QwtPlot;

// A frame holding a grid of plots whose vertical axes are kept equally wide
// column by column, so the canvases of the plots stacked in one column start
// and end at the same horizontal pixels (a station lies at the same x in
// every plot of the column).
class PlotMatrix : public QFrame
{
    Q_OBJECT

public:
    PlotMatrix(int rows, int columns, QWidget *parent = nullptr);
    ~PlotMatrix() override;

    int rowCount() const;
    int columnCount() const;

    QwtPlot *plotAtCell(int row, int column);
    const QwtPlot *plotAtCell(int row, int column) const;

    // Puts plot into the cell; the plot that was there is removed and, when
    // the matrix is its parent, deleted. An invalid cell is ignored.
    void placePlot(QwtPlot *plot, int row, int column);

signals:
    void onResize();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void scaleDivChanged();

private:
    void connectAxes(QwtPlot *plot);
    void alignColorBars(int column);
    // One more alignment from the event loop, however often asked for.
    void queueLayout();
    void disconnectAxes(QwtPlot *plot);
    void preparePlot(QwtPlot *plot);
    void alignAxes(int column, int axis);
    void updateLayout();

    class PrivateData;
    PrivateData *d_data;
};
