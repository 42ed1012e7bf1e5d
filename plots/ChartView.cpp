// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartView.h"

#include "Chart.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QtCharts/QScatterSeries>

using namespace QtCharts;

// qobject_cast leaves m_editChart null when the chart is a plain QChart. Picking, dragging,
// masking and the Escape pick reset then do nothing, while the zoom and scroll keys still work.
ChartView::ChartView(QChart *chart, QWidget *parent)
    : QChartView(chart, parent)
    , m_viewChart(chart)
    , m_editChart(qobject_cast<Chart *>(chart))
{
}

bool ChartView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::TouchBegin) {
        // From a touch begin until the next mouse release, presses and moves are ignored, so that
        // mouse events arriving during a touch sequence neither pick nor drag; animations are
        // switched off as well.
        m_touchActive = true;
        if (m_viewChart)
            m_viewChart->setAnimationOptions(QChart::NoAnimation);
    }
    return QGraphicsView::viewportEvent(event);
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    // The right-button position is kept before the early return below, so lastContextPos is
    // recorded even though the press goes no further.
    if (event->button() == Qt::RightButton)
        m_lastContextPos = event->pos();
    if (m_touchActive || event->button() != Qt::LeftButton)
        return;
    QChartView::mousePressEvent(event);
    // The channel drawn nearest to the mouse is picked here, whatever the
    // markers' own press picked: the predicted response and the error bars
    // are drawn over the markers and take the press first, and where markers
    // overlap the press goes to the one on top, not the nearest.
    QXYSeries *series = m_editChart ? m_editChart->editSeries() : nullptr;
    if (!series)
        return;
    // pos is in viewport pixels; it passes through scene coordinates into the chart's own
    // coordinates, which editPointNear and mapToPosition use.
    const QPointF chartPos = m_editChart->mapFromScene(mapToScene(event->pos()));
    const int i = m_editChart->editPointNear(chartPos);
    if (i < 0)
        return;
    const QPointF value = series->at(i);
    const auto *scatter = qobject_cast<QScatterSeries *>(series);
    // A press picks only within reach of the nearest point's drawn centre. For scatter series the
    // reach is half the marker size plus one pixel, so a 10-pixel marker gives 6; for other series
    // it is a fixed 6 pixels.
    const double reach = scatter ? scatter->markerSize() / 2.0 + 1.0 : 6.0;
    // The stored value is passed, so clickPoint's search finds that very point at distance zero.
    if (QLineF(m_editChart->mapToPosition(value, series), chartPos).length() <= reach)
        m_editChart->clickPoint(value);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_touchActive)
        return;
    // Moves made with nothing picked pass through movePickedPoint without effect.
    if (m_editChart)
        m_editChart->movePickedPoint(event->pos());
    QChartView::mouseMoveEvent(event);
}

void ChartView::finishDrag(const QPoint &pos)
{
    if (!m_editChart)
        return;
    // The drag ends with one last move to the release position. The pick is then cleared and
    // onMouseMoveComplete is emitted, whether or not a pick was active.
    m_editChart->movePickedPoint(pos);
    m_editChart->setPicking(false);
    emit m_editChart->onMouseMoveComplete();
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    finishDrag(event->pos());
    // A release of any button ends the touch block set in viewportEvent.
    m_touchActive = false;
    QChartView::mouseReleaseEvent(event);
}

void ChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A middle double click ends the drag just as a release does.
    if (event->button() == Qt::MiddleButton)
        finishDrag(event->pos());
    QChartView::mouseReleaseEvent(event);
}

void ChartView::requestChannelMask(const QPoint &pos)
{
    if (!m_editChart)
        return;
    // This uses the same view-to-chart mapping as mousePressEvent, but no reach limit applies, so
    // the nearest usable point is masked however far from the mouse it is drawn.
    const int index = m_editChart->editPointNear(m_editChart->mapFromScene(mapToScene(pos)));
    if (index >= 0)
        emit m_editChart->channelMaskRequested(index);
}

void ChartView::keyPressEvent(QKeyEvent *event)
{
    if (!m_viewChart) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Q:
        m_viewChart->zoomIn();
        break;
    case Qt::Key_Minus:
    case Qt::Key_E:
        m_viewChart->zoomOut();
        break;
    case Qt::Key_A:
    case Qt::Key_Left:
        // Each key press scrolls by 10 pixels.
        m_viewChart->scroll(-10, 0);
        break;
    case Qt::Key_D:
    case Qt::Key_Right:
        m_viewChart->scroll(10, 0);
        break;
    case Qt::Key_W:
    case Qt::Key_Up:
        m_viewChart->scroll(0, 10);
        break;
    case Qt::Key_S:
    case Qt::Key_Down:
        m_viewChart->scroll(0, -10);
        break;
    case Qt::Key_M:
        // QCursor::pos is in global screen coordinates, so it is mapped into this view's
        // coordinates before the channel is picked.
        requestChannelMask(mapFromGlobal(QCursor::pos()));
        break;
    case Qt::Key_Escape:
        if (m_editChart) {
            // Escape abandons a drag without a final move, so the point stays where the last mouse
            // move left it; the zoom is then reset.
            m_editChart->setPicking(false);
            emit m_editChart->onMouseMoveComplete();
        }
        m_viewChart->zoomReset();
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        break;
    }
}
