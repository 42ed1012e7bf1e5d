// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapSliceView.h"

#include "FigureExport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_raster_data.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include <QMap>

#include <cmath>

namespace {

// Slider positions from 0 to 200 map linearly onto the survey's level range.
constexpr int kSliderSteps = 200;

// Colour bar labels in ohm-m over a log10(rho) axis, as the model section.
class ResistivityScaleDraw : public QwtScaleDraw
{
public:
    // Axis values are log10 rho, so the label is taken for 10 to that power: 2 reads as the label
    // of 100.
    QwtText label(double value) const override { return ResistivityColorScale::label(std::pow(10.0, value)); }
};

// Map coordinates in whole metres (projected eastings and northings are
// large numbers that the default labels would print in exponent form).
class MetreScaleDraw : public QwtScaleDraw
{
public:
    QwtText label(double value) const override { return QString::number(value, 'f', 0); }
};

// The gridded slice as raster data: each point takes its cell's node
// (nodes are cell centres); NaN (masked) draws nothing.
class SliceRaster : public QwtRasterData
{
public:
    SliceRaster(const MapSliceGrid::Geometry &g, const QVector<double> &values, double zMin, double zMax)
        : m_g(g)
        , m_values(values)
    {
        // The intervals reach half a cell past the outer nodes so that each node fills a whole
        // cell: xMinM 0, cellM 10 and 5 columns span -5 to 45.
        setInterval(Qt::XAxis, QwtInterval(g.xMinM - 0.5 * g.cellM, g.xMinM + (g.columns - 0.5) * g.cellM));
        setInterval(Qt::YAxis, QwtInterval(g.yMinM - 0.5 * g.cellM, g.yMinM + (g.rows - 0.5) * g.cellM));
        setInterval(Qt::ZAxis, QwtInterval(zMin, zMax));
    }
    double value(double x, double y) const override
    {
        // This rounds to the nearest node: x 14.9 with xMinM 0 and cellM 10 gives i 1, and x 15
        // gives i 2.
        const int i = int(std::floor((x - m_g.xMinM) / m_g.cellM + 0.5));
        const int j = int(std::floor((y - m_g.yMinM) / m_g.cellM + 0.5));
        if (i < 0 || j < 0 || i >= m_g.columns || j >= m_g.rows)
            return std::numeric_limits<double>::quiet_NaN();
        return m_values.at(j * m_g.columns + i);
    }

private:
    MapSliceGrid::Geometry m_g;
    QVector<double> m_values;
};

QString number(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

MapSliceView::MapSliceView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mapSliceView"));
    m_plot = new QwtPlot(this);
    m_plot->setObjectName(QStringLiteral("mapSlicePlot"));
    m_plot->setAutoReplot(false);
    auto *canvas = new QwtPlotCanvas;
    canvas->setPalette(QPalette(Qt::white));
    canvas->setMouseTracking(true);
    // The canvas's mouse moves and releases reach eventFilter, which fills the read-out and emits
    // stationActivated.
    canvas->installEventFilter(this);
    m_plot->setCanvas(canvas);
    m_plot->setAxisTitle(QwtPlot::xBottom, tr("东坐标 (m)"));
    m_plot->setAxisTitle(QwtPlot::yLeft, tr("北坐标 (m)"));
    m_plot->setAxisScaleDraw(QwtPlot::yRight, new ResistivityScaleDraw);
    m_plot->setAxisScaleDraw(QwtPlot::xBottom, new MetreScaleDraw);
    m_plot->setAxisScaleDraw(QwtPlot::yLeft, new MetreScaleDraw);
    m_plot->setAxisTitle(QwtPlot::yRight, tr("电阻率 (Ω·m)"));
    m_plot->axisWidget(QwtPlot::yRight)->setColorBarEnabled(true);
    m_plot->axisWidget(QwtPlot::yRight)->setColorBarWidth(14);
    m_plot->enableAxis(QwtPlot::yRight, true);

    m_raster = new QwtPlotSpectrogram;
    m_raster->setRenderThreadCount(1);
    m_raster->attach(m_plot);
    m_stationCurve = new QwtPlotCurve;
    m_stationCurve->setStyle(QwtPlotCurve::NoCurve);
    m_stationCurve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::black), QPen(Qt::white), QSize(5, 5)));
    // Z 30 draws the stations above the line curves, which setSurvey gives Z 20.
    m_stationCurve->setZ(30);
    m_stationCurve->attach(m_plot);
    FigureExport::addSaveAction(m_plot, tr("地图切片"));

    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("mapSliceKind"));
    m_kindBox->addItem(tr("地表以下深度"), int(SurveyMap::DepthBelowSurface));
    m_kindBox->addItem(tr("高程"), int(SurveyMap::Elevation));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("mapSliceLevel"));
    m_slider->setRange(0, kSliderSteps);
    m_levelLabel = new QLabel(this);
    m_levelLabel->setObjectName(QStringLiteral("mapSliceLevelLabel"));
    m_levelLabel->setMinimumWidth(90);
    m_maskBox = new QDoubleSpinBox(this);
    m_maskBox->setObjectName(QStringLiteral("mapSliceMask"));
    m_maskBox->setRange(1.0, 1e6);
    m_maskBox->setDecimals(0);
    m_maskBox->setSuffix(QStringLiteral(" m"));
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("mapSliceReadout"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_kindBox);
    controls->addWidget(m_slider, 1);
    controls->addWidget(m_levelLabel);
    controls->addWidget(new QLabel(tr("遮蔽距离"), this));
    controls->addWidget(m_maskBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_plot, 1);
    layout->addWidget(m_readout);

    // m_updating is set while the view changes these controls itself, so the handlers below react
    // only to the user and do not regrid a second time.
    connect(m_kindBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        if (m_updating)
            return;
        m_kind = SurveyMap::SliceKind(m_kindBox->currentData().toInt());
        rebuildSlider();
        regrid();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        if (m_updating)
            return;
        // Example: levels 0 to 400 and step 50 give 100.
        m_level = m_levelFrom + (m_levelTo - m_levelFrom) * step / kSliderSteps;
        updateLevelLabel();
        regrid();
    });
    connect(m_maskBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double d) {
        if (m_updating)
            return;
        m_maskDistance = d;
        regrid();
    });
    // An empty survey sets the default colour scale, mask distance, slider and title before any
    // real survey arrives.
    setSurvey(SurveyMap());
}

MapSliceView::~MapSliceView() = default;

void MapSliceView::setSurvey(const SurveyMap &survey)
{
    m_survey = survey;
    QVector<double> xs, ys;
    QVector<int> lineOf;
    // The map is keyed by lineId, so the line curves are built in ascending lineId order, each
    // running through its stations in survey order.
    QMap<int, QVector<QPointF>> lines;
    for (const SurveyMap::Station &s : m_survey.stations()) {
        xs.append(s.eastingM);
        ys.append(s.northingM);
        lineOf.append(s.lineId);
        lines[s.lineId].append(QPointF(s.eastingM, s.northingM));
    }
    // The previous survey's line curves are detached and deleted before the new ones are made.
    for (QwtPlotCurve *c : qAsConst(m_lineCurves)) {
        c->detach();
        delete c;
    }
    m_lineCurves.clear();
    for (auto it = lines.constBegin(); it != lines.constEnd(); ++it) {
        auto *curve = new QwtPlotCurve;
        curve->setPen(QPen(QColor(60, 60, 60), 1.0));
        curve->setSamples(it.value());
        curve->setZ(20);
        curve->attach(m_plot);
        m_lineCurves.append(curve);
    }
    m_stationCurve->setSamples(xs, ys);

    double lo = 1.0, hi = 1000.0;
    // The bounds are used only when resistivityRange reports success; otherwise the default scale
    // applies.
    m_scale = m_survey.resistivityRange(&lo, &hi) ? ResistivityColorScale(lo, hi) : ResistivityColorScale();
    // The colour bar and the raster each get their own map from newColorMap, since Qwt takes
    // ownership of a colour map it is given.
    m_plot->axisWidget(QwtPlot::yRight)->setColorMap(QwtInterval(m_scale.minLog(), m_scale.maxLog()),
                                                     m_scale.newColorMap());
    m_plot->setAxisScaleDiv(QwtPlot::yRight, m_scale.scaleDiv());
    m_raster->setColorMap(m_scale.newColorMap());

    const double spacing = MapSliceGrid::stationSpacing(xs, ys);
    m_updating = true;
    // m_updating keeps the spin box's valueChanged from regridding with the old geometry. The test
    // !(d > 0) also catches NaN, and the fallback is twice the station spacing, else 100 m.
    m_maskDistance = MapSliceGrid::suggestedMaxDistance(xs, ys, lineOf);
    if (!(m_maskDistance > 0.0))
        m_maskDistance = spacing > 0.0 ? 2.0 * spacing : 100.0;
    m_maskBox->setValue(m_maskDistance);
    m_updating = false;
    // Cells of half the station spacing, no finer than a 600-node side.
    double cell = spacing > 0.0 ? 0.5 * spacing : 10.0;
    if (!xs.isEmpty()) {
        const double width = *std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end());
        const double height = *std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end());
        // Example: a spacing of 20 m gives 10 m cells, but a survey 12000 m wide raises them to
        // 12000 / 600 = 20 m.
        cell = std::max(cell, std::max(width, height) / 600.0);
    }
    // The last argument is at least one cell and grows with half the mask distance: a 400 m mask
    // with 10 m cells passes 200 m.
    m_geometry = MapSliceGrid::Geometry::covering(xs, ys, cell, std::max(cell, 0.5 * m_maskDistance));
    if (m_geometry.isValid()) {
        // The axes end half a cell beyond the outer nodes, the same bounds SliceRaster gives its x
        // and y intervals.
        m_plot->setAxisScale(QwtPlot::xBottom, m_geometry.x(0) - 0.5 * cell,
                             m_geometry.x(m_geometry.columns - 1) + 0.5 * cell);
        m_plot->setAxisScale(QwtPlot::yLeft, m_geometry.y(0) - 0.5 * cell, m_geometry.y(m_geometry.rows - 1) + 0.5 * cell);
    }
    rebuildSlider();
    regrid();
}

void MapSliceView::setSlice(SurveyMap::SliceKind kind, double levelM)
{
    m_updating = true;
    // This is set under m_updating so the combo box handler does not rebuild the slider and regrid
    // before the level is applied.
    m_kindBox->setCurrentIndex(m_kindBox->findData(int(kind)));
    m_updating = false;
    // rebuildSlider resets m_level to the kind's default, so it runs only when the kind really
    // changes.
    if (kind != m_kind) {
        m_kind = kind;
        rebuildSlider();
    }
    // A NaN or infinite level keeps the current one, which after a kind change is the new default.
    m_level = std::isfinite(levelM) ? levelM : m_level;
    m_updating = true;
    if (m_levelTo > m_levelFrom)
        m_slider->setValue(int(std::lround((m_level - m_levelFrom) / (m_levelTo - m_levelFrom) * kSliderSteps)));
    m_updating = false;
    updateLevelLabel();
    regrid();
}

void MapSliceView::setMaskDistance(double distanceM)
{
    // Zero, negative and NaN distances are ignored.
    if (!(distanceM > 0.0))
        return;
    m_maskDistance = distanceM;
    m_updating = true;
    m_maskBox->setValue(distanceM);
    m_updating = false;
    regrid();
}

void MapSliceView::rebuildSlider()
{
    double from = 0.0, to = 0.0;
    const bool ok = m_survey.levelRange(m_kind, &from, &to);
    m_levelFrom = ok ? from : 0.0;
    m_levelTo = ok ? to : 0.0;
    // The slider is enabled only for a non-empty range. The defaults set next work like this:
    // depth 0 to 400 m starts at 100 m, and elevation 200 to 600 m starts at 500 m. When
    // levelRange fails, both ends and the level become 0.
    m_slider->setEnabled(ok && to > from);
    // Depth from the surface down; elevation from the top down.
    m_level = m_kind == SurveyMap::DepthBelowSurface ? m_levelFrom + 0.25 * (m_levelTo - m_levelFrom)
                                                     : m_levelTo - 0.25 * (m_levelTo - m_levelFrom);
    m_updating = true;
    m_slider->setInvertedAppearance(false);
    if (m_levelTo > m_levelFrom)
        m_slider->setValue(int(std::lround((m_level - m_levelFrom) / (m_levelTo - m_levelFrom) * kSliderSteps)));
    m_updating = false;
    updateLevelLabel();
}

void MapSliceView::updateLevelLabel()
{
    m_levelLabel->setText(m_kind == SurveyMap::DepthBelowSurface ? tr("深度 %1 m").arg(m_level, 0, 'f', 1)
                                                                 : tr("高程 %1 m").arg(m_level, 0, 'f', 1));
}

void MapSliceView::regrid()
{
    // eventFilter reads m_values back by station index, so these positions keep the order of
    // stations().
    QVector<double> xs, ys;
    for (const SurveyMap::Station &s : m_survey.stations()) {
        xs.append(s.eastingM);
        ys.append(s.northingM);
    }
    m_values = m_survey.sliceValues(m_kind, m_level);
    MapSliceGrid::Options options;
    options.maxDistanceM = m_maskDistance;
    // Without a valid geometry the grid is empty, and the raster data is left as it was.
    m_grid = m_geometry.isValid() ? MapSliceGrid::compute(xs, ys, m_values, m_geometry, options) : QVector<double>();
    if (m_geometry.isValid() && !m_grid.isEmpty())
        m_raster->setData(new SliceRaster(m_geometry, m_grid, m_scale.minLog(), m_scale.maxLog()));
    // Stations whose slice value is finite are counted for the title.
    int withValue = 0;
    for (double v : qAsConst(m_values))
        withValue += std::isfinite(v) ? 1 : 0;
    if (m_survey.stations().isEmpty())
        m_plot->setTitle(tr("地图（工程中没有测点坐标）"));
    else
        m_plot->setTitle(m_kind == SurveyMap::DepthBelowSurface
                             ? tr("地表以下 %1 m 的电阻率（%2 / %3 个测点有值）")
                                   .arg(m_level, 0, 'f', 1)
                                   .arg(withValue)
                                   .arg(m_survey.stations().size())
                             : tr("高程 %1 m 的电阻率（%2 / %3 个测点有值）")
                                   .arg(m_level, 0, 'f', 1)
                                   .arg(withValue)
                                   .arg(m_survey.stations().size()));
    m_plot->replot();
}

int MapSliceView::stationNear(double eastingM, double northingM, double maxDistanceM) const
{
    int best = -1;
    // Starting at maxDistanceM makes it the limit. Because the test is <=, a station exactly at
    // the limit counts, and of equally near stations the last one wins.
    double bestD = maxDistanceM;
    const QVector<SurveyMap::Station> &stations = m_survey.stations();
    for (int i = 0; i < stations.size(); ++i) {
        const double d = std::hypot(stations.at(i).eastingM - eastingM, stations.at(i).northingM - northingM);
        if (d <= bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

QString MapSliceView::readout() const
{
    return m_readout->text();
}

bool MapSliceView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_plot->canvas()
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QwtScaleMap xMap = m_plot->canvasMap(QwtPlot::xBottom);
        const QwtScaleMap yMap = m_plot->canvasMap(QwtPlot::yLeft);
        // This gives the mouse position in map metres. reach converts 8 pixels to metres on the x
        // axis only and is used as a radius in both directions.
        const double e = xMap.invTransform(mouse->pos().x());
        const double n = yMap.invTransform(mouse->pos().y());
        // Within 8 pixels of a station.
        const double reach = std::fabs(xMap.invTransform(mouse->pos().x() + 8) - e);
        const int i = stationNear(e, n, reach);
        // A release returns false so the canvas still handles it; only a left-button release on a
        // station emits.
        if (event->type() == QEvent::MouseButtonRelease) {
            if (i >= 0 && mouse->button() == Qt::LeftButton)
                emit stationActivated(m_survey.stations().at(i).pointId, m_survey.stations().at(i).lineId);
            return false;
        }
        QString text = tr("东 %1 m  北 %2 m").arg(e, 0, 'f', 1).arg(n, 0, 'f', 1);
        if (i >= 0) {
            const SurveyMap::Station &s = m_survey.stations().at(i);
            text += tr("  测线 %1 测点 %2").arg(number(s.lineName), number(s.stationName));
            // A station's own slice value is shown in preference to the grid. It is log10 rho, so
            // 2 reads as 100 Ω·m.
            const double v = i < m_values.size() ? m_values.at(i) : NAN;
            if (std::isfinite(v))
                text += tr("  电阻率 %1 Ω·m").arg(std::pow(10.0, v), 0, 'g', 4);
        } else if (m_geometry.isValid() && !m_grid.isEmpty()) {
            // This uses the same nearest-node rounding as SliceRaster::value, so the read-out
            // matches the drawn cell.
            const int gi = int(std::floor((e - m_geometry.xMinM) / m_geometry.cellM + 0.5));
            const int gj = int(std::floor((n - m_geometry.yMinM) / m_geometry.cellM + 0.5));
            if (gi >= 0 && gj >= 0 && gi < m_geometry.columns && gj < m_geometry.rows) {
                const double v = m_grid.at(gj * m_geometry.columns + gi);
                if (std::isfinite(v))
                    text += tr("  电阻率 %1 Ω·m").arg(std::pow(10.0, v), 0, 'g', 4);
            }
        }
        m_readout->setText(text);
    }
    // The event passes on unchanged after the read-out is set.
    return QWidget::eventFilter(watched, event);
}
