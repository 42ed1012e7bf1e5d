// SPDX-License-Identifier: GPL-3.0-or-later
#include "MisfitProfilePlot.h"

#include <qwt_legend_data.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <cmath>

namespace {

// Marker colours: converged stations, stations stopped short of convergence, and the ring around
// unsaved models.
const QColor kConverged(0x2f, 0x6f, 0xb5);
const QColor kStopped(0xe0, 0x7b, 0x00);
const QColor kPending(0xc0, 0x10, 0x10);

// Mouse distance (px) within which a station is read out.
constexpr int kReadoutReachPx = 12;

// Markers of stations at the ends of the axis (the section's range ends at
// the first and last station) sit on the canvas border, where QwtPlotCurve
// leaves out a symbol whose centre falls outside its clip rectangle: they
// are drawn in a rectangle widened by the symbol, as QwtPlotMarker does.
class MarkerCurve : public QwtPlotCurve
{
public:
    using QwtPlotCurve::QwtPlotCurve;

protected:
    // The clip rectangle grows by the symbol's full width and height on every side, so a station
    // exactly on an axis end still gets its marker.
    void drawSymbols(QPainter *painter, const QwtSymbol &symbol, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                     const QRectF &canvasRect, int from, int to) const override
    {
        const QSizeF size = symbol.size();
        QwtPlotCurve::drawSymbols(painter, symbol, xMap, yMap,
                                  canvasRect.adjusted(-size.width(), -size.height(), size.width(), size.height()),
                                  from, to);
    }
};

// The curve draws markers only, with no connecting line, and its legend shows the symbol. The
// returned curve is not attached; the caller attaches it.
QwtPlotCurve *markerCurve(const QString &title, QwtSymbol *symbol)
{
    auto *curve = new MarkerCurve(title);
    curve->setStyle(QwtPlotCurve::NoCurve);
    curve->setSymbol(symbol);
    curve->setRenderHint(QwtPlotItem::RenderAntialiased);
    curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol);
    return curve;
}

} // namespace

MisfitProfilePlot::MisfitProfilePlot(QWidget *parent)
    : QwtPlot(parent)
{
    setObjectName(QStringLiteral("misfitProfilePlot"));
    setAutoReplot(false);
    auto *canvas = new QwtPlotCanvas;
    canvas->setPalette(QPalette(Qt::white));
    setCanvas(canvas);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        axisWidget(axis)->setMargin(0);
        axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
    plotLayout()->setCanvasMargin(-1, -1);
    // chi is drawn on a base-10 log axis, which cannot place 0 or negatives; rebuild raises such
    // values to the axis bottom.
    setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine(10));
    setAxisTitle(QwtPlot::yLeft, tr("拟合差 χ"));
    // The lowest plot of the line view: the station axis is named here.
    setAxisTitle(QwtPlot::xBottom, tr("测点 (m)"));
    QFont small = axisWidget(QwtPlot::xBottom)->font();
    // The font is one point smaller than the default and never below 6 pt.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.0));
    for (int axis : {QwtPlot::yLeft, QwtPlot::xBottom})
        setAxisFont(axis, small);
    setAxisMaxMajor(QwtPlot::yLeft, 3);
    setMinimumHeight(115); // room for three chi labels and the axis title
    setMaximumHeight(150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *grid = new QwtPlotGrid;
    grid->enableX(false);
    grid->setMajorPen(QColor(0xc8, 0xc8, 0xc8), 0, Qt::DotLine);
    grid->attach(this);

    // The target line is always a legend entry, while the marker curves show in the legend only
    // when they hold points.
    m_target = new QwtPlotMarker(tr("χ = 1（目标）"));
    m_target->setLineStyle(QwtPlotMarker::HLine);
    m_target->setYValue(1.0);
    m_target->setLinePen(QColor(0x20, 0x90, 0x20), 1.5, Qt::DashLine);
    m_target->setItemAttribute(QwtPlotItem::Legend, true);
    m_target->setLegendIconSize(QSize(16, 8));
    m_target->attach(this);

    m_converged = markerCurve(tr("收敛"), new QwtSymbol(QwtSymbol::Ellipse, QBrush(kConverged), QPen(kConverged), QSize(6, 6)));
    m_stopped = markerCurve(tr("未收敛（迭代上限或停滞）"),
                            new QwtSymbol(QwtSymbol::Triangle, QBrush(kStopped), QPen(kStopped.darker(130)), QSize(8, 8)));
    m_pending = markerCurve(tr("未保存"), new QwtSymbol(QwtSymbol::Ellipse, Qt::NoBrush, QPen(kPending, 1.5), QSize(12, 12)));
    // Z 30 puts the markers above the grey run lines (Z 20) and below the legend (Z 40).
    for (QwtPlotCurve *c : {m_converged, m_stopped, m_pending}) {
        c->setZ(30);
        c->attach(this);
    }

    // The legend is drawn inside the canvas, top right, on a mostly opaque white box.
    m_legend = new QwtPlotLegendItem;
    m_legend->setAlignment(Qt::AlignTop | Qt::AlignRight);
    m_legend->setMaxColumns(4);
    m_legend->setBackgroundMode(QwtPlotLegendItem::LegendBackground);
    m_legend->setBackgroundBrush(QColor(255, 255, 255, 210));
    m_legend->setBorderPen(QColor(0xa0, 0xa0, 0xa0));
    m_legend->setBorderRadius(2);
    m_legend->setMargin(1);
    m_legend->setSpacing(2);
    m_legend->setItemMargin(0);
    QFont legendFont = font();
    legendFont.setPointSizeF(std::max(6.0, legendFont.pointSizeF() - 1.5));
    m_legend->setFont(legendFont);
    m_legend->setZ(40);
    m_legend->attach(this);

    // This builds the empty profile so the axes and legend are set before any data arrives.
    rebuild();
}

MisfitProfilePlot::~MisfitProfilePlot() = default;

void MisfitProfilePlot::setStations(const QVector<double> &positionsM)
{
    // Each setter stores its input, then rebuilds the whole profile and every curve from all three
    // inputs.
    m_positions = positionsM;
    rebuild();
}

void MisfitProfilePlot::setModels(const QVector<StationModel> &models)
{
    m_models = models;
    rebuild();
}

void MisfitProfilePlot::setPendingModel(const StationModel &model)
{
    m_pendingModel = model;
    rebuild();
}

void MisfitProfilePlot::followStationAxisOf(QwtPlot *section)
{
    // The previous section's axis widget is disconnected first, so only one section drives the
    // station axis; passing nullptr stops following.
    if (m_section)
        disconnect(m_section->axisWidget(QwtPlot::xBottom), nullptr, this, nullptr);
    m_section = section;
    if (!section)
        return;
    connect(section->axisWidget(QwtPlot::xBottom), &QwtScaleWidget::scaleDivChanged, this,
            &MisfitProfilePlot::followSection);
    // The section's current scale is copied once now, and later changes arrive through
    // scaleDivChanged.
    followSection();
}

void MisfitProfilePlot::followSection()
{
    if (!m_section)
        return;
    const QwtScaleDiv div = m_section->axisScaleDiv(QwtPlot::xBottom);
    // An empty division is ignored, so the station axis keeps its last scale.
    if (div.isEmpty())
        return;
    setAxisScaleDiv(QwtPlot::xBottom, div);
    replot();
}

void MisfitProfilePlot::rebuild()
{
    // Everything below draws from m_profile, which build derives from the positions, the saved
    // models and the pending model.
    m_profile = MisfitProfile::build(m_positions, m_models, m_pendingModel);

    // Run curves are remade each time, while the three marker curves persist and only get new
    // samples.
    for (QwtPlotCurve *c : qAsConst(m_runCurves)) {
        c->detach();
        delete c;
    }
    m_runCurves.clear();

    // chi on a logarithmic axis around the target: at least 0.5 to 2, so the
    // line at 1 always shows; a perfect fit (chi = 0) sits on the bottom edge.
    double low = 0.5, high = 2.0;
    if (m_profile.hasAnyModel()) {
        // Example: chi from 0.2 to 5 gives low = min(0.5, 0.2 / 1.3) ≈ 0.154 and high = max(2, 5 *
        // 1.3) = 6.5. A minimum of 0 leaves low at 0.5.
        const double lo = m_profile.minChi(), hi = m_profile.maxChi();
        if (lo > 0.0)
            low = std::min(low, lo / 1.3);
        high = std::max(high, hi * 1.3);
    }
    // Any chi under the axis bottom, 0 included, is raised to it so the point still shows on the
    // log axis.
    auto shown = [low](double chi) { return std::max(chi, low); };

    const QVector<MisfitProfile::Station> &stations = m_profile.stations();
    // Each run becomes its own grey polyline, so no line joins one run to the next. The run
    // entries index into stations.
    for (const QVector<int> &run : m_profile.runs()) {
        QVector<QPointF> points;
        for (int i : run)
            points.append(QPointF(stations.at(i).positionM, shown(stations.at(i).chi)));
        auto *curve = new QwtPlotCurve;
        curve->setPen(QColor(0x70, 0x70, 0x70), 1.0);
        curve->setRenderHint(QwtPlotItem::RenderAntialiased);
        curve->setItemAttribute(QwtPlotItem::Legend, false);
        curve->setSamples(points);
        curve->setZ(20);
        curve->attach(this);
        m_runCurves.append(curve);
    }

    QVector<QPointF> converged, stopped, pending;
    for (const MisfitProfile::Station &s : stations) {
        // Stations without a model get no marker, though readoutAt still names them.
        if (!s.hasModel())
            continue;
        const QPointF p(s.positionM, shown(s.chi));
        (s.converged ? converged : stopped).append(p);
        // A pending station keeps its converged or stopped marker and also gets the open ring
        // drawn around it.
        if (s.pending)
            pending.append(p);
    }
    m_converged->setSamples(converged);
    m_stopped->setSamples(stopped);
    m_pending->setSamples(pending);
    // The legend names only what is drawn (and the target line).
    m_stopped->setItemAttribute(QwtPlotItem::Legend, !stopped.isEmpty());
    m_pending->setItemAttribute(QwtPlotItem::Legend, !pending.isEmpty());
    m_converged->setItemAttribute(QwtPlotItem::Legend, !converged.isEmpty());

    setAxisScale(QwtPlot::yLeft, low, high);
    // With no section to follow, the station axis spans the first station's position to the last
    // one's.
    if (!m_section && !stations.isEmpty())
        setAxisScale(QwtPlot::xBottom, stations.first().positionM, stations.last().positionM);
    updateLegend();
    replot();
}

QWidget *MisfitProfilePlot::readoutWidget() const
{
    // canvas() is non-const in QwtPlot, hence the const_cast; the read-out is taken over the
    // canvas.
    return const_cast<MisfitProfilePlot *>(this)->canvas();
}

QString MisfitProfilePlot::readoutAt(const QPoint &pos) const
{
    // The station nearest to the mouse, if it is within reach.
    const QVector<MisfitProfile::Station> &stations = m_profile.stations();
    int nearest = -1;
    // Starting one pixel past the reach admits stations less than 13 px away. Only the horizontal
    // distance counts, and of equally near stations the first one wins.
    double nearestPx = kReadoutReachPx + 1.0;
    for (int i = 0; i < stations.size(); ++i) {
        const double px = std::abs(transform(QwtPlot::xBottom, stations.at(i).positionM) - pos.x());
        if (px < nearestPx) {
            nearest = i;
            nearestPx = px;
        }
    }
    if (nearest < 0)
        return QString();
    const MisfitProfile::Station &s = stations.at(nearest);
    const QString station = tr("测点 %1").arg(s.positionM, 0, 'g', 10);
    if (!s.hasModel())
        return station + QStringLiteral("    ") + tr("没有模型");
    // chi shows with two decimals, as in χ 1.23, followed by any not-converged and unsaved notes.
    QString text = station + QStringLiteral("    ") + QStringLiteral("χ %1").arg(s.chi, 0, 'f', 2);
    if (!s.converged)
        text += QStringLiteral("    ") + tr("未收敛（迭代上限或停滞）");
    if (s.pending)
        text += QStringLiteral("    ") + tr("未保存的模型");
    return text;
}
