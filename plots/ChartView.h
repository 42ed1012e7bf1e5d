// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCharts/QChartView>

class Chart;

// View of the decay chart: turns mouse presses into picks of the chart's edit
// series, drags the picked point while the mouse moves, ends the drag on
// release, and offers keyboard zoom and scroll. Touch sequences block mouse
// picking until the next release.
class ChartView : public QtCharts::QChartView
{
public:
    explicit ChartView(QtCharts::QChart *chart, QWidget *parent = nullptr);

    bool touchActive() const { return m_touchActive; }
    // Where the last right button press was (view pixels): where the
    // context menu opened.
    QPoint lastContextPos() const { return m_lastContextPos; }
    // Asks the chart to mask or unmask the channel drawn nearest to pos
    // (view pixels); the M key does it at the mouse.
    void requestChannelMask(const QPoint &pos);

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Moves the picked point to pos, ends the pick and reports the finished edit.
    void finishDrag(const QPoint &pos);

    QtCharts::QChart *m_viewChart;
    Chart *m_editChart;
    bool m_touchActive = false;
    QPoint m_lastContextPos;
};
