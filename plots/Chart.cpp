// SPDX-License-Identifier: GPL-3.0-or-later
#include "Chart.h"

#include <QGesture>
#include <QGestureEvent>
#include <QLineF>
#include <QPoint>
#include <QVector>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QXYSeries>

#include <cmath>

using namespace QtCharts;

Chart::Chart(QGraphicsItem *parent, Qt::WindowFlags wFlags)
    : QChart(QChart::ChartTypeCartesian, parent, wFlags)
{
    // Pan and pinch are grabbed so that their gesture events reach sceneEvent, which hands them to
    // gestureEvent for scrolling and zooming.
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);
}

void Chart::setEditSeries(QXYSeries *series)
{
    // The series is not owned; clickPoint, movePickedPoint and editPointNear read it and return
    // early while it is null.
    m_editSeries = series;
}

void Chart::setPicking(bool picking)
{
    m_picking = picking;
}

// The mode is read by movePickedPoint on each move, so switching it in the middle of a drag
// changes how the following moves act.
void Chart::LineMovedStatusChanged(bool linemove)
{
    m_lineMove = linemove;
}

void Chart::clickPoint(QPointF point)
{
    m_picking = false;
    // The search starts at the origin, and m_picking stays false until a series point lies
    // strictly closer to the click than the current best. If the origin is nearer than every
    // point, nothing is picked. Example: for a click at (2, 2) with points (10, 10) and (3, 3),
    // (10, 10) is farther than the origin and loses, while (3, 3) wins.
    m_pickedPoint = QPointF(0, 0);
    if (!m_editSeries)
        return;
    const QVector<QPointF> points = m_editSeries->pointsVector();
    for (const QPointF &p : points) {
        const QPointF toCurrent = m_pickedPoint - point;
        const QPointF toCandidate = p - point;
        const double currentDistance = std::hypot(toCurrent.x(), toCurrent.y());
        const double candidateDistance = std::hypot(toCandidate.x(), toCandidate.y());
        if (currentDistance > candidateDistance) {
            m_pickedPoint = p;
            m_picking = true;
        }
    }
    // Each successful pick gets a new drag number, which editSeriesDragged carries so that
    // listeners can tell its moves from those of the previous pick.
    if (m_picking)
        ++m_drag;
}

void Chart::movePickedPoint(const QPoint &pos)
{
    if (!m_picking || !m_editSeries)
        return;

    const QList<QAbstractAxis *> xAxes = axes(Qt::Horizontal);
    const QList<QAbstractAxis *> yAxes = axes(Qt::Vertical);
    if (xAxes.isEmpty() || yAxes.isEmpty())
        return;
    // Both axes must be logarithmic because the height below is turned into a value by the
    // log-scale formula; only the vertical axis is read afterwards.
    if (xAxes.first()->type() != QAbstractAxis::AxisTypeLogValue
        || yAxes.first()->type() != QAbstractAxis::AxisTypeLogValue)
        return;
    const auto *yAxis = static_cast<const QLogValueAxis *>(yAxes.first());

    const QRectF area = plotArea();
    const double top = area.top();
    const double height = area.height();
    const double logMax = std::log10(yAxis->max());
    const double logMin = std::log10(yAxis->min());
    // Example: with a vertical range of 1 to 1000 and a 300-pixel plot area, logMax is 3, logMin
    // is 0 and each decade takes 100 pixels.
    const double pixelsPerDecade = height / (logMax - logMin);

    const QVector<QPointF> before = m_editSeries->pointsVector();
    const int d = int(pos.y() - top);
    // The value falls one decade per pixelsPerDecade below the top; continuing the example, 150
    // pixels down gives 10^(3 - 1.5), about 31.6.
    const double value = std::pow(10.0, logMax - d / pixelsPerDecade);

    if (m_lineMove) {
        // shift is the log10 of the ratio of the new value to the old one. Adding it to each later
        // point multiplies that point by the ratio, so moving the pick from 10 to 20 doubles every
        // point with a larger x.
        const double shift = std::log10(value) - std::log10(m_pickedPoint.y());
        QVector<QPointF> points = m_editSeries->pointsVector();
        bool changed = false;
        for (QPointF &p : points) {
            if (p.x() > m_pickedPoint.x()) {
                p.setY(std::pow(10.0, std::log10(p.y()) + shift));
                changed = true;
            }
        }
        if (changed)
            m_editSeries->replace(points);
    }

    const QPointF moved(m_pickedPoint.x(), value);
    // replace(old, new) finds the point by its value, so m_pickedPoint must match the stored point
    // exactly; updating its y next keeps that true for the following move.
    m_editSeries->replace(m_pickedPoint, moved);
    m_pickedPoint.setY(value);

    const QVector<QPointF> after = m_editSeries->pointsVector();
    // A move that leaves every value as it was emits nothing.
    if (after != before)
        emit editSeriesDragged(before, after, m_drag, m_lineMove);
}

bool Chart::sceneEvent(QEvent *event)
{
    if (event->type() == QEvent::Gesture)
        return gestureEvent(static_cast<QGestureEvent *>(event));
    // Every other event goes straight to QGraphicsWidget::event.
    return QGraphicsWidget::event(event);
}

bool Chart::gestureEvent(QGestureEvent *event)
{
    if (QGesture *gesture = event->gesture(Qt::PanGesture)) {
        auto *pan = static_cast<QPanGesture *>(gesture);
        scroll(-pan->delta().x(), pan->delta().y());
    }
    if (QGesture *gesture = event->gesture(Qt::PinchGesture)) {
        auto *pinch = static_cast<QPinchGesture *>(gesture);
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
            zoom(pinch->scaleFactor());
    }
    // The gesture event is always reported as handled, even when it carried neither gesture.
    return true;
}

int Chart::editPointNear(const QPointF &pos) const
{
    if (!m_editSeries)
        return -1;
    // A best of -1 with zero distance marks that there is no best yet; the first usable point
    // always takes it, and on equal distances the earlier index is kept.
    int best = -1;
    double bestDistance = 0.0;
    const QVector<QPointF> points = m_editSeries->pointsVector();
    for (int i = 0; i < points.size(); ++i) {
        // Points with a zero or negative coordinate are skipped, because a logarithmic axis cannot
        // place them.
        if (!(points.at(i).x() > 0.0 && points.at(i).y() > 0.0))
            continue;
        // mapToPosition is not const, hence the cast; the result is in the chart's own
        // coordinates, like pos.
        const QPointF at = const_cast<Chart *>(this)->mapToPosition(points.at(i), m_editSeries);
        const double d = QLineF(at, pos).length();
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
