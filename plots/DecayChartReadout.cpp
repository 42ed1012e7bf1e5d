// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecayChartReadout.h"

#include "Chart.h"
#include "ChartView.h"

#include <QtCharts/QXYSeries>

#include <cmath>
#include <limits>

DecayChartReadout::DecayChartReadout(ChartView *view, Chart *chart)
    : m_view(view)
    , m_chart(chart)
{
}

QWidget *DecayChartReadout::readoutWidget() const
{
    // The viewport is returned because readoutAt maps pos through mapToScene, which takes viewport
    // coordinates.
    return m_view->viewport();
}

QString DecayChartReadout::readoutAt(const QPoint &pos) const
{
    QtCharts::QXYSeries *series = m_chart->editSeries();
    if (!series || series->count() == 0)
        return QString();
    const QPointF inChart = m_chart->mapFromScene(m_view->mapToScene(pos));
    // Outside the plot area no text is shown.
    if (!m_chart->plotArea().contains(inChart))
        return QString();

    // The channel drawn nearest to the mouse across; points that a
    // logarithmic axis cannot place are skipped.
    int nearest = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    const QVector<QPointF> points = series->pointsVector();
    for (int i = 0; i < points.size(); ++i) {
        const QPointF &p = points.at(i);
        if (!(p.x() > 0.0) || !(p.y() > 0.0) || !std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        const QPointF drawn = m_chart->mapToPosition(p, series);
        // A point whose mapped position is not finite is skipped as well.
        if (!std::isfinite(drawn.x()))
            continue;
        // Only horizontal distance counts, so the channel nearest the mouse's time column is
        // reported whatever the mouse's height; on equal distances the first point wins.
        const double distance = std::fabs(drawn.x() - inChart.x());
        if (distance < bestDistance) {
            bestDistance = distance;
            nearest = i;
        }
    }
    if (nearest < 0)
        return QString();
    return decayText(points.at(nearest).x(), points.at(nearest).y());
}
