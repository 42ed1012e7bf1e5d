// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace QtCharts {
class QAbstractAxis;
class QAbstractSeries;
class QChart;
class QLineSeries;
}

// The physical model of the station in the point view, drawn over its two
// charts: on the decay chart the predicted response as a line through the
// gates (the view draws the channels' standard-error bars itself); on the inversion
// chart the layered model as a step curve (resistivity over depth) with the
// DOI as a dashed vertical line, the misfit in the chart's title. The charts
// and axes belong to the view, the series to the charts.
class StationModelOverlay : public QObject
{
    Q_OBJECT

public:
    StationModelOverlay(QtCharts::QChart *decayChart, QtCharts::QAbstractAxis *decayX,
                        QtCharts::QAbstractAxis *decayY, QtCharts::QChart *invChart,
                        QtCharts::QAbstractAxis *invX, QtCharts::QAbstractAxis *invY, QObject *parent = nullptr);

    // Shows the model (an invalid one clears).
    void setModel(const StationModel &model);
    // Takes the overlay's series off the charts and forgets the model.
    void clear();
    // Draws the model again, e.g. after the view emptied a chart.
    void redraw();

    bool hasModel() const { return m_model.isValid(); }
    const StationModel &model() const { return m_model; }
    QtCharts::QLineSeries *predictedSeries() const;
    QtCharts::QLineSeries *stepSeries() const;
    QtCharts::QLineSeries *doiSeries() const;

signals:
    // The model was drawn (the view refits its axes).
    void drawn();
    // Another model is shown, or none (after setModel and clear).
    void modelChanged();

private:
    void removeSeries();
    // Takes the series off and forgets the model, without a signal.
    void forget();
    QtCharts::QLineSeries *addTo(QtCharts::QChart *chart, QtCharts::QAbstractAxis *x, QtCharts::QAbstractAxis *y);

    QtCharts::QChart *m_decayChart;
    QtCharts::QAbstractAxis *m_decayX;
    QtCharts::QAbstractAxis *m_decayY;
    QtCharts::QChart *m_invChart;
    QtCharts::QAbstractAxis *m_invX;
    QtCharts::QAbstractAxis *m_invY;

    StationModel m_model;
    QPointer<QtCharts::QLineSeries> m_predicted;
    QPointer<QtCharts::QLineSeries> m_step;
    QPointer<QtCharts::QLineSeries> m_doi;
    QString m_invTitle; // the inversion chart's title before the model's
};
