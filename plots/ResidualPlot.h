// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FitResiduals.h"
#include "StationModel.h"

#include <QtCharts/QChartView>

#include <functional>

namespace QtCharts {
class QAreaSeries;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;
}

// The normalised residuals (d - f) / sigma of the shown station's model,
// gate by gate against gate time on a logarithmic axis, with the band of
// +-1 standard error shaded: beside the decay chart, on the same time range.
// Gates masked since the model was computed are drawn hollow, as the decay
// chart draws masked channels; masked gates the model left out have no
// residual and are not drawn. The view draws only: the numbers come from
// FitResiduals.
class ResidualPlot : public QtCharts::QChartView
{
    Q_OBJECT

public:
    explicit ResidualPlot(QWidget *parent = nullptr);

    // Shows the model's residuals (an invalid model: none); isMasked tells
    // masked channel times (may be empty: none masked).
    void setFit(const StationModel &model, const std::function<bool(double)> &isMasked = {});
    // The time axis keeps the range of the decay chart's.
    void followTimeAxis(QtCharts::QLogValueAxis *decayTimeAxis);

    const FitResiduals &residuals() const { return m_residuals; }
    QtCharts::QScatterSeries *usedPoints() const { return m_used; }
    QtCharts::QScatterSeries *maskedPoints() const { return m_masked; }
    QtCharts::QLogValueAxis *timeAxis() const { return m_axisX; }
    QtCharts::QValueAxis *residualAxis() const { return m_axisY; }

private:
    QtCharts::QLogValueAxis *m_axisX;
    QtCharts::QValueAxis *m_axisY;
    QtCharts::QAreaSeries *m_band;
    QtCharts::QLineSeries *m_zero;
    QtCharts::QScatterSeries *m_used;
    QtCharts::QScatterSeries *m_masked;
    FitResiduals m_residuals;
};
