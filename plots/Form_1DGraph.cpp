// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_1DGraph.h"
#include "ui_Form_1DGraph.h"

#include "Chart.h"
#include "ChartView.h"
#include "CoutourDataUpdate.h"
#include "ChannelMaskCommand.h"
#include "ChannelMaskEdits.h"
#include "DecayEditCommand.h"
#include "DecayEdits.h"
#include "DecayTransform.h"
#include "FigureExport.h"
#include "Form_Control.h"
#include "Graph_IsoLine.h"
#include "PlotMatrix.h"
#include "ResidualPlot.h"
#include "TEMSampleMODES.h"

#include <QGraphicsLayout>
#include "StationModelOverlay.h"

#include <QAction>
#include <QGridLayout>
#include <QPen>
#include <QUndoStack>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

QPen markerPen()
{
    return QPen(QBrush(Qt::red, Qt::SolidPattern), 2.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
}

// A series that was never added to a chart is not deleted by removeAllSeries().
void deleteIfDetached(QAbstractSeries *series)
{
    if (series && !series->chart())
        delete series;
}

} // namespace

Form_1DGraph::Form_1DGraph(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Form_1DGraph)
{
    ui->setupUi(this);

    m_isoLine = new Graph_IsoLine;

    m_chart = new Chart;
    m_chart->legend()->hide();
    m_chartView = new ChartView(m_chart, this);
    m_decayAxisX = new QLogValueAxis;
    m_decayAxisY = new QLogValueAxis;
    for (QLogValueAxis *axis : {m_decayAxisX, m_decayAxisY}) {
        axis->setBase(10);
        axis->setLineVisible(false);
        axis->setMinorTickCount(8);
        axis->setGridLineColor(Qt::black);
    }
    // Times in whole microseconds: "100000.0" would not fit between the ticks.
    m_decayAxisX->setLabelFormat(QStringLiteral("%g"));
    m_decayAxisY->setLabelFormat(QStringLiteral("%.1E"));
    m_chart->addAxis(m_decayAxisX, Qt::AlignBottom);
    m_chart->addAxis(m_decayAxisY, Qt::AlignLeft);
    // A processed channel value v is the receiver voltage times the gain over 11.
    m_decayAxisX->setTitleText(tr("时间 (µs)"));
    m_decayAxisY->setTitleText(tr("通道值 v = G·V/11 (V)"));

    m_invChart = new QChart;
    m_invChart->legend()->hide();
    m_invChartView = new QChartView(m_invChart, this);
    m_invAxisY = new QLogValueAxis;
    m_invAxisY->setLabelFormat(QStringLiteral("%.1E"));
    m_invAxisY->setBase(10);
    m_invAxisX = new QValueAxis;
    // Whole metres: the default "%.1f" labels are too wide for seven ticks
    // (see fitDepthLabels).
    m_invAxisX->setLabelFormat(QStringLiteral("%.0f"));
    m_invChart->addAxis(m_invAxisX, Qt::AlignBottom);
    m_invChart->addAxis(m_invAxisY, Qt::AlignLeft);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(m_decayAxisX), static_cast<QAbstractAxis *>(m_decayAxisY)}) {
        QFont font = axis->titleFont();
        font.setPointSizeF(8.0);
        font.setBold(false);
        axis->setTitleFont(font);
    }

    m_layout = new QGridLayout(this);
    m_controlForm = new Form_Control(this);
    m_profilePlot = new QwtPlot;
    m_residualPlot = new ResidualPlot(this);

    stackDecayInversionAndControls();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_chart->layout()->setContentsMargins(1.0, 1.0, 1.0, 1.0);
    m_invChart->layout()->setContentsMargins(1.0, 1.0, 1.0, 1.0);

    m_profileMarker = new QwtPlotMarker(QString());
    m_profileMarker->setLineStyle(QwtPlotMarker::VLine);
    m_profileMarker->setLinePen(markerPen());
    m_profileMarker->attach(m_profilePlot);
    m_sectionMarker = new QwtPlotMarker(QString());
    m_sectionMarker->setLineStyle(QwtPlotMarker::VLine);
    m_sectionMarker->setLinePen(markerPen());
    m_sectionMarker->attach(m_isoLine);

    m_plotMatrix = new PlotMatrix(2, 1, this);
    m_plotMatrix->placePlot(m_profilePlot, 0, 0);
    m_plotMatrix->placePlot(m_isoLine, 1, 0);
    m_layout->addWidget(m_plotMatrix, 0, 1, 14, 1);

    m_decayPoints = new QScatterSeries(m_chart);
    m_decayLine = new QLineSeries(m_chart);
    m_invPoints = new QScatterSeries(m_invChart);

    m_modelOverlay = new StationModelOverlay(m_chart, m_decayAxisX, m_decayAxisY, m_invChart, m_invAxisX,
                                             m_invAxisY, this);
    m_contourUpdate = new CoutourDataUpdate(this);
    setDecayTransform(new DecayTransform(new DecayEdits(this), this));
    // The predicted response takes part in the decay axes' fit; during a
    // drag the axes stay where the hand is.
    connect(m_modelOverlay, &StationModelOverlay::drawn, this, [this]() {
        if (!m_chart->isPicking())
            fitDecayAxes();
    });
    // The residuals follow the model (a drag's re-inversion, undo, discard,
    // another station) on the decay chart's time range.
    connect(m_modelOverlay, &StationModelOverlay::modelChanged, this, &Form_1DGraph::drawResiduals);
    m_residualPlot->followTimeAxis(m_decayAxisX);

    connect(this, &Form_1DGraph::PointUseChanged, m_controlForm, &Form_Control::onPointUsedChanged);
    connect(m_controlForm, &Form_Control::LineSeriesMoveStatusChanged, m_chart, &Chart::LineMovedStatusChanged);
    connect(m_chart, &Chart::onMouseMoveComplete, this, &Form_1DGraph::onInvSeriesUpdated);
    connect(m_chart, &Chart::editSeriesDragged, this, &Form_1DGraph::onDecayDragged);

    FigureExport::addSaveAction(m_chartView, tr("衰减曲线"));
    auto *maskAction = new QAction(tr("屏蔽/恢复通道（M）"), m_chartView);
    maskAction->setObjectName(QStringLiteral("actionToggleChannelMask"));
    maskAction->setToolTip(tr("最近的通道不参加物理反演（空心显示），再按一次恢复"));
    connect(maskAction, &QAction::triggered, this, [this]() { m_chartView->requestChannelMask(m_chartView->lastContextPos()); });
    m_chartView->insertAction(m_chartView->actions().value(0), maskAction);
    connect(m_chart, &Chart::channelMaskRequested, this, &Form_1DGraph::toggleChannelMask);
    FigureExport::addSaveAction(m_residualPlot, tr("归一化残差"));
    FigureExport::addSaveAction(m_invChartView, tr("反演曲线"));
    FigureExport::addSaveAction(m_profilePlot, tr("原始数据剖面图"));
    FigureExport::addSaveAction(m_isoLine, tr("视电阻率剖面图"));
}

void Form_1DGraph::setDecayTransform(DecayTransform *transform)
{
    if (!transform || transform == m_transform)
        return;
    if (m_transform) {
        disconnect(m_transform, nullptr, this, nullptr);
        disconnect(m_edits, nullptr, this, nullptr);
    }
    m_transform = transform;
    m_edits = transform->edits();
    connect(m_edits, &DecayEdits::changed, this, &Form_1DGraph::onValuesChanged);
    connect(m_transform, &DecayTransform::pointTransformed, this, &Form_1DGraph::onPointTransformed);
    connect(m_transform, &DecayTransform::profileChanged, this, &Form_1DGraph::updateSectionUI);
    connect(m_transform, &DecayTransform::sectionGridded, this, &Form_1DGraph::onSectionGridded);
}

int Form_1DGraph::currentStationIndex() const
{
    return m_transform->stationColumn();
}

const QVector<QVector<double> > &Form_1DGraph::sectionMatrix() const
{
    return m_transform->profile();
}

const QVector<double> &Form_1DGraph::editedValues() const
{
    return m_edits->values();
}

const InvParam &Form_1DGraph::invParam() const
{
    return m_transform->param();
}

void Form_1DGraph::setChannelMask(ChannelMaskEdits *mask)
{
    m_mask = mask;
    if (m_mask)
        connect(m_mask, &ChannelMaskEdits::changed, this, &Form_1DGraph::onMaskChanged);
}

void Form_1DGraph::toggleChannelMask(int index)
{
    if (!m_mask || !m_undoStack || !m_decayPoints || index < 0 || index >= m_decayPoints->count()
        || m_mask->pointId() < 0)
        return;
    const double time = m_decayPoints->at(index).x();
    const bool masked = !m_mask->isMasked(time);
    const QString text = masked ? tr("屏蔽通道 %1（%2 µs）").arg(index + 1).arg(time, 0, 'g', 6)
                                : tr("恢复通道 %1（%2 µs）").arg(index + 1).arg(time, 0, 'g', 6);
    m_undoStack->push(new ChannelMaskCommand(m_mask, m_mask->pointId(), time, masked, text));
}

void Form_1DGraph::drawMaskedChannels()
{
    if (!m_maskedPoints)
        return;
    QVector<QPointF> hollow;
    if (m_mask && m_decayPoints) {
        for (const QPointF &p : m_decayPoints->pointsVector()) {
            if (m_mask->isMasked(p.x()))
                hollow.append(p);
        }
    }
    m_maskedPoints->replace(hollow);
    // On the chart only while a channel is masked: the decay chart holds
    // its two series otherwise.
    if (hollow.isEmpty() && m_maskedPoints->chart() == m_chart) {
        m_chart->removeSeries(m_maskedPoints);
    } else if (!hollow.isEmpty() && !m_maskedPoints->chart()) {
        m_chart->addSeries(m_maskedPoints);
        m_maskedPoints->attachAxis(m_decayAxisX);
        m_maskedPoints->attachAxis(m_decayAxisY);
    }
}

void Form_1DGraph::drawResiduals()
{
    const ChannelMaskEdits *mask = m_mask;
    m_residualPlot->setFit(m_modelOverlay->model(), [mask](double timeUs) { return mask && mask->isMasked(timeUs); });
}

void Form_1DGraph::onMaskChanged()
{
    drawMaskedChannels();
    drawResiduals();
    // The station's model follows the mask as it follows a drag.
    QVector<double> values, times;
    shownDecay(&times, &values);
    if (!values.isEmpty())
        emit decayEdited(times, values);
}

void Form_1DGraph::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
    m_controlForm->setUndoStack(stack);
}

QList<QWidget *> Form_1DGraph::figures() const
{
    return {m_chartView, m_residualPlot, m_invChartView, m_profilePlot, m_isoLine};
}

void Form_1DGraph::onDecayDragged(const QVector<QPointF> &before, const QVector<QPointF> &after, int drag,
                                  bool lineMove)
{
    QVector<double> beforeValues, afterValues;
    for (const QPointF &p : before)
        beforeValues.append(p.y());
    for (const QPointF &p : after)
        afterValues.append(p.y());
    if (!m_undoStack) {
        m_edits->setValues(afterValues);
        return;
    }
    // The picked channel: the first one the drag changed.
    int channel = 0;
    while (channel < before.size() && channel < after.size() && before.at(channel) == after.at(channel))
        ++channel;
    const double time = channel < after.size() ? after.at(channel).x() : 0.0;
    const QString text = lineMove ? tr("线移动 通道 %1 起（%2 µs）").arg(channel + 1).arg(time, 0, 'g', 6)
                                  : tr("拖动通道 %1（%2 µs）").arg(channel + 1).arg(time, 0, 'g', 6);
    m_undoStack->push(new DecayEditCommand(m_edits, beforeValues, afterValues, drag, text));
}

// A drag's own change is on screen already; any other (an undo or redo) is
// drawn and settled as a released drag is.
void Form_1DGraph::onValuesChanged(const QVector<double> &values)
{
    if (!m_decayPoints)
        return;
    const QVector<double> &times = m_edits->timesUs();
    QVector<QPointF> points;
    for (int i = 0; i < values.size() && i < times.size(); ++i)
        points.append(QPointF(times.at(i), values.at(i)));
    if (points == m_decayPoints->pointsVector())
        return;
    // An undo in the middle of a drag ends the drag.
    m_chart->setPicking(false);
    m_decayPoints->replace(points);
    onInvSeriesUpdated();
}

// The point is drawn before the form is first shown. QtCharts keeps an
// axis' label width from its first layout and refreshes it on a range change
// only while the chart has a geometry, which a chart in a hidden view lacks:
// the new labels would then be squeezed into the old width and elided. Setting
// the label format anew makes the axes measure their labels again.
void Form_1DGraph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshLabelWidths();
}

void Form_1DGraph::refreshLabelWidths()
{
    for (QLogValueAxis *axis : {m_decayAxisY, m_invAxisY}) {
        const QString format = axis->labelFormat();
        axis->setLabelFormat(QString());
        axis->setLabelFormat(format);
    }
}

// The depth axis ends at the deepest layer, so its ticks fall on any
// fraction of a metre; "%g" then prints six digits ("47.3833"), more than
// fit between seven ticks, and the chart elides them to "47....". The labels
// carry as many decimals as the tick spacing needs: whole metres for the
// usual depths.
void Form_1DGraph::fitDepthLabels()
{
    const int ticks = std::max(2, m_invAxisX->tickCount());
    const double step = (m_invAxisX->max() - m_invAxisX->min()) / (ticks - 1);
    int decimals = 0;
    if (std::isfinite(step) && step > 0.0 && step < 1.0)
        decimals = std::min(6, int(std::ceil(-std::log10(step))));
    const QString format = QStringLiteral("%.%1f").arg(decimals);
    if (m_invAxisX->labelFormat() != format)
        m_invAxisX->setLabelFormat(format);
}

Form_1DGraph::~Form_1DGraph()
{
    delete ui;
}

void Form_1DGraph::onRawDecayDataChanged(const StationDecay &decay)
{
    emit PointUseChanged(decay.used, decay.stationName);

    m_modelOverlay->clear();
    m_chart->setPicking(false);
    m_chart->setEditSeries(nullptr);
    deleteIfDetached(m_decayLine);
    deleteIfDetached(m_decayPoints);
    deleteIfDetached(m_invPoints);
    deleteIfDetached(m_maskedPoints);
    m_maskedPoints = nullptr;
    m_decayLine = nullptr;
    m_decayPoints = nullptr;
    m_invPoints = nullptr;
    m_errorBars.clear(); // deleted with the chart's series
    m_chart->removeAllSeries();
    m_invChart->removeAllSeries();
    m_chart->setTitle(decay.title);

    const QVector<double> &values = decay.values;
    const QVector<double> &times = decay.timesUs;
    const QVector<double> &firstValues = decay.firstValues;

    m_decayLine = new QLineSeries(m_chart);
    m_decayLine->setPen(QPen(QBrush(Qt::blue, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 0; i < firstValues.size() && i < times.size(); ++i)
        m_decayLine->append(times.at(i), firstValues.at(i));
    m_chart->addSeries(m_decayLine);
    m_decayLine->attachAxis(m_decayAxisX);
    m_decayLine->attachAxis(m_decayAxisY);
    m_decayLine->setPointsVisible(true);

    // Negative channel values cannot sit on a logarithmic axis; the draggable
    // points show their magnitude.
    m_decayPoints = new QScatterSeries(m_chart);
    m_decayPoints->setColor(Qt::red);
    m_decayPoints->setMarkerSize(7.0);
    for (int i = 0; i < values.size() && i < times.size(); ++i)
        m_decayPoints->append(times.at(i), std::fabs(values.at(i)));
    m_chart->setEditSeries(m_decayPoints);
    m_chart->addSeries(m_decayPoints);
    m_decayPoints->attachAxis(m_decayAxisX);
    m_decayPoints->attachAxis(m_decayAxisY);
    // Masked channels: a white (hollow) marker over the red point, which a
    // press picks as it picks the red one.
    m_maskedPoints = new QScatterSeries(m_chart);
    m_maskedPoints->setObjectName(QStringLiteral("maskedChannels"));
    m_maskedPoints->setColor(Qt::white);
    m_maskedPoints->setBorderColor(Qt::red);
    m_maskedPoints->setMarkerSize(7.0);
    connect(m_maskedPoints, &QScatterSeries::pressed, m_chart, &Chart::clickPoint);
    drawMaskedChannels();

    m_errorLow = m_errorHigh = 0.0;
    fitDecayAxes();

    // The edit buffer takes the values; their transform comes back at once.
    m_transform->showDecay(decay);

    connect(m_decayPoints, &QScatterSeries::pressed, m_chart, &Chart::clickPoint);
}

void Form_1DGraph::onPointTransformed(const PointTransform &transform, bool edited)
{
    if (!edited) {
        m_invAxisY->setRange(10.1, 10000);
        m_invAxisX->setTickCount(7);
        m_invAxisX->setRange(0, 240);
        m_invAxisX->setMinorTickCount(1);
        drawInversion(transform.resistivities, transform.depths, false);
        return;
    }
    drawMaskedChannels();
    // During a drag the points move in the series on screen: the chart lays
    // itself out and paints once.
    if (m_chart->isPicking() && m_invPoints && m_invPoints->chart() == m_invChart)
        moveInversionPoints(transform);
    else
        drawInversion(transform.resistivities, transform.depths, true);
}

void Form_1DGraph::onSectionGridded(const QList<DataType_ResultData> &grid, const InvParam &param)
{
    QList<DataType_ResultData> gridded = grid;
    m_contourUpdate->updateContour(m_isoLine, gridded, param, true);
}

// Replaces the inversion series. After an edit the points are cut to whole
// numbers and the depth axis is stretched to the deepest layer.
void Form_1DGraph::drawInversion(const QVector<double> &resistivities, const QVector<double> &depths,
                                 bool wholeNumbers)
{
    if (m_invPoints && !m_invPoints->chart()) {
        delete m_invPoints;
        m_invPoints = nullptr;
    }
    m_invChart->removeAllSeries();

    m_invPoints = new QScatterSeries(m_invChart);
    m_invPoints->setColor(Qt::red);
    m_invPoints->setMarkerSize(6.0);
    const int layers = std::min(resistivities.size(), depths.size());
    for (int j = 0; j < layers; ++j) {
        if (wholeNumbers)
            m_invPoints->append(std::trunc(-depths.at(j)), std::trunc(resistivities.at(j)));
        else
            m_invPoints->append(-depths.at(j), resistivities.at(j));
    }

    // Without a finite layer there is no depth to show: the axis keeps its range.
    if (wholeNumbers && !depths.isEmpty()) {
        const double deepest = *std::min_element(depths.cbegin(), depths.cend());
        if (std::isfinite(deepest))
            m_invAxisX->setMax(-deepest);
    }
    fitDepthLabels();
    m_invChart->addSeries(m_invPoints);
    m_invPoints->attachAxis(m_invAxisX);
    m_invPoints->attachAxis(m_invAxisY);
    m_modelOverlay->redraw();
}

void Form_1DGraph::shownDecay(QVector<double> *times, QVector<double> *values) const
{
    if (!m_decayPoints)
        return;
    const QVector<QPointF> points = m_decayPoints->pointsVector();
    values->reserve(points.size());
    times->reserve(points.size());
    for (const QPointF &p : points) {
        values->append(p.y());
        times->append(p.x());
    }
}

// The same points as drawInversion draws after an edit.
void Form_1DGraph::moveInversionPoints(const PointTransform &transform)
{
    const QVector<double> &resistivities = transform.resistivities;
    const QVector<double> &depths = transform.depths;
    const int layers = std::min(resistivities.size(), depths.size());
    QVector<QPointF> points;
    points.reserve(layers);
    for (int j = 0; j < layers; ++j)
        points.append(QPointF(std::trunc(-depths.at(j)), std::trunc(resistivities.at(j))));
    m_invPoints->replace(points);
    if (!depths.isEmpty()) {
        const double deepest = *std::min_element(depths.cbegin(), depths.cend());
        if (std::isfinite(deepest))
            m_invAxisX->setMax(-deepest);
    }
    fitDepthLabels();
}

void Form_1DGraph::onInvSeriesUpdated()
{
    QVector<double> values, times;
    shownDecay(&times, &values);
    drawMaskedChannels();
    emit decayEdited(times, values);
    m_transform->settle();
    // The profile is redrawn at every release, edited or not.
    updateSectionUI();
}

void Form_1DGraph::clearProfileCurves()
{
    for (QwtPlotCurve *curve : qAsConst(m_profileCurves)) {
        curve->detach();
        delete curve;
    }
    m_profileCurves.clear();
}

QwtPlotCurve *Form_1DGraph::newChannelCurve(int channel) const
{
    auto *curve = new QwtPlotCurve(QString());
    curve->setPen(Qt::green, 0, Qt::SolidLine);
    curve->setRenderHint(QwtPlotItem::RenderAntialiased);
    const QVector<QVector<double> > &profile = m_transform->profile();
    const QVector<double> &names = m_transform->profileNames();
    QVector<double> row;
    if (channel >= 0 && channel < profile.size())
        row = profile.at(channel);
    const int count = std::min(names.size(), row.size());
    curve->setSamples(names.constData(), row.constData(), count);
    return curve;
}

void Form_1DGraph::updateSectionUI()
{
    clearProfileCurves();
    for (int i = 0; i < m_transform->profileTimes().size(); ++i) {
        QwtPlotCurve *curve = newChannelCurve(i);
        m_profileCurves.append(curve);
        curve->attach(m_profilePlot);
    }
    m_profilePlot->replot();
}

void Form_1DGraph::onSectionLineGraph(const SectionResult &section, double pointName)
{
    // The profile the edits follow; the view draws it.
    m_transform->showNeighbourhood(section, pointName);
    const QVector<double> &names = section.names;

    double xmin = 0.0, xmax = 0.0;
    if (!names.isEmpty()) {
        const auto range = std::minmax_element(names.cbegin(), names.cend());
        xmin = std::trunc(*range.first);
        xmax = std::trunc(*range.second);
    }

    clearProfileCurves();

    auto *canvas = new QwtPlotCanvas;
    canvas->setPalette(QPalette(Qt::white));
    m_profilePlot->setCanvas(canvas);
    // One grid is enough: the previous one goes with each new profile.
    if (m_profileGrid) {
        m_profileGrid->detach();
        delete m_profileGrid;
    }
    m_profileGrid = new QwtPlotGrid;
    m_profileGrid->enableX(true);
    m_profileGrid->enableY(true);
    m_profileGrid->setMajorPen(Qt::black, 0, Qt::DashLine);
    m_profileGrid->setMinorPen(Qt::black, 0, Qt::DotLine);
    m_profileGrid->attach(m_profilePlot);

    m_profilePlot->setAxisScale(QwtPlot::xBottom, xmin, xmax, 0);
    m_profilePlot->setAxisScale(QwtPlot::yLeft, 1e-9, 1, 0);
    m_profilePlot->setAxisMaxMinor(QwtPlot::xBottom, 10);
    m_profilePlot->setAxisMaxMinor(QwtPlot::yLeft, 10);
    m_profilePlot->setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine(10));
    m_profilePlot->setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine(10));
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        m_profilePlot->axisWidget(axis)->setMargin(0);
        m_profilePlot->axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }

    for (int i = 0; i < m_transform->profile().size(); ++i) {
        QwtPlotCurve *curve = newChannelCurve(i);
        m_profileCurves.append(curve);
        curve->attach(m_profilePlot);
    }

    m_profilePlot->setTitle(tr("原始数据剖面图"));
    m_profilePlot->replot();

    m_profileMarker->setXValue(pointName);
    m_sectionMarker->setXValue(pointName);
}

void Form_1DGraph::onGraphCoutour(const QList<DataType_ResultData> &data, QList<double> mintopolist, InvParam param)
{
    auto *curve = new QwtPlotCurve(QString());
    curve->setStyle(QwtPlotCurve::NoCurve);
    curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::red, Qt::SolidPattern), QPen(Qt::black),
                                   QSize(5, 5)));
    curve->setCurveAttribute(QwtPlotCurve::Fitted, true);
    const int count = std::min(data.size(), mintopolist.size());
    QVector<double> x(count), y(count);
    for (int i = 0; i < count; ++i) {
        x[i] = data.at(i).pointName;
        y[i] = mintopolist.at(i);
    }
    curve->setSamples(x, y);
    m_profileCurves.append(curve);
    curve->attach(m_isoLine);

    m_isoLine->drawSection(data, param, true);
}

void Form_1DGraph::redrawSection()
{
    m_transform->regrid();
}

StationEdits Form_1DGraph::editBuffer() const
{
    StationEdits edits;
    edits.shownValues = m_edits->values();
    edits.startTimeUs = m_edits->startTimeUs();
    edits.used = m_controlForm->pointUsed();
    edits.name = m_controlForm->stationName();
    return edits;
}

void Form_1DGraph::stackDecayInversionAndControls()
{
    // Decay above its residuals above inversion above the controls in the
    // left column; the right column, twice as wide, is left to the profile
    // and section.
    m_layout->addWidget(m_chartView, 0, 0);
    m_layout->addWidget(m_residualPlot, 1, 0);
    m_layout->addWidget(m_invChartView, 2, 0);
    m_layout->addWidget(m_controlForm, 3, 0);
    m_layout->setColumnStretch(0, 1);
    m_layout->setColumnStretch(1, 2);
    m_layout->setRowStretch(0, 8);
    m_layout->setRowStretch(1, 3);
    m_layout->setRowStretch(2, 3);
    m_layout->setRowStretch(3, 1);
}

void Form_1DGraph::DisplaySetting(bool allShow)
{
    m_layout->removeWidget(m_chartView);
    m_layout->removeWidget(m_invChartView);
    m_layout->removeWidget(m_residualPlot);

    if (allShow) {
        m_layout->removeWidget(m_controlForm);
        m_layout->removeWidget(m_plotMatrix);
        stackDecayInversionAndControls();
        m_layout->addWidget(m_plotMatrix, 0, 1, 14, 1);
        m_plotMatrix->setVisible(true);
        m_controlForm->setVisible(true);
    } else {
        m_layout->removeWidget(m_controlForm);
        m_layout->removeWidget(m_plotMatrix);
        m_controlForm->hide();
        m_plotMatrix->hide();
        m_layout->addWidget(m_chartView, 0, 0);
        m_layout->addWidget(m_invChartView, 0, 1);
        m_layout->addWidget(m_residualPlot, 1, 0);
        m_layout->setColumnStretch(0, 1);
        m_layout->setColumnStretch(1, 1);
        m_layout->setRowStretch(1, 0);
        m_layout->setRowStretch(2, 0);
        m_layout->setRowStretch(3, 0);
    }
}

void Form_1DGraph::onChartAxisScaleChanged(double xmax, double xmin, double ymax, double ymin)
{
    m_fitDecayAxes = false;
    m_axisXMax = xmax;
    m_axisXMin = xmin;
    m_axisYMax = ymax;
    m_axisYMin = ymin;
    m_decayAxisX->setRange(xmin, xmax);
    m_decayAxisY->setRange(ymin, ymax);
}

void Form_1DGraph::fitDecayAxes()
{
    if (!m_fitDecayAxes) {
        m_decayAxisX->setRange(m_axisXMin, m_axisXMax);
        m_decayAxisY->setRange(m_axisYMin, m_axisYMax);
        return;
    }
    double tMin = HUGE_VAL, tMax = -HUGE_VAL, vMin = HUGE_VAL, vMax = -HUGE_VAL;
    const auto take = [&](const QVector<QPointF> &points) {
        for (const QPointF &p : points) {
            if (!(p.x() > 0.0) || !(p.y() > 0.0) || !std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            tMin = std::min(tMin, p.x());
            tMax = std::max(tMax, p.x());
            vMin = std::min(vMin, p.y());
            vMax = std::max(vMax, p.y());
        }
    };
    if (m_decayPoints)
        take(m_decayPoints->pointsVector());
    if (m_decayLine)
        take(m_decayLine->pointsVector());
    if (QLineSeries *predicted = m_modelOverlay->predictedSeries())
        take(predicted->pointsVector());
    if (m_errorLow > 0.0)
        vMin = std::min(vMin, m_errorLow);
    if (m_errorHigh > 0.0)
        vMax = std::max(vMax, m_errorHigh);
    if (!(tMin <= tMax) || !(vMin <= vMax))
        return; // nothing to fit: the axes keep their range
    // A margin of a fifth of a decade in time and a third in value, so that
    // no point sits on the frame; at least one decade of value.
    double lo = vMin / std::pow(10.0, 1.0 / 3.0), hi = vMax * std::pow(10.0, 1.0 / 3.0);
    if (hi / lo < 10.0) {
        const double centre = std::sqrt(lo * hi);
        lo = centre / std::sqrt(10.0);
        hi = centre * std::sqrt(10.0);
    }
    m_axisXMin = tMin / std::pow(10.0, 0.2);
    m_axisXMax = tMax * std::pow(10.0, 0.2);
    m_axisYMin = lo;
    m_axisYMax = hi;
    m_decayAxisX->setRange(m_axisXMin, m_axisXMax);
    m_decayAxisY->setRange(m_axisYMin, m_axisYMax);
}

int Form_1DGraph::unsavedChannelEdits() const
{
    return m_edits->editedCount();
}

void Form_1DGraph::setChannelErrors(const QVector<double> &timesUs, const QVector<double> &errors)
{
    for (QLineSeries *bar : qAsConst(m_errorBars)) {
        m_chart->removeSeries(bar);
        delete bar;
    }
    m_errorBars.clear();
    m_errorLow = m_errorHigh = 0.0;
    if (!m_decayLine)
        return;

    // A bar with caps as one polyline: top cap, stem, bottom cap. On the
    // logarithmic axis a lower end at or below zero is drawn to the axis
    // minimum.
    // Caps a tenth of a decade wide and a heavier stem: at a few per cent a
    // bar is short on the logarithmic axis and must still be seen.
    const double capFactor = 1.12;
    const QPen pen(QColor(0, 0, 140), 1.6);
    const QVector<QPointF> line = m_decayLine->pointsVector();
    for (const QPointF &p : line) {
        const double t = p.x();
        const double v = std::fabs(p.y());
        int k = 0;
        while (k < timesUs.size() && std::fabs(timesUs.at(k) - t) > 1e-9 * std::max(1.0, std::fabs(t)))
            ++k;
        if (k >= timesUs.size() || k >= errors.size())
            continue;
        const double se = errors.at(k);
        if (!(se > 0.0) || !std::isfinite(se) || !(v > 0.0))
            continue;
        const double high = v + se;
        // A bar reaching zero runs off the bottom of the logarithmic axis.
        const double low = v - se > 0.0 ? v - se : v * 1e-6;
        if (v - se > 0.0)
            m_errorLow = m_errorLow > 0.0 ? std::min(m_errorLow, low) : low;
        m_errorHigh = std::max(m_errorHigh, high);
        auto *bar = new QLineSeries(m_chart);
        bar->setPen(pen);
        bar->append(t / capFactor, high);
        bar->append(t * capFactor, high);
        bar->append(t, high);
        bar->append(t, low);
        bar->append(t / capFactor, low);
        bar->append(t * capFactor, low);
        m_chart->addSeries(bar);
        bar->attachAxis(m_decayAxisX);
        bar->attachAxis(m_decayAxisY);
        m_errorBars.append(bar);
    }
    // The draggable points go back on top: a bar drawn over a point would
    // take the mouse press meant for it.
    if (!m_errorBars.isEmpty() && m_decayPoints && m_decayPoints->chart() == m_chart) {
        m_chart->removeSeries(m_decayPoints);
        m_chart->addSeries(m_decayPoints);
        m_decayPoints->attachAxis(m_decayAxisX);
        m_decayPoints->attachAxis(m_decayAxisY);
        if (m_maskedPoints && m_maskedPoints->chart() == m_chart) {
            m_chart->removeSeries(m_maskedPoints);
            m_chart->addSeries(m_maskedPoints);
            m_maskedPoints->attachAxis(m_decayAxisX);
            m_maskedPoints->attachAxis(m_decayAxisY);
        }
    }
    if (!m_chart->isPicking())
        fitDecayAxes();
}
