// SPDX-License-Identifier: GPL-3.0-or-later
// The value read-out of the section views and the decay chart, driven by
// synthetic mouse moves over their canvases.
#include "Chart.h"
#include "ChartView.h"
#include "ContourRasterData.h"
#include "ModelCurveReadout.h"
#include "ModelSectionData.h"
#include "ModelSectionPlot.h"
#include "StationModelOverlay.h"
#include "DecayChartReadout.h"
#include "Graph_IsoLine.h"
#include "QContourPlot.h"
#include "ReadoutTracker.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtTest>

#include <qwt_plot_canvas.h>

#include <cmath>

using namespace QtCharts;

namespace {

// Every depth of the station gets the same value, so its column is constant with depth. The value
// list is sized to match the depth list.
DataType_ResultData station(double position, const QVector<double> &depths, double value)
{
    DataType_ResultData r;
    r.pointName = position;
    r.depthList = depths;
    r.resistivityList = QVector<double>(depths.size(), value);
    return r;
}

// 10 levels from top downwards, 5 m apart.
QVector<double> levels(double top)
{
    QVector<double> d;
    // For example, top 0 gives 0, -5, …, -45, a 45 m column; top 100 gives 100 down to 55.
    for (int i = 0; i < 10; ++i)
        d.append(top - 5.0 * i);
    return d;
}

void moveMouse(QWidget *widget, const QPoint &pos)
{
    // Both buttons are NoButton, making this a plain hover. The global position comes from the
    // widget, so handlers reading either coordinate agree.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the tracker's text can be read right after the call.
    QApplication::sendEvent(widget, &move);
}

void leave(QWidget *widget)
{
    // A bare Leave event stands for the pointer leaving the widget.
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Canvas pixel of a data point of a plot.
QPoint pixel(const QwtPlot &plot, double x, double y)
{
    // transform maps plot coordinates to canvas pixels. Rounding picks the nearest pixel, so the
    // tests invert it to get the coordinates actually hit.
    return QPoint(qRound(plot.transform(QwtPlot::xBottom, x)), qRound(plot.transform(QwtPlot::yLeft, y)));
}

} // namespace

class tst_ValueReadout : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void transformSection_data();
    void transformSection();
    void contourMap_data();
    void contourMap();
    void decayChart();
    void models_data();
    void models();
    void leavingClearsTheReadout();
};

void tst_ValueReadout::texts_data()
{
    QTest::addColumn<double>("station");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<bool>("elevation");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Station and depth show one decimal and the value shows none: 75.0 reads as 75.
    QTest::newRow("depth") << 125.0 << 20.0 << false << 75.0
                           << QStringLiteral("里程 125.0 m    深度 20.0 m    视电阻率 75 Ω·m");
    // With elevation set, the vertical label switches to 高程. Rounding gives -3.26 → -3.3, 812.46 →
    // 812.5 and 1234.56 → 1235.
    QTest::newRow("elevation") << -3.26 << 812.46 << true << 1234.56
                               << QStringLiteral("里程 -3.3 m    高程 812.5 m    视电阻率 1235 Ω·m");
    // A NaN value drops the whole apparent-resistivity part; only the station and depth remain.
    QTest::newRow("no value") << 10.0 << 0.0 << false << std::nan("")
                              << QStringLiteral("里程 10.0 m    深度 0.0 m");
}

void tst_ValueReadout::texts()
{
    QFETCH(double, station);
    QFETCH(double, vertical);
    QFETCH(bool, elevation);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ValueReadout::sectionText(station, vertical, elevation, ValueReadout::apparentResistivity(), value,
                                       ValueReadout::ohmMetre()),
             text);
}

// Two stations 100 m apart with constant resistivities 50 and 150 Ω·m: in
// between the section is the linear blend of the two by distance, 50 + (x - 100).
// The mouse lands on the pixel nearest to (x, y); the expected text is made
// for that pixel's own coordinates.
void tst_ValueReadout::transformSection_data()
{
    QTest::addColumn<bool>("terrain");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("inside");

    // Without terrain, plot y is the negated depth, so -20 reads as depth 20. The elevation row's
    // y 80 lies 20 m below the flat 100 m surface.
    QTest::newRow("quarter, depth") << false << 125.0 << -20.0 << true;
    QTest::newRow("middle, depth") << false << 150.0 << -40.0 << true;
    QTest::newRow("three quarters, elevation") << true << 175.0 << 80.0 << true;
    // -60 is below the deepest level at -45, so the point is outside the section.
    QTest::newRow("below the section") << false << 150.0 << -60.0 << false;
}

void tst_ValueReadout::transformSection()
{
    QFETCH(bool, terrain);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, inside);

    InvParam param;
    // top is the first level's height. With terrain, flat topography at 100 lifts both stations to
    // start there.
    const double top = terrain ? 100.0 : 0.0;
    if (terrain) {
        param.TopoUsed = true;
        param.TopoPoints = {QPointF(0.0, 100.0), QPointF(300.0, 100.0)};
    }
    Graph_IsoLine plot;
    plot.resize(640, 420);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.drawSection({station(100.0, levels(top), 50.0), station(200.0, levels(top), 150.0)}, param, terrain);
    // The y axis shows at least the section's 45 m.
    plot.setAxisScale(QwtPlot::yLeft, top - 70.0, top);
    plot.replot();

    ReadoutTracker tracker(&plot);
    QSignalSpy spy(&tracker, &ReadoutTracker::readoutChanged);
    const QPoint at = pixel(plot, x, y);
    moveMouse(plot.canvas(), at);
    // Outside the section the tracker keeps an empty text and emits nothing.
    if (!inside) {
        QCOMPARE(tracker.lastText(), QString());
        QCOMPARE(spy.count(), 0);
        return;
    }
    // The rounded pixel's own plot coordinates are recovered, and the expected text is built from
    // them rather than from x and y.
    const double px = plot.invTransform(QwtPlot::xBottom, at.x());
    const double py = plot.invTransform(QwtPlot::yLeft, at.y());
    QVERIFY(std::fabs(px - x) < 1.0 && std::fabs(py - y) < 1.0);
    // Between the stations the value is 50 + (px - 100) = px - 50; for example px 125 gives 75.
    // Depth mode passes -py as the vertical value and elevation mode passes py.
    QCOMPARE(tracker.lastText(), ValueReadout::sectionText(px, terrain ? py : -py, terrain,
                                                           ValueReadout::apparentResistivity(), px - 50.0,
                                                           ValueReadout::ohmMetre()));
    // One mouse move produces exactly one readoutChanged.
    QCOMPARE(spy.count(), 1);
}

// A linear surface z = 100 + 2x + 3y on a 3 x 3 grid: the bilinear map
// reproduces it exactly between the nodes.
void tst_ValueReadout::contourMap_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    // 100 + 2·10 + 3·(-10) = 90 at the node (10, -10).
    QTest::newRow("node") << 10.0 << -10.0;
    // Between nodes (15, -5) gives 100 + 30 - 15 = 115.
    QTest::newRow("between") << 15.0 << -5.0;
    // (2, -18) gives 100 + 4 - 54 = 50.
    QTest::newRow("near a corner") << 2.0 << -18.0;
}

void tst_ValueReadout::contourMap()
{
    QFETCH(double, x);
    QFETCH(double, y);

    // zs is filled row by row with x varying fastest and y ascending from -20 to 0.
    const QVector<double> xs{0.0, 10.0, 20.0}, ys{-20.0, -10.0, 0.0};
    QVector<double> zs;
    for (double yy : ys)
        for (double xx : xs)
            zs.append(100.0 + 2.0 * xx + 3.0 * yy);
    QContourPlot plot;
    plot.resize(600, 600);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.setContourData(&xs, &ys, &zs, InvParam());

    ReadoutTracker tracker(&plot);
    const QPoint at = pixel(plot, x, y);
    moveMouse(plot.canvas(), at);
    const double px = plot.invTransform(QwtPlot::xBottom, at.x());
    const double py = plot.invTransform(QwtPlot::yLeft, at.y());
    QVERIFY(std::fabs(px - x) < 0.5 && std::fabs(py - y) < 0.5);
    // A linear surface is reproduced exactly by bilinear interpolation, so the expected value is
    // the formula at the pixel's own coordinates, with depth given as -py.
    QCOMPARE(tracker.lastText(), ValueReadout::sectionText(px, -py, false, ValueReadout::apparentResistivity(),
                                                           100.0 + 2.0 * px + 3.0 * py, ValueReadout::ohmMetre()));
}

// Over the decay chart the nearest channel across is read out, with its
// time and value as stored, not the mouse position.
void tst_ValueReadout::decayChart()
{
    auto *chart = new Chart;
    ChartView view(chart);
    view.resize(600, 400);
    // Both axes are logarithmic, so screen distance follows the ratio of values.
    auto *axisX = new QLogValueAxis, *axisY = new QLogValueAxis;
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    auto *points = new QScatterSeries;
    points->append(100.0, 2e-3);
    points->append(1000.0, 3e-5);
    points->append(10000.0, 4e-7);
    chart->addSeries(points);
    points->attachAxis(axisX);
    points->attachAxis(axisY);
    axisX->setRange(50.0, 100000.0);
    axisY->setRange(1e-8, 1e-2);
    chart->setEditSeries(points);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    DecayChartReadout readout(&view, chart);
    ReadoutTracker tracker(&readout);
    // A data point goes to chart position through the series' axes, then to scene, then to view
    // coordinates.
    auto viewPos = [&](double t, double v) {
        return view.mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF(t, v), points)));
    };
    // A few pixels right of and far above the second channel.
    moveMouse(view.viewport(), viewPos(1000.0, 1e-3) + QPoint(4, 0));
    // The pointer is far above the 3e-5 point, yet the stored time 1000 and value 3e-05 are shown,
    // not the mouse's value.
    QCOMPARE(tracker.lastText(), QStringLiteral("时间 1000 µs    值 3e-05"));
    // On the log time axis 7000 lies at about 3.85 decades, nearer 4 than 3, so the 10000 µs
    // channel is chosen.
    moveMouse(view.viewport(), viewPos(7000.0, 1e-6));
    QCOMPARE(tracker.lastText(), QStringLiteral("时间 10000 µs    值 4e-07"));
    // Outside the plot area (on the axis labels) nothing is read.
    moveMouse(view.viewport(), QPoint(2, 2));
    // At view pixel (2, 2), on the axis labels, the text is empty.
    QCOMPARE(tracker.lastText(), QString());
}

void tst_ValueReadout::models_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<double>("depth");
    QTest::addColumn<QString>("resistivity");
    QTest::addColumn<bool>("belowDoi");

    // Three views times three depths give nine rows.
    for (const QString view : {QStringLiteral("section"), QStringLiteral("contour map"), QStringLiteral("model curve")}) {
        // 52 m lies in the layer from 30 to 80 m, which holds 11 Ω·m.
        QTest::newRow(qPrintable(view + QStringLiteral(", conductor"))) << view << 52.0 << "11" << false;
        // 12 m lies in the top layer from 0 to 30 m, which holds 110 Ω·m.
        QTest::newRow(qPrintable(view + QStringLiteral(", surface layer"))) << view << 12.0 << "110" << false;
        // 170 m lies in the last layer, which starts at 80 m and holds 300 Ω·m, and is deeper than
        // doiM 140.
        QTest::newRow(qPrintable(view + QStringLiteral(", below the DOI"))) << view << 170.0 << "300" << true;
    }
}

// Every view of a physical model reads the resistivity in ohm-m (not its
// logarithm, which the contour map draws) and says when the point lies
// below the DOI.
void tst_ValueReadout::models()
{
    QFETCH(QString, view);
    QFETCH(double, depth);
    QFETCH(QString, resistivity);
    QFETCH(bool, belowDoi);

    StationModel m;
    m.stationName = 250.0;
    m.topsM = {0.0, 30.0, 80.0};
    m.resistivityOhmM = {110.0, 11.0, 300.0};
    m.doiM = 140.0;
    // The neighbours at 200 and 300 copy the layers, so the section is laterally uniform around
    // station 250.
    StationModel left = m, right = m;
    left.stationName = 200.0;
    right.stationName = 300.0;
    const QVector<StationModel> line{left, m, right};

    QString text;
    if (view == QLatin1String("model curve")) {
        QChart *chart = new QChart;
        QChartView chartView(chart);
        chartView.resize(600, 400);
        auto *x = new QValueAxis;
        auto *y = new QLogValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        x->setRange(0.0, 240.0);
        y->setRange(1.0, 1000.0);
        StationModelOverlay overlay(chart, x, y, chart, x, y);
        overlay.setModel(m);
        chartView.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chartView));
        ModelCurveReadout readout(&chartView, &overlay);
        ReadoutTracker tracker(&readout);
        // The depth sets x on the 0–240 axis. The 30 only places the point inside the 1–1000 log
        // range; the expected text depends on depth alone.
        const QPointF inChart = chart->mapToPosition(QPointF(depth, 30.0), overlay.stepSeries());
        moveMouse(chartView.viewport(), chartView.mapFromScene(chart->mapToScene(inChart)));
        text = tracker.lastText();
    } else if (view == QLatin1String("section")) {
        ModelSectionPlot plot;
        plot.resize(700, 500);
        plot.setModels(line);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.replot();
        ReadoutTracker tracker(&plot);
        // Plot y is -depth, so the pointer sits on station 250 at the requested depth.
        moveMouse(plot.canvas(), pixel(plot, 250.0, -depth));
        text = tracker.lastText();
    } else {
        ModelSectionData data;
        data.setModels(line);
        QContourPlot plot;
        plot.resize(700, 500);
        plot.setModelSection(data, 5.0, InvParam());
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.replot();
        ReadoutTracker tracker(&plot);
        moveMouse(plot.canvas(), pixel(plot, 250.0, -depth));
        text = tracker.lastText();
    }
    // For example, the conductor row looks for the resistivity label, " 11 " and the ohm-metre
    // unit.
    const QString value = ValueReadout::resistivity() + QLatin1Char(' ') + resistivity + QLatin1Char(' ')
        + ValueReadout::ohmMetre();
    QVERIFY2(text.contains(value), qPrintable(text));
    // Models carry true resistivity, so the apparent-resistivity label must not appear.
    QVERIFY2(!text.contains(ValueReadout::apparentResistivity()), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("里程 250")), qPrintable(text));
    // A depth off by 1 m is also accepted because pixel rounding can shift the read depth; 52
    // accepts 51, 52 or 53.
    QVERIFY2(text.contains(QStringLiteral("深度 %1").arg(std::round(depth))) || text.contains(QStringLiteral("深度 %1").arg(std::round(depth) - 1)) || text.contains(QStringLiteral("深度 %1").arg(std::round(depth) + 1)), qPrintable(text));
    // "DOI" appears exactly when the depth lies below doiM.
    QCOMPARE(text.contains(QStringLiteral("DOI")), belowDoi);
}

void tst_ValueReadout::leavingClearsTheReadout()
{
    Graph_IsoLine plot;
    plot.resize(640, 420);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.drawSection({station(100.0, levels(0.0), 50.0), station(200.0, levels(0.0), 150.0)}, InvParam(), false);
    ReadoutTracker tracker(&plot);
    QSignalSpy spy(&tracker, &ReadoutTracker::readoutChanged);
    // (150, -20) lies between the stations and within the 45 m column, so a readout appears.
    moveMouse(plot.canvas(), pixel(plot, 150.0, -20.0));
    QVERIFY(!tracker.lastText().isEmpty());
    leave(plot.canvas());
    // One emission comes from the move and one from the leave; the last one carries the empty
    // text.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toString(), QString());
}

QTEST_MAIN(tst_ValueReadout)
#include "tst_ValueReadout.moc"
