// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelCurveReadout.h"

#include "StationModelOverlay.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <cmath>
#include <limits>

ModelCurveReadout::ModelCurveReadout(QtCharts::QChartView *view, const StationModelOverlay *overlay)
    : m_view(view)
    , m_overlay(overlay)
{
}

QWidget *ModelCurveReadout::readoutWidget() const
{
    return m_view->viewport();
}

// Maps the viewport position through the scene into chart coordinates, then into the values of the
// step series, so the depth follows whichever axes that series is attached to; an empty string
// means no read-out.
QString ModelCurveReadout::readoutAt(const QPoint &pos) const
{
    QtCharts::QLineSeries *steps = m_overlay->stepSeries();
    if (!m_overlay->hasModel() || !steps)
        return QString();
    QtCharts::QChart *chart = m_view->chart();
    const QPointF inChart = chart->mapFromScene(m_view->mapToScene(pos));
    if (!chart->plotArea().contains(inChart))
        return QString();
    // The chart's horizontal axis is the depth below the surface, m.
    const double depth = chart->mapToValue(inChart, steps).x();
    const StationModel &m = m_overlay->model();
    const double rho = m.resistivityAt(depth);
    if (!std::isfinite(rho))
        return QString();
    // Elevation is NaN because the chart has only depth; the last argument flags depths below a
    // positive DOI, so a model with no DOI never reads as below it.
    return modelText(m.stationName, std::numeric_limits<double>::quiet_NaN(), depth, rho,
                     m.doiM > 0.0 && depth > m.doiM);
}
