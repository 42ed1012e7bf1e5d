// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ValueReadout.h"

class StationModelOverlay;

namespace QtCharts {
class QChartView;
}

// Read-out of the point view's inversion chart while it shows a station's
// physical model: over the plot area, the depth under the mouse and the
// model's resistivity there, with the station and whether the depth lies
// below the model's DOI. Nothing without a model.
class ModelCurveReadout : public ValueReadout
{
public:
    ModelCurveReadout(QtCharts::QChartView *view, const StationModelOverlay *overlay);

    QWidget *readoutWidget() const override;
    QString readoutAt(const QPoint &pos) const override;

private:
    QtCharts::QChartView *m_view;
    const StationModelOverlay *m_overlay;
};
