// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QVector>
#include <QtCharts/QChart>

class QGestureEvent;
class QPoint;

namespace QtCharts {
class QXYSeries;
}

// Decay chart whose edit series can be picked and dragged vertically on
// logarithmic axes. In line-move mode a drag multiplies every later channel by
// the same factor as the picked one. Pan and pinch gestures scroll and zoom.
class Chart : public QtCharts::QChart
{
    Q_OBJECT

public:
    explicit Chart(QGraphicsItem *parent = nullptr, Qt::WindowFlags wFlags = Qt::WindowFlags());

    void setEditSeries(QtCharts::QXYSeries *series);
    QtCharts::QXYSeries *editSeries() const { return m_editSeries; }

    void setPicking(bool picking);
    bool isPicking() const { return m_picking; }
    QPointF pickedPoint() const { return m_pickedPoint; }
    bool lineMove() const { return m_lineMove; }

    // Moves the picked point to the height of pos (view pixels); the x
    // coordinate of pos is not used. Does nothing unless a point is picked and
    // both axes are logarithmic.
    void movePickedPoint(const QPoint &pos);
    // Index of the edit-series point drawn nearest to pos (chart
    // coordinates), -1 when the series is empty.
    int editPointNear(const QPointF &pos) const;

signals:
    // A drag ended (or was abandoned); the value is not used.
    int onMouseMoveComplete();
    // The edit series changed under the mouse; drag numbers the pick, so
    // that the moves of one drag can be told from those of the next.
    void editSeriesDragged(const QVector<QPointF> &before, const QVector<QPointF> &after, int drag,
                           bool lineMove);
    // The user asked to mask or unmask the edit-series point at index.
    void channelMaskRequested(int index);

public slots:
    // Picks the edit-series point nearest to point (series coordinates); the
    // origin acts as a sentinel that must be beaten.
    void clickPoint(QPointF point);
    void LineMovedStatusChanged(bool linemove);

protected:
    bool sceneEvent(QEvent *event) override;

private:
    bool gestureEvent(QGestureEvent *event);

    QtCharts::QXYSeries *m_editSeries = nullptr;
    QPointF m_pickedPoint;
    bool m_picking = false;
    bool m_lineMove = false;
    int m_drag = 0;
};
