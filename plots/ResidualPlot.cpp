// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResidualPlot.h"

#include <QGraphicsLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

// The band and the zero line reach over every time a decay chart shows.
constexpr double kEarliestUs = 1e-3;
constexpr double kLatestUs = 1e9;

// Both ends lie at positive times, which a log axis needs, and they are far enough apart to span
// any visible range.
QLineSeries *horizontal(double y, QObject *parent)
{
    auto *line = new QLineSeries(parent);
    line->append(kEarliestUs, y);
    line->append(kLatestUs, y);
    return line;
}

} // namespace

ResidualPlot::ResidualPlot(QWidget *parent)
    : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("residualPlot"));
    setRenderHint(QPainter::Antialiasing);
    QChart *c = chart();
    c->legend()->hide();
    c->layout()->setContentsMargins(1.0, 1.0, 1.0, 1.0);
    c->setMargins(QMargins(4, 2, 4, 2));
    QFont titleFont = c->titleFont();
    titleFont.setPointSizeF(8.0);
    c->setTitleFont(titleFont);

    // With eight minor ticks, each decade is split at the multiples 2 to 9.
    m_axisX = new QLogValueAxis;
    m_axisX->setBase(10);
    m_axisX->setLabelFormat(QStringLiteral("%g"));
    m_axisX->setMinorTickCount(8);
    m_axisX->setLineVisible(false);
    // No time title: the decay chart above carries it, and a small chart
    // has no height to spare (its labels would be elided).
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    m_axisY->setTitleText(QStringLiteral("(d−f)/σ"));
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(m_axisX), static_cast<QAbstractAxis *>(m_axisY)}) {
        QFont font = axis->titleFont();
        font.setPointSizeF(8.0);
        font.setBold(false);
        axis->setTitleFont(font);
        QFont labels = axis->labelsFont();
        labels.setPointSizeF(7.5);
        axis->setLabelsFont(labels);
    }
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);

    // The gates the errors explain lie in the band.
    m_band = new QAreaSeries(horizontal(1.0, c), horizontal(-1.0, c));
    m_band->setColor(QColor(0x2f, 0x9f, 0x4f, 50));
    m_band->setBorderColor(QColor(0x2f, 0x9f, 0x4f, 140));
    m_zero = horizontal(0.0, c);
    m_zero->setPen(QPen(QColor(0x70, 0x70, 0x70), 1.0, Qt::DashLine));

    m_used = new QScatterSeries;
    m_used->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_used->setMarkerSize(7.0);
    m_used->setColor(QColor(0xc0, 0x10, 0x10));
    m_used->setBorderColor(QColor(0x80, 0x00, 0x00));
    // Masked gates are drawn hollow, and one size larger than the used ones so that their red
    // border stays visible.
    m_masked = new QScatterSeries;
    m_masked->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_masked->setMarkerSize(8.0);
    m_masked->setColor(Qt::white);
    m_masked->setBorderColor(QColor(0xc0, 0x10, 0x10));
    // The axes were added to the chart above, which attaching a series needs.
    for (QAbstractSeries *s : {static_cast<QAbstractSeries *>(m_band), static_cast<QAbstractSeries *>(m_zero),
                               static_cast<QAbstractSeries *>(m_used), static_cast<QAbstractSeries *>(m_masked)}) {
        c->addSeries(s);
        s->attachAxis(m_axisX);
        s->attachAxis(m_axisY);
    }
    // This is the initial time range until followTimeAxis supplies one.
    m_axisX->setRange(50.0, 100000.0);
    // An empty model starts the chart with no points and the no-model title.
    setFit(StationModel());
}

void ResidualPlot::setFit(const StationModel &model, const std::function<bool(double)> &isMasked)
{
    m_residuals = FitResiduals::ofModel(model);
    QVector<QPointF> used, masked;
    double largest = 0.0;
    for (int i = 0; i < m_residuals.count(); ++i) {
        const QPointF p(m_residuals.timesUs.at(i), m_residuals.residuals.at(i));
        (isMasked && isMasked(p.x()) ? masked : used).append(p);
        largest = std::max(largest, std::abs(p.y()));
    }
    m_used->replace(used);
    m_masked->replace(masked);
    // Symmetric about zero, at least +-3 so that the band reads as a band;
    // beyond, a round reach.
    const double need = largest * 1.1;
    // Reach is the first of 1, 2, 4, 6, 8 or 10 times the decade of need that covers it. For
    // example, largest 4.5 gives need 4.95, decade 1 and reach 6. Largest 27 gives need 29.7,
    // decade 10 and reach 40. The step 10 always covers need.
    double reach = 3.0;
    if (need > reach) {
        const double decade = std::pow(10.0, std::floor(std::log10(need)));
        for (double step : {1.0, 2.0, 4.0, 6.0, 8.0, 10.0}) {
            reach = std::max(2.0, step * decade);
            if (reach >= need)
                break;
        }
    }
    m_axisY->setRange(-reach, reach);
    // -reach, 0 and +reach: more labels do not fit the chart's height.
    m_axisY->setTickCount(3);
    // At ±3 the ticks fall every 3, and two minor ticks mark every unit, including the band's
    // edges. Any other reach gets one minor tick halfway.
    m_axisY->setMinorTickCount(reach == 3.0 ? 2 : 1);

    // The title says there is no model, or there are no gates, or it gives the misfit to two
    // decimals.
    if (!model.isValid())
        chart()->setTitle(tr("归一化残差：该测点没有物理模型"));
    else if (m_residuals.isEmpty())
        chart()->setTitle(tr("归一化残差：模型没有可用的门"));
    else
        chart()->setTitle(tr("归一化残差 (d−f)/σ，χ = %1").arg(model.misfit, 0, 'f', 2));
}

void ResidualPlot::followTimeAxis(QLogValueAxis *decayTimeAxis)
{
    if (!decayTimeAxis)
        return;
    // The lambda uses this plot as its context, so the connection ends when this plot is
    // destroyed. An empty or non-positive range cannot be shown on a log axis and is ignored.
    connect(decayTimeAxis, &QLogValueAxis::rangeChanged, this, [this](qreal min, qreal max) {
        if (min > 0.0 && max > min)
            m_axisX->setRange(min, max);
    });
    // rangeChanged reports only later changes, so the current range is copied at once.
    if (decayTimeAxis->min() > 0.0 && decayTimeAxis->max() > decayTimeAxis->min())
        m_axisX->setRange(decayTimeAxis->min(), decayTimeAxis->max());
}
