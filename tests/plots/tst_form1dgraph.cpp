// SPDX-License-Identifier: GPL-3.0-or-later
#include "Chart.h"
#include "ChartView.h"
#include "Data_Calc.h"
#include "Data_GridFilter.h"
#include "DecayEdits.h"
#include "DecayTransform.h"
#include "Form_1DGraph.h"
#include "ChannelMaskEdits.h"
#include "ResidualPlot.h"
#include "Form_Control.h"
#include "Graph_IsoLine.h"
#include "Graph_IsoLineData.h"
#include "GridPattern.h"
#include "PlotMatrix.h"
#include "StationModelOverlay.h"
#include "TEMSampleMODES.h"
#include "TestSupport.h"


#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_raster_data.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

const QVector<double> kTimes = {100, 200, 400, 800, 1600};
const QVector<double> kValues = {1e-3, 4e-4, 1e-4, 3e-5, 8e-6};

InvParam pointParam(double startTime = 100)
{
    InvParam p;
    p.ConstraintParam = 1.0;
    p.BaseResistivity = 100.0;
    p.MinTopo = 100.0;
    p.SmoothParam = 1.0;
    p.InvMethod = TransformMethod::TransientRelaxation;
    p.startTime = startTime;
    return p;
}

// A station's decay as the coordinator hands it to the view (10 A).
StationDecay decayOf(const QVector<double> &values, const QVector<double> &times, const QVector<double> &first,
                     const InvParam &param, bool used, double name)
{
    StationDecay decay;
    decay.title = QStringLiteral("3线 110点");
    decay.values = values;
    decay.timesUs = times;
    decay.firstValues = first;
    decay.currentA = 10.0;
    decay.param = param;
    decay.used = used;
    decay.stationName = name;
    return decay;
}

QVector<double> yValues(const QXYSeries *series)
{
    QVector<double> ys;
    for (const QPointF &p : series->pointsVector())
        ys.append(p.y());
    return ys;
}

bool isWhole(double v)
{
    return std::isfinite(v) && v == std::trunc(v);
}

// Where a layout holds a widget: (row, column, row span, column span), or
// row -1 when the widget is not in the layout.
struct Cell
{
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    bool operator==(const Cell &o) const
    {
        return row == o.row && column == o.column && rowSpan == o.rowSpan && columnSpan == o.columnSpan;
    }
};

Cell cellOf(QGridLayout *layout, QWidget *widget)
{
    Cell c;
    const int index = layout->indexOf(widget);
    if (index >= 0)
        layout->getItemPosition(index, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
    return c;
}

// The texts of the axis labels that a chart view draws, as they appear on
// screen (QtCharts shortens a label that does not fit to end in "...").
QStringList shownLabels(QGraphicsView *view)
{
    QStringList labels;
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            labels.append(text->toPlainText());
    }
    return labels;
}

} // namespace

namespace QTest {
template <>
inline char *toString(const Cell &c)
{
    return qstrdup(QStringLiteral("(%1, %2, span %3 x %4)").arg(c.row).arg(c.column).arg(c.rowSpan).arg(c.columnSpan)
                       .toUtf8().constData());
}
} // namespace QTest

class tst_Form1DGraph : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionAndDisplayLayouts();
    void drawingShowsMagnitudesAndFirstValues();
    void dragPicksAChannelUnderThePredictedResponse();
    void dragMovesPickedChannel_data();
    void dragMovesPickedChannel();
    void releaseWithoutPickReinvertsUnchangedValues();
    void escapeEndsDragAndResetsZoom();
    void keysZoomAndScroll_data();
    void keysZoomAndScroll();
    void profileCurrentStation_data();
    void profileCurrentStation();
    void bottomDepthCurveLastsUntilTheNextEdit();
    void dragStepsRedrawTheNeighbourhood();
    void dragStepsWithoutCurrentStationKeepTheSection();
    void axisRangesSurviveRedrawing();
    void staleNoteReadableInTheTitle();
    void residualsFollowTheModelAndTheMask();
    void decayAxesFitTheData_data();
    void decayAxesFitTheData();
    void axisLabelsReadableAfterHiddenDrawing();
    void depthLabelsReadableAfterDrag();

    void editBufferCarriesWhatIsOnScreen();
    void redrawSectionGridsTheProfile();

private:
    void drawPoint(const QVector<double> &values, const QVector<double> &times, const QVector<double> &first,
                   const InvParam &param = pointParam(), bool enabled = true, double name = 110);
    void drawProfile(const QVector<double> &names, double pointName, int channels);
    QPoint pixelOf(const QPointF &value) const;
    double valueAtPixel(const QPoint &pos) const;
    void press(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(const QPoint &pos);
    void release(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
    const Graph_IsoLineData *shownSection() const;

    Form_1DGraph *m_form = nullptr;
};

void tst_Form1DGraph::init()
{
    m_form = new Form_1DGraph;
    m_form->resize(1100, 760);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void tst_Form1DGraph::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

void tst_Form1DGraph::drawPoint(const QVector<double> &values, const QVector<double> &times,
                                const QVector<double> &first, const InvParam &param, bool enabled, double name)
{
    m_form->onRawDecayDataChanged(decayOf(values, times, first, param, enabled, name));
    // Let the view lay out the new series so that pixel mapping is current.
    QCoreApplication::processEvents();
}

// A profile of `channels` channels whose station j has the value 1e-3 / (j + 1)
// in every channel.
void tst_Form1DGraph::drawProfile(const QVector<double> &names, double pointName, int channels)
{
    QVector<QVector<double> > matrix;
    for (int i = 0; i < channels; ++i) {
        QVector<double> row;
        for (int j = 0; j < names.size(); ++j)
            row.append(1e-3 / (j + 1) / (i + 1));
        matrix.append(row);
    }
    SectionResult section;
    section.matrix = matrix;
    section.times = kTimes.mid(0, channels);
    section.names = names;
    section.offTimes = QVector<double>(names.size(), 20.0);
    m_form->onSectionLineGraph(section, pointName);
}

QPoint tst_Form1DGraph::pixelOf(const QPointF &value) const
{
    Chart *chart = m_form->chart();
    const QPointF inChart = chart->mapToPosition(value, m_form->decayPoints());
    return m_form->chartView()->mapFromScene(chart->mapToScene(inChart));
}

// Independent of the drag arithmetic: the chart's own inverse mapping.
double tst_Form1DGraph::valueAtPixel(const QPoint &pos) const
{
    Chart *chart = m_form->chart();
    const QPointF inChart = chart->mapFromScene(m_form->chartView()->mapToScene(pos));
    return chart->mapToValue(inChart, m_form->decayPoints()).y();
}

void tst_Form1DGraph::press(const QPoint &pos, Qt::MouseButton button)
{
    QTest::mousePress(m_form->chartView()->viewport(), button, Qt::NoModifier, pos);
}

void tst_Form1DGraph::moveTo(const QPoint &pos)
{
    QWidget *viewport = m_form->chartView()->viewport();
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

void tst_Form1DGraph::release(const QPoint &pos, Qt::MouseButton button)
{
    QTest::mouseRelease(m_form->chartView()->viewport(), button, Qt::NoModifier, pos);
}

void tst_Form1DGraph::constructionAndDisplayLayouts()
{
    Form_1DGraph fresh;
    QCOMPARE(fresh.objectName(), QStringLiteral("Form_1DGraph"));
    QCOMPARE(fresh.size(), QSize(576, 464));

    QGridLayout *layout = m_form->gridLayout();
    QWidget *decay = m_form->chartView();
    QWidget *residuals = m_form->residualPlot();
    QWidget *inversion = m_form->invChartView();
    QWidget *panel = m_form->controlForm();
    QWidget *matrix = m_form->plotMatrix();

    auto checkFullLayout = [&]() {
        QCOMPARE(cellOf(layout, decay), (Cell{0, 0, 1, 1}));
        QCOMPARE(cellOf(layout, residuals), (Cell{1, 0, 1, 1}));
        QCOMPARE(cellOf(layout, inversion), (Cell{2, 0, 1, 1}));
        QCOMPARE(cellOf(layout, panel), (Cell{3, 0, 1, 1}));
        QCOMPARE(cellOf(layout, matrix), (Cell{0, 1, 14, 1}));
        QCOMPARE(layout->columnStretch(0), 1);
        QCOMPARE(layout->columnStretch(1), 2);
        QCOMPARE(layout->rowStretch(0), 8);
        QCOMPARE(layout->rowStretch(1), 3);
        QCOMPARE(layout->rowStretch(2), 3);
        QCOMPARE(layout->rowStretch(3), 1);
        QVERIFY(panel->isVisible());
        QVERIFY(matrix->isVisible());
    };
    checkFullLayout();
    if (QTest::currentTestFailed())
        return;

    m_form->DisplaySetting(false);
    QCOMPARE(cellOf(layout, decay), (Cell{0, 0, 1, 1}));
    QCOMPARE(cellOf(layout, inversion), (Cell{0, 1, 1, 1}));
    QCOMPARE(cellOf(layout, residuals), (Cell{1, 0, 1, 1}));
    QCOMPARE(layout->indexOf(panel), -1);
    QCOMPARE(layout->indexOf(matrix), -1);
    QVERIFY(!panel->isVisible());
    QVERIFY(!matrix->isVisible());
    QCOMPARE(layout->columnStretch(0), 1);
    QCOMPARE(layout->columnStretch(1), 1);
    QCOMPARE(layout->rowStretch(1), 0);
    QCOMPARE(layout->rowStretch(2), 0);
    QCOMPARE(layout->rowStretch(3), 0);
    // The compact layout gives both charts the same width.
    QCoreApplication::processEvents();
    QVERIFY(qAbs(decay->width() - inversion->width()) <= 1);

    m_form->DisplaySetting(true);
    checkFullLayout();
    if (QTest::currentTestFailed())
        return;
    // Switching twice more leaves no stray items behind.
    m_form->DisplaySetting(false);
    m_form->DisplaySetting(true);
    checkFullLayout();
    QCOMPARE(layout->count(), 5);
}

void tst_Form1DGraph::drawingShowsMagnitudesAndFirstValues()
{
    QSignalSpy use(m_form, &Form_1DGraph::PointUseChanged);
    const QVector<double> values = {1e-3, -4e-4, 1e-4, -3e-5, 8e-6};
    const QVector<double> first = {1.1e-3, -4.1e-4, 1.1e-4, -3.1e-5, 8.1e-6};
    drawPoint(values, kTimes, first, pointParam(), false, 107);

    QCOMPARE(use.count(), 1);
    QCOMPARE(use.at(0).at(0).toBool(), false);
    QCOMPARE(use.at(0).at(1).toDouble(), 107.0);
    QCOMPARE(m_form->controlForm()->stationName(), 107.0);
    QVERIFY(!m_form->controlForm()->pointUsed());

    QCOMPARE(m_form->chart()->title(), QStringLiteral("3线 110点"));
    QCOMPARE(m_form->decayPoints()->color(), QColor(Qt::red));
    QCOMPARE(yValues(m_form->decayPoints()), (QVector<double>{1e-3, 4e-4, 1e-4, 3e-5, 8e-6}));
    QCOMPARE(yValues(m_form->decayLine()), first);
    QCOMPARE(m_form->decayLine()->pen().color(), QColor(Qt::blue));
    QCOMPARE(m_form->chart()->editSeries(), static_cast<QXYSeries *>(m_form->decayPoints()));
    // Exactly the two decay series and one inversion series.
    QCOMPARE(m_form->chart()->series().size(), 2);
    QCOMPARE(m_form->invChart()->series().size(), 1);
    QCOMPARE(m_form->invAxisX()->min(), 0.0);
    QCOMPARE(m_form->invAxisX()->max(), 240.0);
    QCOMPARE(m_form->invAxisY()->min(), 10.1);
    QCOMPARE(m_form->invAxisY()->max(), 10000.0);

    // A second point replaces every series.
    drawPoint(kValues, kTimes, kValues);
    QCOMPARE(m_form->chart()->series().size(), 2);
    QCOMPARE(m_form->invChart()->series().size(), 1);
    QCOMPARE(yValues(m_form->decayPoints()), kValues);
}

void tst_Form1DGraph::dragMovesPickedChannel_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<bool>("lineMove");
    QTest::addColumn<int>("buttonCode");

    QTest::newRow("single channel") << 2 << false << int(Qt::LeftButton);
    QTest::newRow("first channel") << 0 << false << int(Qt::LeftButton);
    QTest::newRow("line move from the middle") << 2 << true << int(Qt::LeftButton);
    QTest::newRow("line move from the first") << 0 << true << int(Qt::LeftButton);
    QTest::newRow("line move at the last") << 4 << true << int(Qt::LeftButton);
    QTest::newRow("right button does not pick") << 2 << false << int(Qt::RightButton);
}

void tst_Form1DGraph::dragMovesPickedChannel()
{
    QFETCH(int, picked);
    QFETCH(bool, lineMove);
    QFETCH(int, buttonCode);
    const auto button = Qt::MouseButton(buttonCode);

    drawPoint(kValues, kTimes, kValues);
    if (lineMove) {
        QCheckBox *box = m_form->controlForm()->findChild<QCheckBox *>(QStringLiteral("checkBox_LineMove"));
        QVERIFY(box);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(m_form->chart()->lineMove());
    }
    QSignalSpy done(m_form->chart(), &Chart::onMouseMoveComplete);

    const QPoint start = pixelOf(QPointF(kTimes[picked], kValues[picked]));
    const QPoint end = start - QPoint(25, 60); // up, and sideways which must not matter
    press(start, button);
    QCOMPARE(m_form->chart()->isPicking(), button == Qt::LeftButton);
    moveTo(start - QPoint(10, 30));
    moveTo(end);
    release(end, button);

    QVERIFY(!m_form->chart()->isPicking());
    QCOMPARE(done.count(), 1);

    const QVector<QPointF> points = m_form->decayPoints()->pointsVector();
    QCOMPARE(points.size(), kValues.size());
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(points[i].x(), kTimes[i]);

    if (button != Qt::LeftButton) {
        QCOMPARE(yValues(m_form->decayPoints()), kValues);
        return;
    }

    const double moved = points[picked].y();
    // Within a pixel of where the chart itself puts the release position.
    ORV_COMPARE_NEAR(moved, valueAtPixel(end), 0.05);
    QVERIFY(moved > 1.5 * kValues[picked]);
    const double factor = moved / kValues[picked];
    for (int i = 0; i < points.size(); ++i) {
        if (i < picked || (i > picked && !lineMove))
            QCOMPARE(points[i].y(), kValues[i]);
        else if (i > picked)
            ORV_COMPARE_NEAR(points[i].y(), kValues[i] * factor, 1e-9);
    }
    // The inversion ran on the edited values.
    QCOMPARE(m_form->editedValues(), yValues(m_form->decayPoints()));
}

// The predicted response of a model that fits is drawn through the markers,
// over them: a press on a marker still picks its channel.
void tst_Form1DGraph::dragPicksAChannelUnderThePredictedResponse()
{
    drawPoint(kValues, kTimes, kValues);
    StationModel m;
    m.topsM = {0.0, 35.0};
    m.resistivityOhmM = {110.0, 11.0};
    m.misfit = 1.0;
    m.timesUs = kTimes;
    m.observed = kValues;
    m.predicted = kValues;
    m.stdError = QVector<double>(kValues.size(), 1e-12);
    m_form->modelOverlay()->setModel(m);
    QVERIFY(m_form->modelOverlay()->predictedSeries());
    // The axes refit to the model and the chart lays itself out again from
    // posted events; the pixels are read afterwards.
    QTest::qWait(100);

    const int picked = 2;
    const QPoint start = pixelOf(QPointF(kTimes[picked], kValues[picked]));
    press(start);
    QVERIFY(m_form->chart()->isPicking());
    QCOMPARE(m_form->chart()->pickedPoint(), QPointF(kTimes[picked], kValues[picked]));
    moveTo(start - QPoint(0, 40));
    release(start - QPoint(0, 40));
    QVERIFY(m_form->decayPoints()->at(picked).y() > 1.5 * kValues[picked]);
    QCOMPARE(m_form->decayPoints()->at(picked + 1).y(), kValues[picked + 1]);
}

void tst_Form1DGraph::releaseWithoutPickReinvertsUnchangedValues()
{
    drawPoint(kValues, kTimes, kValues);
    drawProfile({100, 110, 120}, 110, kTimes.size());
    const QVector<QVector<double> > section = m_form->sectionMatrix();
    QCOMPARE(m_form->profileCurves().size(), kTimes.size());
    // The first drawing shows the exact layers; make sure they are not
    // whole numbers already, or the check below could not tell.
    const QVector<QPointF> exactLayers = m_form->invPoints()->pointsVector();
    QVERIFY(!exactLayers.isEmpty());
    QVERIFY(std::any_of(exactLayers.cbegin(), exactLayers.cend(),
                        [](const QPointF &p) { return !isWhole(p.x()) || !isWhole(p.y()); }));
    QSignalSpy done(m_form->chart(), &Chart::onMouseMoveComplete);

    // Far from every channel point: the top left corner of the plot area.
    const QRectF area = m_form->chart()->plotArea();
    const QPoint empty = m_form->chartView()->mapFromScene(m_form->chart()->mapToScene(area.topLeft()))
                         + QPoint(5, 5);
    press(empty);
    QVERIFY(!m_form->chart()->isPicking());
    moveTo(empty + QPoint(0, 80));
    release(empty + QPoint(0, 80));

    QCOMPARE(done.count(), 1);
    QCOMPARE(yValues(m_form->decayPoints()), kValues);
    QCOMPARE(m_form->editedValues(), kValues);

    // The inversion series was rebuilt, its points cut to whole numbers, and
    // the depth axis ends at the deepest layer.
    const QVector<QPointF> layers = m_form->invPoints()->pointsVector();
    QCOMPARE(layers.size(), exactLayers.size());
    double deepest = 0;
    for (int j = 0; j < layers.size(); ++j) {
        QVERIFY2(isWhole(layers[j].x()) && isWhole(layers[j].y()), qPrintable(QString::number(j)));
        QCOMPARE(layers[j].x(), std::trunc(exactLayers[j].x()));
        QCOMPARE(layers[j].y(), std::trunc(exactLayers[j].y()));
        deepest = std::max(deepest, exactLayers[j].x());
    }
    ORV_COMPARE_NEAR(m_form->invAxisX()->max(), deepest, 1e-12);
    QCOMPARE(m_form->invChart()->series().size(), 1);

    // The profile was redrawn.
    QCOMPARE(m_form->profileCurves().size(), kTimes.size());
    QCOMPARE(m_form->profilePlot()->itemList(QwtPlotItem::Rtti_PlotCurve).size(), kTimes.size());
    // The current station's column now holds the point's (unchanged) values.
    QVector<QVector<double> > expected = section;
    for (int i = 0; i < kValues.size(); ++i)
        expected[i][1] = kValues[i];
    QCOMPARE(m_form->sectionMatrix(), expected);
    for (int i = 0; i < kTimes.size(); ++i) {
        const QwtPlotCurve *curve = m_form->profileCurves().at(i);
        QCOMPARE(int(curve->dataSize()), 3);
        for (int j = 0; j < 3; ++j)
            QCOMPARE(curve->sample(j).y(), expected[i][j]);
    }
}

void tst_Form1DGraph::escapeEndsDragAndResetsZoom()
{
    drawPoint(kValues, kTimes, kValues);
    const double xMin = m_form->decayAxisX()->min(), xMax = m_form->decayAxisX()->max();
    const double yMin = m_form->decayAxisY()->min(), yMax = m_form->decayAxisY()->max();

    m_form->chartView()->setFocus();
    QTest::keyClick(m_form->chartView(), Qt::Key_Plus);
    QVERIFY(m_form->decayAxisX()->min() > xMin * 1.01);
    QVERIFY(m_form->decayAxisX()->max() < xMax / 1.01);
    QCoreApplication::processEvents();

    // The middle channel stays in view after zooming into the centre.
    const QPoint start = pixelOf(QPointF(kTimes[2], kValues[2]));
    press(start);
    QVERIFY(m_form->chart()->isPicking());
    QSignalSpy done(m_form->chart(), &Chart::onMouseMoveComplete);

    QTest::keyClick(m_form->chartView(), Qt::Key_Escape);
    QVERIFY(!m_form->chart()->isPicking());
    QCOMPARE(done.count(), 1);
    ORV_COMPARE_NEAR(m_form->decayAxisX()->min(), xMin, 1e-9);
    ORV_COMPARE_NEAR(m_form->decayAxisX()->max(), xMax, 1e-9);
    ORV_COMPARE_NEAR(m_form->decayAxisY()->min(), yMin, 1e-9);
    ORV_COMPARE_NEAR(m_form->decayAxisY()->max(), yMax, 1e-9);

    // The drag is over: moving the mouse no longer changes the values.
    moveTo(start - QPoint(0, 80));
    QCOMPARE(yValues(m_form->decayPoints()), kValues);
}

void tst_Form1DGraph::keysZoomAndScroll_data()
{
    // Expected direction of change (-1, 0, +1) of log10(min) and of the
    // logarithmic span of each decay axis.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("xMinMove");
    QTest::addColumn<int>("xSpan");
    QTest::addColumn<int>("yMinMove");
    QTest::addColumn<int>("ySpan");

    QTest::newRow("+ zooms in") << int(Qt::Key_Plus) << 1 << -1 << 1 << -1;
    QTest::newRow("= zooms in") << int(Qt::Key_Equal) << 1 << -1 << 1 << -1;
    QTest::newRow("Q zooms in") << int(Qt::Key_Q) << 1 << -1 << 1 << -1;
    QTest::newRow("- zooms out") << int(Qt::Key_Minus) << -1 << 1 << -1 << 1;
    QTest::newRow("E zooms out") << int(Qt::Key_E) << -1 << 1 << -1 << 1;
    QTest::newRow("A scrolls left") << int(Qt::Key_A) << -1 << 0 << 0 << 0;
    QTest::newRow("Left scrolls left") << int(Qt::Key_Left) << -1 << 0 << 0 << 0;
    QTest::newRow("D scrolls right") << int(Qt::Key_D) << 1 << 0 << 0 << 0;
    QTest::newRow("Right scrolls right") << int(Qt::Key_Right) << 1 << 0 << 0 << 0;
    QTest::newRow("W scrolls up") << int(Qt::Key_W) << 0 << 0 << 1 << 0;
    QTest::newRow("Up scrolls up") << int(Qt::Key_Up) << 0 << 0 << 1 << 0;
    QTest::newRow("S scrolls down") << int(Qt::Key_S) << 0 << 0 << -1 << 0;
    QTest::newRow("Down scrolls down") << int(Qt::Key_Down) << 0 << 0 << -1 << 0;
    QTest::newRow("other keys leave the view") << int(Qt::Key_X) << 0 << 0 << 0 << 0;
}

void tst_Form1DGraph::keysZoomAndScroll()
{
    QFETCH(int, key);
    QFETCH(int, xMinMove);
    QFETCH(int, xSpan);
    QFETCH(int, yMinMove);
    QFETCH(int, ySpan);

    drawPoint(kValues, kTimes, kValues);
    QLogValueAxis *x = m_form->decayAxisX();
    QLogValueAxis *y = m_form->decayAxisY();
    const double x0 = std::log10(x->min()), xs0 = std::log10(x->max()) - x0;
    const double y0 = std::log10(y->min()), ys0 = std::log10(y->max()) - y0;

    m_form->chartView()->setFocus();
    QTest::keyClick(m_form->chartView(), Qt::Key(key));

    auto direction = [](double before, double after) {
        const double d = after - before;
        return std::fabs(d) < 1e-9 ? 0 : (d > 0 ? 1 : -1);
    };
    const double x1 = std::log10(x->min()), xs1 = std::log10(x->max()) - x1;
    const double y1 = std::log10(y->min()), ys1 = std::log10(y->max()) - y1;
    QCOMPARE(direction(x0, x1), xMinMove);
    QCOMPARE(direction(xs0, xs1), xSpan);
    QCOMPARE(direction(y0, y1), yMinMove);
    QCOMPARE(direction(ys0, ys1), ySpan);
}

void tst_Form1DGraph::profileCurrentStation_data()
{
    QTest::addColumn<QVector<double> >("names");
    QTest::addColumn<double>("pointName");
    QTest::addColumn<int>("station");

    QTest::newRow("point in the middle") << QVector<double>{100.7, 110, 120} << 110.0 << 1;
    QTest::newRow("point name missing") << QVector<double>{100.7, 110, 120} << 105.0 << -1;
    QTest::newRow("repeated name: last wins") << QVector<double>{110, 110, 120.2} << 110.0 << 1;
    QTest::newRow("point at the end") << QVector<double>{100.7, 110, 120} << 120.0 << 2;
}

void tst_Form1DGraph::profileCurrentStation()
{
    QFETCH(QVector<double>, names);
    QFETCH(double, pointName);
    QFETCH(int, station);

    drawPoint(kValues, kTimes, kValues);
    drawProfile(names, pointName, kTimes.size());
    QCOMPARE(m_form->currentStationIndex(), station);
    QCOMPARE(m_form->profileMarker()->xValue(), pointName);
    QCOMPARE(m_form->sectionMarker()->xValue(), pointName);
    QCOMPARE(m_form->profileMarker()->plot(), m_form->profilePlot());
    QCOMPARE(m_form->sectionMarker()->plot(), static_cast<QwtPlot *>(m_form->isoLine()));
    const QwtScaleDiv xScale = m_form->profilePlot()->axisScaleDiv(QwtPlot::xBottom);
    QCOMPARE(xScale.lowerBound(), std::trunc(*std::min_element(names.cbegin(), names.cend())));
    QCOMPARE(xScale.upperBound(), std::trunc(*std::max_element(names.cbegin(), names.cend())));
    QCOMPARE(m_form->profilePlot()->title().text(), QStringLiteral("原始数据剖面图"));
    QCOMPARE(m_form->profileCurves().size(), kTimes.size());
    QCOMPARE(int(m_form->profileCurves().first()->dataSize()), names.size());

    const QVector<QVector<double> > before = m_form->sectionMatrix();
    const QPoint start = pixelOf(QPointF(kTimes[0], kValues[0]));
    press(start);
    moveTo(start - QPoint(0, 50));
    release(start - QPoint(0, 50));
    const double edited = m_form->decayPoints()->at(0).y();
    QVERIFY(edited > kValues[0] * 1.3);
    QVERIFY(m_form->invPoints()->count() > 0);

    QVector<QVector<double> > expected = before;
    if (station >= 0) {
        for (int i = 0; i < kValues.size(); ++i)
            expected[i][station] = m_form->editedValues()[i];
    }
    QCOMPARE(m_form->sectionMatrix(), expected);
    // The redrawn channel curve shows the matrix row.
    const QwtPlotCurve *firstChannel = m_form->profileCurves().first();
    for (int j = 0; j < names.size(); ++j) {
        QCOMPARE(firstChannel->sample(j).x(), names[j]);
        QCOMPARE(firstChannel->sample(j).y(), expected[0][j]);
    }
}

void tst_Form1DGraph::bottomDepthCurveLastsUntilTheNextEdit()
{
    drawPoint(kValues, kTimes, kValues);
    drawProfile({100, 110, 120}, 110, kTimes.size());

    QList<DataType_ResultData> section;
    for (double name : {100.0, 110.0, 120.0}) {
        DataType_ResultData r;
        r.pointName = name;
        for (int l = 0; l < 6; ++l) {
            r.depthList.append(-5.0 * l);
            r.resistivityList.append(80.0 + 10.0 * l);
        }
        section.append(r);
    }
    m_form->onGraphCoutour(section, {-21.0, -22.0, -23.0}, pointParam());

    QCOMPARE(m_form->profileCurves().size(), kTimes.size() + 1);
    QwtPlotCurve *bottom = m_form->profileCurves().last();
    QCOMPARE(bottom->plot(), static_cast<QwtPlot *>(m_form->isoLine()));
    QCOMPARE(bottom->style(), QwtPlotCurve::NoCurve);
    QVERIFY(bottom->symbol());
    QCOMPARE(bottom->symbol()->size(), QSize(5, 5));
    QCOMPARE(int(bottom->dataSize()), 3);
    QCOMPARE(bottom->sample(2), QPointF(120.0, -23.0));
    QVERIFY(m_form->isoLine()->spectrogram()->data());
    QCOMPARE(m_form->isoLine()->spectrogram()->data()->interval(Qt::XAxis).minValue(), 100.0);
    QCOMPARE(m_form->isoLine()->spectrogram()->data()->interval(Qt::XAxis).maxValue(), 120.0);

    // An edit rebuilds the curves of this form: the bottom marks go too.
    const QPoint pos = pixelOf(QPointF(kTimes[1], kValues[1]));
    press(pos);
    release(pos);
    QCOMPARE(m_form->profileCurves().size(), kTimes.size());
    QVERIFY(m_form->isoLine()->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
}

const Graph_IsoLineData *tst_Form1DGraph::shownSection() const
{
    return dynamic_cast<const Graph_IsoLineData *>(m_form->isoLine()->spectrogram()->data());
}

namespace {

// The section a save draws for a profile matrix, computed without the view:
// every station inverted, gridded on the fixed 5 m grid.
QList<DataType_ResultData> savedSection(const QVector<QVector<double> > &matrix, const QVector<double> &names)
{
    Data_Calc calc;
    QList<DataType_ResultData> results;
    InvParam param = pointParam();
    calc.invertNeighbourhood(matrix, kTimes, names, 10.0, results, param, QVector<double>(names.size(), 20.0));
    return Data_GridFilter().buildSection(results, pointParam(), FixedGrid, 5.0);
}

QString sectionDifference(const QList<DataType_ResultData> &shown, const QList<DataType_ResultData> &expected)
{
    if (shown.size() != expected.size())
        return QStringLiteral("%1 stations shown, %2 expected").arg(shown.size()).arg(expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].pointName != expected[i].pointName || shown[i].depthList != expected[i].depthList
            || shown[i].resistivityList != expected[i].resistivityList)
            return QStringLiteral("station %1 differs").arg(expected[i].pointName);
    }
    return QString();
}

} // namespace

// Each drag step re-inverts the shown neighbourhood and redraws the section
// as a save would, before the button is released; steps that queue up are
// drawn once, with the latest values. Undo brings the section back too.
void tst_Form1DGraph::dragStepsRedrawTheNeighbourhood()
{
    const QVector<double> names = {100, 110, 120};
    drawPoint(kValues, kTimes, kValues);
    drawProfile(names, 110, kTimes.size());
    const QVector<QVector<double> > original = m_form->sectionMatrix();
    const QVector<QPointF> originalPoints = m_form->decayPoints()->pointsVector();

    const QPoint start = pixelOf(QPointF(kTimes[2], kValues[2]));
    press(start);
    moveTo(start - QPoint(0, 20));
    moveTo(start - QPoint(0, 45));
    QCoreApplication::processEvents();

    const QVector<double> dragged = yValues(m_form->decayPoints());
    QVERIFY(dragged[2] > 1.5 * kValues[2]);
    QVector<QVector<double> > expected = original;
    for (int i = 0; i < kTimes.size(); ++i)
        expected[i][1] = dragged[i];
    QCOMPARE(m_form->sectionMatrix(), expected);
    QVERIFY(shownSection());
    const QList<DataType_ResultData> reference = savedSection(expected, names);
    QVERIFY(!reference.isEmpty());
    const QString difference = sectionDifference(shownSection()->stations(), reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // It differs from the section of the values before the drag.
    QVERIFY(!sectionDifference(shownSection()->stations(), savedSection(original, names)).isEmpty());

    // The inversion chart follows as well: the station's inversion of the
    // dragged values, in whole numbers.
    QVector<double> resistivities, depths;
    InvParam param = pointParam();
    Data_Calc().invertPoint(dragged, kTimes, 10.0, resistivities, depths, param);
    QCOMPARE(m_form->invPoints()->count(), resistivities.size());
    for (int j = 0; j < resistivities.size(); ++j)
        QCOMPARE(m_form->invPoints()->at(j), QPointF(std::trunc(-depths[j]), std::trunc(resistivities[j])));

    release(start - QPoint(0, 45));
    QCoreApplication::processEvents();
    QVERIFY(sectionDifference(shownSection()->stations(), reference).isEmpty());

    // The fixture's profile column differs from the decay; undo (the edit
    // buffer back at the values before) puts the decay's values into it as
    // any edit does.
    m_form->decayTransform()->edits()->setValues(yValues(m_form->decayLine()));
    QCOMPARE(m_form->decayPoints()->pointsVector(), originalPoints);
    QCoreApplication::processEvents();
    QVector<QVector<double> > undone = original;
    for (int i = 0; i < kTimes.size(); ++i)
        undone[i][1] = originalPoints[i].y();
    QCOMPARE(m_form->sectionMatrix(), undone);
    const QString restored = sectionDifference(shownSection()->stations(), savedSection(undone, names));
    QVERIFY2(restored.isEmpty(), qPrintable(restored));
}

// A profile without the shown station takes no edits, so its section stays
// the one the line's gridding drew.
void tst_Form1DGraph::dragStepsWithoutCurrentStationKeepTheSection()
{
    drawPoint(kValues, kTimes, kValues);
    drawProfile({100, 120, 130}, 110, kTimes.size());
    QCOMPARE(m_form->currentStationIndex(), -1);
    QList<DataType_ResultData> section;
    for (double name : {100.0, 120.0, 130.0}) {
        DataType_ResultData r;
        r.pointName = name;
        for (int l = 0; l < 6; ++l) {
            r.depthList.append(-5.0 * l);
            r.resistivityList.append(80.0 + 10.0 * l);
        }
        section.append(r);
    }
    m_form->onGraphCoutour(section, {-21.0, -22.0, -23.0}, pointParam());
    const QwtRasterData *before = m_form->isoLine()->spectrogram()->data();
    const QVector<QVector<double> > matrix = m_form->sectionMatrix();

    const QPoint start = pixelOf(QPointF(kTimes[1], kValues[1]));
    press(start);
    moveTo(start - QPoint(0, 30));
    QCoreApplication::processEvents();
    QVERIFY(yValues(m_form->decayPoints())[1] > 1.3 * kValues[1]);
    release(start - QPoint(0, 30));
    QCoreApplication::processEvents();

    QCOMPARE(m_form->isoLine()->spectrogram()->data(), before);
    QCOMPARE(m_form->sectionMatrix(), matrix);
}

void tst_Form1DGraph::axisRangesSurviveRedrawing()
{
    m_form->onChartAxisScaleChanged(20000, 90, 0.1, 1e-6);
    QCOMPARE(m_form->decayAxisX()->min(), 90.0);
    QCOMPARE(m_form->decayAxisX()->max(), 20000.0);
    drawPoint(kValues, kTimes, kValues);
    QCOMPARE(m_form->decayAxisX()->min(), 90.0);
    QCOMPARE(m_form->decayAxisX()->max(), 20000.0);
    QCOMPARE(m_form->decayAxisY()->min(), 1e-6);
    QCOMPARE(m_form->decayAxisY()->max(), 0.1);
}

// The inversion chart is narrow: the note that the model is stale must not
// be the part its title elides.
void tst_Form1DGraph::staleNoteReadableInTheTitle()
{
    m_form->resize(900, 700);
    drawPoint(kValues, kTimes, kValues);
    StationModel m;
    m.stationName = 110;
    m.topsM = {0.0, 35.0};
    m.resistivityOhmM = {110.0, 11.0};
    m.doiM = 271.0;
    m.misfit = 27.31;
    m.stale = true;
    m_form->modelOverlay()->setModel(m);
    const auto shownTitle = [this]() {
        for (const QString &label : shownLabels(m_form->invChartView())) {
            if (label.contains(QStringLiteral("χ")))
                return label;
        }
        return QString();
    };
    QTRY_VERIFY(!shownTitle().isEmpty());
    const QString title = shownTitle();
    QVERIFY2(title.contains(QStringLiteral("模型已过期")), qPrintable(title));
    QVERIFY2(title.contains(QStringLiteral("27.31")), qPrintable(title));
    QVERIFY2(!title.endsWith(QStringLiteral("...")) && !title.endsWith(QChar(0x2026)), qPrintable(title));
}

// The residual plot shows the model the overlay shows: a drag's
// re-inversion, an undo or another station hand the overlay a model (or
// none), and a masked channel turns hollow at once.
void tst_Form1DGraph::residualsFollowTheModelAndTheMask()
{
    drawPoint(kValues, kTimes, kValues);
    StationModel m;
    m.pointId = 7;
    m.topsM = {0.0, 35.0};
    m.resistivityOhmM = {110.0, 11.0};
    m.misfit = 1.5;
    // Residuals (d - f) / sigma = 1, -2 and 0.5 at the first three channels.
    for (int i = 0; i < 3; ++i) {
        m.timesUs.append(kTimes.at(i));
        m.observed.append(kValues.at(i));
        m.stdError.append(0.1 * kValues.at(i));
    }
    m.predicted = {0.9 * kValues.at(0), 1.2 * kValues.at(1), 0.95 * kValues.at(2)};
    m_form->modelOverlay()->setModel(m);
    ResidualPlot *plot = m_form->residualPlot();
    QCOMPARE(plot->usedPoints()->count(), 3);
    QVERIFY(std::abs(plot->usedPoints()->at(1).y() + 2.0) < 1e-9);
    QCOMPARE(plot->usedPoints()->at(2).x(), kTimes.at(2));

    ChannelMaskEdits mask;
    m_form->setChannelMask(&mask);
    mask.reset(7, 0, QVector<double>());
    mask.setMasked(7, kTimes.at(1), true);
    QCOMPARE(plot->maskedPoints()->count(), 1);
    QCOMPARE(plot->maskedPoints()->at(0).x(), kTimes.at(1));
    QCOMPARE(plot->usedPoints()->count(), 2);

    m_form->modelOverlay()->clear();
    QCOMPARE(plot->usedPoints()->count() + plot->maskedPoints()->count(), 0);
    m_form->setChannelMask(nullptr);
}

void tst_Form1DGraph::decayAxesFitTheData_data()
{
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("error");     // standard error, a fraction of each value
    QTest::addColumn<double>("predicted"); // predicted response, a factor on each value

    // A late-time record: the last channels three decades below the old 1e-7 floor.
    QVector<double> late, lateValues;
    for (int i = 0; i < 40; ++i) {
        late.append(87.0 * std::pow(10.0, i * 2.4 / 39.0));
        lateValues.append(3e-3 * std::pow(late.last() / 87.0, -2.5));
    }
    QTest::newRow("late channels below 1e-7") << late << lateValues << 0.03 << 0.0;
    QTest::newRow("strong early values") << kTimes << QVector<double>{0.5, 0.2, 0.05, 0.01, 0.002} << 0.0 << 0.0;
    QTest::newRow("error bars and a prediction beyond the values") << kTimes << kValues << 0.6 << 3.0;
}

// Every channel, error bar and predicted gate lies inside the decay axes,
// away from the frame; the axes say what they show.
void tst_Form1DGraph::decayAxesFitTheData()
{
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, values);
    QFETCH(double, error);
    QFETCH(double, predicted);

    drawPoint(values, times, values);
    if (error > 0.0) {
        QVector<double> se;
        for (double v : values)
            se.append(error * v);
        m_form->setChannelErrors(times, se);
    }
    double top = 0.0;
    for (double v : values)
        top = std::max(top, v * (1.0 + error));
    if (predicted > 0.0) {
        StationModel m;
        m.stationName = 110;
        m.topsM = {0.0};
        m.resistivityOhmM = {100.0};
        m.timesUs = times;
        m.observed = values;
        m.stdError = values;
        for (double v : values)
            m.predicted.append(predicted * v);
        m_form->modelOverlay()->setModel(m);
        top = std::max(top, predicted * values.first());
    }
    QCoreApplication::processEvents();

    const QLogValueAxis *x = m_form->decayAxisX();
    const QLogValueAxis *y = m_form->decayAxisY();
    QVERIFY(m_form->decayAxesFitData());
    QCOMPARE(m_form->decayPoints()->count(), values.size());
    const double lowest = *std::min_element(values.cbegin(), values.cend()) * (1.0 - error);
    QVERIFY2(y->min() < lowest / 1.2 && y->max() > top * 1.2,
             qPrintable(QStringLiteral("%1 .. %2 for %3 .. %4").arg(y->min()).arg(y->max()).arg(lowest).arg(top)));
    QVERIFY(x->min() < times.first() / 1.2 && x->max() > times.last() * 1.2);
    // Not lost in a wide frame: the data span most of the axes.
    QVERIFY(std::log10(y->max() / y->min()) < std::log10(top / lowest) + 1.5);
    for (const QPointF &p : m_form->decayPoints()->pointsVector())
        QVERIFY(m_form->chart()->plotArea().contains(m_form->chart()->mapToPosition(p, m_form->decayPoints())));
    QVERIFY(!x->titleText().isEmpty());
    QVERIFY(y->titleText().contains(QStringLiteral("V")));
}

// The main window draws the first point while the form is still hidden and
// shows it afterwards: the labels must then be laid out for their real text.
void tst_Form1DGraph::axisLabelsReadableAfterHiddenDrawing()
{
    QWidget window;
    window.resize(1100, 760);
    auto *layout = new QGridLayout(&window);
    auto *form = new Form_1DGraph;
    layout->addWidget(form);
    form->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    form->onRawDecayDataChanged(decayOf(kValues, kTimes, kValues, pointParam(), true, 110));
    form->show();
    // The chart lays itself out from posted events; a stale layout never
    // shows the full label.
    // The axes fit the values (8e-6 to 1e-3) with a margin.
    QTRY_VERIFY(shownLabels(form->chartView()).contains(QStringLiteral("1.0E-03")));

    const QStringList decay = shownLabels(form->chartView());
    for (const QString &expected : {QStringLiteral("1.0E-05"), QStringLiteral("1.0E-04"), QStringLiteral("1.0E-03")})
        QVERIFY2(decay.contains(expected), qPrintable(decay.join(QLatin1Char(' '))));
    const QStringList inversion = shownLabels(form->invChartView());
    for (const QString &expected : {QStringLiteral("1.0E+03"), QStringLiteral("120"), QStringLiteral("240")})
        QVERIFY2(inversion.contains(expected), qPrintable(inversion.join(QLatin1Char(' '))));
    for (const QStringList &labels : {decay, inversion}) {
        for (const QString &label : labels)
            QVERIFY2(!label.endsWith(QStringLiteral("...")) && !label.endsWith(QChar(0x2026)), qPrintable(label));
    }
}

// A finished drag re-inverts the point and stretches the depth axis to the
// deepest layer: its labels then hold other numbers than at the first
// drawing and must be laid out for them, not squeezed into the old width.
void tst_Form1DGraph::depthLabelsReadableAfterDrag()
{
    drawPoint(kValues, kTimes, kValues);
    QTRY_VERIFY(shownLabels(m_form->invChartView()).contains(QStringLiteral("240")));

    QVector<QPointF> points = m_form->decayPoints()->pointsVector();
    points[2].setY(points[2].y() * 4.0);
    m_form->decayPoints()->replace(points);
    m_form->onInvSeriesUpdated();

    QValueAxis *depth = m_form->invAxisX();
    QVERIFY(depth->max() != 240.0);
    // Every tick carries a readable number: the tick's depth to within half
    // the tick spacing (labels may round, never cut).
    const int ticks = depth->tickCount();
    const double step = (depth->max() - depth->min()) / (ticks - 1);
    const auto everyTickLabelled = [&]() {
        QVector<double> numbers;
        for (const QString &label : shownLabels(m_form->invChartView())) {
            bool ok = false;
            const double n = label.toDouble(&ok);
            if (ok)
                numbers << n;
        }
        for (int i = 0; i < ticks; ++i) {
            const double v = depth->min() + i * step;
            if (std::none_of(numbers.cbegin(), numbers.cend(), [&](double n) { return std::fabs(n - v) <= step / 2; }))
                return false;
        }
        return true;
    };
    QTRY_VERIFY2(everyTickLabelled(), qPrintable(shownLabels(m_form->invChartView()).join(QLatin1Char(' '))));
    for (const QString &label : shownLabels(m_form->invChartView()))
        QVERIFY2(!label.endsWith(QStringLiteral("...")) && !label.endsWith(QChar(0x2026)), qPrintable(label));
}

// ---------------------------------------------------------------------------
// What Save takes (the document writes it)

// A change of the edit buffer that is not the drag on screen (an undo or a
// redo) is drawn, and the buffer is what Save takes.
void tst_Form1DGraph::editBufferCarriesWhatIsOnScreen()
{
    QVector<double> values = kValues, times = kTimes;
    drawPoint(values, times, values, pointParam(200), true, 110);
    QVector<double> doubled;
    for (double v : values)
        doubled.append(2 * v);
    QSignalSpy edited(m_form, &Form_1DGraph::decayEdited);
    m_form->decayTransform()->edits()->setValues(doubled);
    QCOMPARE(yValues(m_form->decayPoints()), doubled);
    // The station's model follows the values, as after a released drag.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(1).value<QVector<double> >(), doubled);

    Form_Control *panel = m_form->controlForm();
    QTest::mouseClick(panel->findChild<QCheckBox *>(QStringLiteral("checkBox")), Qt::LeftButton);
    QVERIFY(!panel->pointUsed());
    QTest::mouseClick(panel->findChild<QCheckBox *>(QStringLiteral("chbox_ChangeName")), Qt::LeftButton);
    panel->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(QStringLiteral("1005"));
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);

    const StationEdits edits = m_form->editBuffer();
    QCOMPARE(edits.shownValues, yValues(m_form->decayPoints()));
    QCOMPARE(edits.shownValues.size(), kValues.size());
    QCOMPARE(edits.shownValues.first(), 2 * kValues.first());
    QCOMPARE(edits.startTimeUs, 200.0);
    QCOMPARE(edits.used, false);
    QCOMPARE(edits.name, 1005.0);
}

void tst_Form1DGraph::redrawSectionGridsTheProfile()
{
    QVector<double> values = kValues, times = kTimes;
    drawPoint(values, times, values, pointParam(100), false, 999);
    drawProfile({100, 110, 120}, 110, kTimes.size());
    QVERIFY(!m_form->isoLine()->spectrogram()->data());

    m_form->redrawSection();

    // The profile was re-inverted and its section drawn over its stations.
    const QwtRasterData *raster = m_form->isoLine()->spectrogram()->data();
    QVERIFY(raster);
    QCOMPARE(raster->interval(Qt::XAxis).minValue(), 100.0);
    QCOMPARE(raster->interval(Qt::XAxis).maxValue(), 120.0);
}

QTEST_MAIN(tst_Form1DGraph)
#include "tst_form1dgraph.moc"
