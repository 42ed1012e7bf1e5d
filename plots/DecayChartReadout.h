// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ValueReadout.h"

class Chart;
class ChartView;

// Read-out of the decay chart: over the plot area, the time and value of the
// channel nearest to the mouse across (the draggable channel points of the
// chart's edit series, as drawn).
class DecayChartReadout : public ValueReadout
{
public:
    DecayChartReadout(ChartView *view, Chart *chart);

    QWidget *readoutWidget() const override;
    QString readoutAt(const QPoint &pos) const override;

private:
    ChartView *m_view;
    Chart *m_chart;
};
