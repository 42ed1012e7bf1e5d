// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationModelOverlay.h"

#include <QPen>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

StationModelOverlay::StationModelOverlay(QChart *decayChart, QAbstractAxis *decayX, QAbstractAxis *decayY,
                                         QChart *invChart, QAbstractAxis *invX, QAbstractAxis *invY, QObject *parent)
    : QObject(parent)
    , m_decayChart(decayChart)
    , m_decayX(decayX)
    , m_decayY(decayY)
    , m_invChart(invChart)
    , m_invX(invX)
    , m_invY(invY)
{
}

QLineSeries *StationModelOverlay::predictedSeries() const { return m_predicted.data(); }
QLineSeries *StationModelOverlay::stepSeries() const { return m_step.data(); }
QLineSeries *StationModelOverlay::doiSeries() const { return m_doi.data(); }

QLineSeries *StationModelOverlay::addTo(QChart *chart, QAbstractAxis *x, QAbstractAxis *y)
{
    auto *series = new QLineSeries(chart);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

void StationModelOverlay::removeSeries()
{
    // A series the view's chart already deleted (removeAllSeries) is gone
    // from its guard.
    const auto take = [](QChart *chart, QLineSeries *series) {
        if (series && series->chart() == chart) {
            chart->removeSeries(series);
            delete series;
        }
    };
    take(m_decayChart, m_predicted);
    take(m_invChart, m_step);
    take(m_invChart, m_doi);
}

void StationModelOverlay::forget()
{
    removeSeries();
    if (m_model.isValid())
        m_invChart->setTitle(m_invTitle);
    m_model = StationModel();
}

void StationModelOverlay::clear()
{
    forget();
    emit modelChanged();
}

void StationModelOverlay::setModel(const StationModel &model)
{
    forget();
    if (model.isValid()) {
        m_invTitle = m_invChart->title();
        m_model = model;
        redraw();
    }
    emit modelChanged();
}

void StationModelOverlay::redraw()
{
    removeSeries();
    if (!m_model.isValid())
        return;
    const StationModel &m = m_model;

    // Decay chart: the predicted gates.
    m_predicted = addTo(m_decayChart, m_decayX, m_decayY);
    m_predicted->setObjectName(QStringLiteral("modelPredicted"));
    m_predicted->setPen(QPen(QColor(0, 150, 0), 2.0));
    const int gates = std::min({m.timesUs.size(), m.predicted.size(), m.observed.size(), m.stdError.size()});
    for (int i = 0; i < gates; ++i) {
        if (m.timesUs[i] > 0.0 && m.predicted[i] > 0.0)
            m_predicted->append(m.timesUs[i], m.predicted[i]);
    }
    // The standard-error bars are the point view's own (drawn from the
    // recordings' scatter); the overlay adds only the prediction.

    // Inversion chart: the model as steps down to a little below the DOI.
    m_step = addTo(m_invChart, m_invX, m_invY);
    m_step->setObjectName(QStringLiteral("modelSteps"));
    m_step->setPen(QPen(QColor(0, 90, 200), 2.0));
    const int layers = m.layerCount();
    const double lastTop = m.topsM.last();
    const double deepest = std::max({lastTop * 1.2, m.doiM * 1.2, 10.0});
    double rhoMin = m.resistivityOhmM.first(), rhoMax = rhoMin;
    for (int k = 0; k < layers; ++k) {
        const double top = m.topsM[k];
        const double bottom = k + 1 < layers ? m.topsM[k + 1] : deepest;
        m_step->append(top, m.resistivityOhmM[k]);
        m_step->append(bottom, m.resistivityOhmM[k]);
        rhoMin = std::min(rhoMin, m.resistivityOhmM[k]);
        rhoMax = std::max(rhoMax, m.resistivityOhmM[k]);
    }

    // Axes wide enough for the model: resistivity and depth.
    if (auto *y = qobject_cast<QLogValueAxis *>(m_invY)) {
        const double lo = std::min(y->min(), rhoMin * 0.7);
        const double hi = std::max(y->max(), rhoMax * 1.4);
        y->setRange(lo, hi);
    }
    if (auto *x = qobject_cast<QValueAxis *>(m_invX)) {
        // Whole labels at the axis' ticks: a multiple of its intervals' count times 10 m.
        const double step = 10.0 * std::max(1, x->tickCount() - 1);
        if (m.doiM * 1.3 > x->max())
            x->setMax(std::ceil(m.doiM * 1.3 / step) * step);
    }

    if (m.doiM > 0.0) {
        m_doi = addTo(m_invChart, m_invX, m_invY);
        m_doi->setObjectName(QStringLiteral("modelDoi"));
        QPen pen(QColor(40, 40, 40), 1.5, Qt::DashLine);
        m_doi->setPen(pen);
        double lo = rhoMin, hi = rhoMax;
        if (auto *y = qobject_cast<QLogValueAxis *>(m_invY)) {
            lo = y->min();
            hi = y->max();
        }
        m_doi->append(m.doiM, lo);
        m_doi->append(m.doiM, hi);
    }

    // Short, and the stale note first: the chart is narrow and elides the end.
    QString fit = tr("χ = %1  DOI %2 m").arg(m.misfit, 0, 'f', 2).arg(m.doiM, 0, 'f', 0);
    // The turn-off the model was computed with: the recorded fall unless
    // marked (unknown for older models).
    if (m.turnOffSource == TurnOffSource::Recording)
        fit += tr("  斜坡 %1 µs").arg(m.rampUs, 0, 'f', 0);
    else if (m.turnOffSource == TurnOffSource::Settings && m.rampUs > 0.0)
        fit += tr("  斜坡 %1 µs（设置）").arg(m.rampUs, 0, 'f', 0);
    else if (m.turnOffSource == TurnOffSource::Settings)
        fit += tr("  阶跃关断");
    m_invChart->setTitle(m.stale ? tr("模型已过期  %1").arg(fit) : tr("层状模型  %1").arg(fit));
    emit drawn();
}
