// SPDX-License-Identifier: GPL-3.0-or-later
#include "Graph_IsoLine.h"
#include "Graph_IsoLineData.h"

#include <QImage>
#include <QSet>
#include <QtTest>

#include <qwt_scale_widget.h>

#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_map.h>

#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>
#include <limits>

// QFETCH needs this list type registered as a metatype.
Q_DECLARE_METATYPE(QList<DataType_ResultData>)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

DataType_ResultData station(double position, const QVector<double> &depths, const QVector<double> &values)
{
    DataType_ResultData r;
    r.pointName = position;
    r.depthList = depths;
    r.resistivityList = values;
    return r;
}

// Depths 0, -5, ..., -(5 * (count - 1)).
QVector<double> levels(int count, double top = 0.0)
{
    // levels(5) gives 0, -5, -10, -15, -20. levels(5, 10) gives 10, 5, 0, -5, -10.
    QVector<double> d;
    for (int i = 0; i < count; ++i)
        d.append(top - 5.0 * i);
    return d;
}

QVector<double> constant(int count, double value)
{
    return QVector<double>(count, value);
}

// Distinct colours inside the canvas of a rendered plot.
int canvasColours(QwtPlot &plot)
{
    // Renders the plot offscreen, skips 3 px inside the canvas edge to avoid the frame, and
    // samples every second pixel in both directions.
    const QImage image = plot.grab().toImage();
    const QRect canvas = plot.canvas()->geometry().adjusted(3, 3, -3, -3);
    QSet<QRgb> colours;
    for (int y = canvas.top(); y <= canvas.bottom(); y += 2)
        for (int x = canvas.left(); x <= canvas.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

class tst_Graph_IsoLine : public QObject
{
    Q_OBJECT

private slots:
    void betweenTwoEqualStations_data();
    void betweenTwoEqualStations();
    void undershootIsRaisedToSmallestResistivity();
    void boundaryWhereRightStationReachesDeeper_data();
    void boundaryWhereRightStationReachesDeeper();
    void boundaryWhereLeftStationReachesDeeper_data();
    void boundaryWhereLeftStationReachesDeeper();
    void terrainMasksAboveAndBesideTheGround_data();
    void terrainMasksAboveAndBesideTheGround();
    void invalidStationsAreDropped_data();
    void invalidStationsAreDropped();
    void stationPositionsTakeTheStationValue_data();
    void stationPositionsTakeTheStationValue();
    void bracketFoundInEveryStationOrder_data();
    void bracketFoundInEveryStationOrder();
    void degenerateInputNeverCrashes_data();
    void degenerateInputNeverCrashes();
    void concurrentCallsAgreeWithSerialOnes();

    void sectionIsDrawnInColour();
    void elevationAxisPutsTheTopUp();
    void emptySectionDrawsBackgroundOnly();
};

void tst_Graph_IsoLine::betweenTwoEqualStations_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    // Both stations span depths 0 … -20 at 100. Inside that span the value is 100. Outside it,
    // beside the line, above 0 or below -20, the value is the background 99; in the cases here the
    // background is one below the smallest resistivity.
    QTest::newRow("middle") << 5.0 << -7.0 << 100.0;
    QTest::newRow("near left, top") << 0.001 << 0.0 << 100.0;
    QTest::newRow("near right, bottom") << 9.999 << -20.0 << 100.0;
    QTest::newRow("on left station") << 0.0 << -7.0 << 100.0;
    QTest::newRow("on right station") << 10.0 << -7.0 << 100.0;
    QTest::newRow("on left station, above it") << 0.0 << 1.0 << 99.0;
    QTest::newRow("left of line") << -1.0 << -7.0 << 99.0;
    QTest::newRow("right of line") << 11.0 << -7.0 << 99.0;
    QTest::newRow("above both") << 5.0 << 1.0 << 99.0;
    QTest::newRow("below both") << 5.0 << -21.0 << 99.0;
}

void tst_Graph_IsoLine::betweenTwoEqualStations()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    Graph_IsoLineData data;
    data.setSectionData({station(0, levels(5), constant(5, 100)), station(10, levels(5), constant(5, 100))}, InvParam());
    QCOMPARE(data.background(), 99.0);
    QVERIFY(qAbs(data.value(x, y) - expected) < 1e-9);
}

void tst_Graph_IsoLine::undershootIsRaisedToSmallestResistivity()
{
    // A step from 100 to 10 rings below 10 in a cubic spline.
    const QVector<double> depths = levels(8);
    const QVector<double> values = {100, 100, 100, 100, 10, 10, 10, 10};
    // GSL splines need increasing abscissae, so depths and values are reversed to ascending order
    // before the spline is fitted.
    QVector<double> ascDepths, ascValues;
    for (int i = depths.size() - 1; i >= 0; --i) {
        ascDepths.append(depths[i]);
        ascValues.append(values[i]);
    }
    gsl_spline *spline = gsl_spline_alloc(gsl_interp_cspline, 8);
    QVERIFY(spline);
    QCOMPARE(gsl_spline_init(spline, ascDepths.constData(), ascValues.constData(), 8), 0);
    double undershootY = kNaN, raw = 1e300;
    // Scans -35 … 0 in 0.25 steps for the spline's lowest value and the depth where it occurs.
    for (double y = -35.0; y <= 0.0; y += 0.25) {
        const double v = gsl_spline_eval(spline, y, nullptr);
        if (v < raw) {
            raw = v;
            undershootY = y;
        }
    }
    gsl_spline_free(spline);
    // Guards the fixture: the raw spline must fall below 9.9, or the clamp checks that follow
    // would prove nothing.
    QVERIFY2(raw < 10.0 - 0.1, "fixture must undershoot the smallest value");

    Graph_IsoLineData data;
    data.setSectionData({station(0, depths, values), station(10, depths, values)}, InvParam());
    QCOMPARE(data.background(), 9.0);
    // At the depth where the raw spline dips lowest, the section gives exactly 10, the smallest
    // input value.
    QCOMPARE(data.value(5.0, undershootY), 10.0);
    for (double y = -35.0; y <= 0.0; y += 0.5)
        QVERIFY(data.value(3.0, y) >= 10.0);
}

void tst_Graph_IsoLine::boundaryWhereRightStationReachesDeeper_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    // Left 0..-20 at 100, right 0..-40 at 300: the boundary runs from
    // (0, -20) to (10, -40) and crosses depth -30 at x = 5, where its
    // value is half-way, 200.
    QTest::newRow("beyond the boundary") << 2.0 << -30.0 << 99.0;
    // The boundary crosses -30 at x = 5 with value 200. At x = 8 the blend toward the right
    // station's 300 is 200 + (8 − 5)/(10 − 5)·100 = 260. At x = 2.5, y = -10 both stations reach:
    // 100 + 0.25·200 = 150.
    QTest::newRow("inside, between boundary and right") << 8.0 << -30.0 << 260.0;
    QTest::newRow("both in range") << 2.5 << -10.0 << 150.0;
}

void tst_Graph_IsoLine::boundaryWhereRightStationReachesDeeper()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    Graph_IsoLineData data;
    data.setSectionData({station(0, levels(5), constant(5, 100)), station(10, levels(9), constant(9, 300))}, InvParam());
    QVERIFY2(qAbs(data.value(x, y) - expected) < 1e-9, qPrintable(QString::number(data.value(x, y))));
}

void tst_Graph_IsoLine::boundaryWhereLeftStationReachesDeeper_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    // Left 0..-40 at 100, right 0..-20 at 300: boundary from (0, -40) to
    // (10, -20), crossing depth -30 at x = 5 with value 100 + 200 / 2.
    QTest::newRow("beyond the boundary") << 8.0 << -30.0 << 99.0;
    // The boundary crosses -30 at x = 5 with value 200. At x = 2 the value is 100 + (2/5)·100 =
    // 140.
    QTest::newRow("inside, between left and boundary") << 2.0 << -30.0 << 140.0;
}

void tst_Graph_IsoLine::boundaryWhereLeftStationReachesDeeper()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    Graph_IsoLineData data;
    data.setSectionData({station(0, levels(9), constant(9, 100)), station(10, levels(5), constant(5, 300))}, InvParam());
    QVERIFY2(qAbs(data.value(x, y) - expected) < 1e-9, qPrintable(QString::number(data.value(x, y))));
}

void tst_Graph_IsoLine::terrainMasksAboveAndBesideTheGround_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("masked");
    // Terrain from x = 2 to 8 at elevation -4 (flat, so the line is exact).
    QTest::newRow("above the ground") << 5.0 << -2.0 << true;
    QTest::newRow("below the ground") << 5.0 << -6.0 << false;
    QTest::newRow("left of the terrain") << 1.0 << -6.0 << true;
    QTest::newRow("right of the terrain") << 9.0 << -6.0 << true;
    QTest::newRow("outside both stations' range") << 5.0 << -30.0 << false;
}

void tst_Graph_IsoLine::terrainMasksAboveAndBesideTheGround()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, masked);
    InvParam param;
    param.TopoUsed = true;
    // Flat terrain at -4 from x = 2 to 8. Points above it, or beside its x span, take the mask
    // value 1e-18.
    param.TopoPoints = {{2, -4}, {5, -4}, {8, -4}};
    Graph_IsoLineData data;
    data.setSectionData({station(0, levels(5), constant(5, 100)), station(10, levels(5), constant(5, 100))}, param);
    QVERIFY(data.elevationEnabled());
    const double v = data.value(x, y);
    if (masked)
        QCOMPARE(v, 1e-18);
    else
        QVERIFY(v >= 99.0);
}

void tst_Graph_IsoLine::invalidStationsAreDropped_data()
{
    QTest::addColumn<DataType_ResultData>("middle");
    QTest::newRow("equal neighbouring depths")
        << station(10, {0, -5, -5, -10, -15}, constant(5, 900));
    QTest::newRow("rising depths") << station(10, {0, -5, -2, -10, -15}, constant(5, 900));
    QTest::newRow("lists of different length") << station(10, levels(5), constant(4, 900));
    QTest::newRow("NaN depth") << station(10, {0, -5, kNaN, -10, -15}, constant(5, 900));
    QTest::newRow("NaN resistivity") << station(10, levels(5), {900, kNaN, 900, 900, 900});
    QTest::newRow("NaN position") << station(kNaN, levels(5), constant(5, 900));
    QTest::newRow("single depth") << station(10, {0}, {900});
    QTest::newRow("empty") << station(10, {}, {});
}

void tst_Graph_IsoLine::invalidStationsAreDropped()
{
    QFETCH(DataType_ResultData, middle);
    Graph_IsoLineData data;
    data.setSectionData({station(0, levels(4), constant(4, 100)), middle, station(20, levels(4), constant(4, 300))},
                        InvParam());
    QCOMPARE(data.stations().size(), 2);
    // The neighbours now bracket the gap: a quarter of the way across.
    QVERIFY(qAbs(data.value(5.0, -7.0) - 150.0) < 1e-9);
    QVERIFY(qAbs(data.value(10.0, -7.0) - 200.0) < 1e-9);
    QCOMPARE(data.background(), 99.0);
}

void tst_Graph_IsoLine::stationPositionsTakeTheStationValue_data()
{
    QTest::addColumn<QVector<double>>("positions");
    // The demo's line 2 seen from a line double-click, and in other orders.
    QTest::newRow("ascending") << QVector<double>{100, 160, 220, 280, 340, 400};
    QTest::newRow("descending") << QVector<double>{400, 340, 280, 220, 160, 100};
    QTest::newRow("two stations") << QVector<double>{200, 300};
}

// A pixel column exactly on a station used to fall outside every bracket and
// took the background: thin white seams down the whole section. Each station
// here is linear in depth (which its spline reproduces exactly) and varies
// non-linearly from station to station, so the value on a station is known
// and differs from any blend of its neighbours.
void tst_Graph_IsoLine::stationPositionsTakeTheStationValue()
{
    QFETCH(QVector<double>, positions);
    // Linear in depth, so each station's spline reproduces it exactly, and quadratic in position.
    // For position 100, depth -5: 100 + 20 + 10 = 130.
    const auto stationValue = [](double position, double depth) { return 100.0 + 0.002 * position * position - 2.0 * depth; };
    QList<DataType_ResultData> stations;
    for (double p : positions) {
        QVector<double> values;
        for (double d : levels(6))
            values.append(stationValue(p, d));
        stations.append(station(p, levels(6), values));
    }
    Graph_IsoLineData data;
    data.setSectionData(stations, InvParam());
    QCOMPARE(data.stations().size(), positions.size());

    for (double x : positions) {
        // The depths include the exact top 0 and bottom -25 of levels(6), the ends of the
        // station's range.
        for (double y : {0.0, -0.5, -7.0, -12.5, -24.99, -25.0}) {
            const double v = data.value(x, y);
            QVERIFY2(v != data.background(), qPrintable(QStringLiteral("background at x=%1 y=%2").arg(x).arg(y)));
            QVERIFY2(qAbs(v - stationValue(x, y)) < 1e-9,
                     qPrintable(QStringLiteral("x=%1 y=%2: %3").arg(x).arg(y).arg(v, 0, 'g', 17)));
        }
        // Above and below the station's depth range there is nothing to show.
        QCOMPARE(data.value(x, 0.5), data.background());
        QCOMPARE(data.value(x, -25.5), data.background());
    }
    // Just beside the line's ends there is no station pair.
    const auto range = std::minmax_element(positions.cbegin(), positions.cend());
    // 1e-9 beyond the outermost station lies outside every pair of stations.
    QCOMPARE(data.value(*range.first - 1e-9, -7.0), data.background());
    QCOMPARE(data.value(*range.second + 1e-9, -7.0), data.background());
}

void tst_Graph_IsoLine::bracketFoundInEveryStationOrder_data()
{
    QTest::addColumn<QVector<double>>("positions");
    QTest::newRow("ascending") << QVector<double>{0, 10, 20, 30};
    QTest::newRow("descending") << QVector<double>{30, 20, 10, 0};
    QTest::newRow("unsorted") << QVector<double>{0, 20, 10, 30};
}

void tst_Graph_IsoLine::bracketFoundInEveryStationOrder()
{
    QFETCH(QVector<double>, positions);
    // Resistivity equals the station position, so the value between two
    // neighbouring stations is the position itself.
    QList<DataType_ResultData> stations;
    for (double p : positions)
        stations.append(station(p, levels(4), constant(4, p + 100)));
    Graph_IsoLineData data;
    data.setSectionData(stations, InvParam());
    for (double x : {2.5, 13.0, 27.5}) {
        // The first neighbouring pair, in record order, that encloses x.
        double expected = data.background();
        for (int i = 1; i < positions.size(); ++i) {
            // The product is negative only when x lies strictly between the two positions. Every
            // value is p + 100, so a linear blend inside any enclosing pair gives x + 100. For {0,
            // 20, 10, 30} and x = 13, the pair (0, 20) encloses it and gives 113.
            if ((positions[i - 1] - x) * (positions[i] - x) < 0) {
                expected = x + 100;
                break;
            }
        }
        QVERIFY2(qAbs(data.value(x, -7.0) - expected) < 1e-9, qPrintable(QString::number(x)));
    }
}

void tst_Graph_IsoLine::degenerateInputNeverCrashes_data()
{
    QTest::addColumn<QList<DataType_ResultData>>("stations");
    QTest::addColumn<bool>("topo");
    // Inputs with too few, coincident or flat stations. Only the absence of NaN is checked, not
    // any particular value.
    QTest::newRow("no station") << QList<DataType_ResultData>() << false;
    QTest::newRow("no station, terrain") << QList<DataType_ResultData>() << true;
    QTest::newRow("one station") << QList<DataType_ResultData>{station(0, levels(5), constant(5, 100))} << true;
    QTest::newRow("two depth values")
        << QList<DataType_ResultData>{station(0, {0, -5}, {10, 20}), station(10, {0, -5}, {30, 40})} << false;
    QTest::newRow("same position")
        << QList<DataType_ResultData>{station(5, levels(5), constant(5, 1)), station(5, levels(5), constant(5, 2))}
        << true;
    QTest::newRow("all equal depths")
        << QList<DataType_ResultData>{station(0, {-3, -3, -3}, {1, 2, 3}), station(10, {-3, -3, -3}, {1, 2, 3})}
        << false;
}

void tst_Graph_IsoLine::degenerateInputNeverCrashes()
{
    QFETCH(QList<DataType_ResultData>, stations);
    QFETCH(bool, topo);
    InvParam param;
    param.TopoUsed = topo;
    // Duplicate and unsorted terrain points must not reach the spline.
    param.TopoPoints = {{8, -1}, {0, -1}, {0, -2}, {kNaN, 0}, {4, -3}};
    Graph_IsoLineData data;
    data.setSectionData(stations, param);
    // The grid reaches 2 m beyond both stations and 2 m above the top, as well as into the valid
    // span.
    for (double x = -2.0; x <= 12.0; x += 0.5) {
        for (double y = -25.0; y <= 2.0; y += 0.5)
            QVERIFY(!std::isnan(data.value(x, y)));
    }
    // NaN coordinates must still produce a number.
    QVERIFY(!std::isnan(data.value(kNaN, -1.0)));
    QVERIFY(!std::isnan(data.value(5.0, kNaN)));
}

void tst_Graph_IsoLine::concurrentCallsAgreeWithSerialOnes()
{
    QList<DataType_ResultData> stations;
    for (int s = 0; s < 40; ++s) {
        QVector<double> values;
        for (int l = 0; l < 12; ++l)
            values.append(50.0 + 40.0 * std::sin(s * 0.3 + l * 0.7));
        // 40 stations 5 m apart with 12 levels each. Their tops step 0, -1, -2 by s % 3 so the
        // brackets differ, and their values follow a sine.
        stations.append(station(s * 5.0, levels(12, -(s % 3)), values));
    }
    InvParam param;
    param.TopoUsed = true;
    param.TopoPoints = {{0, 0}, {100, -3}, {195, 0}};
    Graph_IsoLineData data;
    data.setSectionData(stations, param);

    const int width = 400, height = 120;
    // Reference pass: 400 × 120 values over x = 0 … 195.51 and y = 0 … -59.5, computed on this
    // thread.
    QVector<double> serial(width * height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            serial[j * width + i] = data.value(i * 0.49, -j * 0.5);

    QVector<double> parallel(width * height);
    QVector<QThread *> threads;
    const int threadCount = 4;
    for (int t = 0; t < threadCount; ++t) {
        // Thread t takes rows t, t + 4, …, so no two threads write the same element. All four call
        // value() on the one data object at the same time.
        threads.append(QThread::create([&, t] {
            for (int j = t; j < height; j += threadCount)
                for (int i = 0; i < width; ++i)
                    parallel[j * width + i] = data.value(i * 0.49, -j * 0.5);
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        // Each thread is waited for before it is deleted. The lambda captures parallel and data by
        // reference, so both must outlive the threads.
        delete thread;
    }
    // The values must be identical, not merely close, to those computed serially.
    QCOMPARE(parallel, serial);
}

void tst_Graph_IsoLine::sectionIsDrawnInColour()
{
    QList<DataType_ResultData> stations;
    for (int s = 0; s < 6; ++s) {
        QVector<double> values;
        for (int l = 0; l < 10; ++l)
            values.append(10.0 + 30.0 * l + 15.0 * s);
        // Six stations 100 … 150 whose values rise with depth and station, giving the colour map a
        // wide range.
        stations.append(station(100 + 10.0 * s, levels(10), values));
    }
    Graph_IsoLine plot;
    plot.resize(400, 300);
    // true puts the elevation axis top up, as elevationAxisPutsTheTopUp shows.
    plot.drawSection(stations, InvParam(), true);
    QVERIFY(plot.spectrogram()->plot() == &plot);
    // A transform, not a model: the title says so; axes and colour bar say what they show.
    QCOMPARE(plot.title().text(), QStringLiteral("视电阻率剖面图（变换结果，非反演模型）"));
    QVERIFY(!plot.axisTitle(QwtPlot::xBottom).text().isEmpty());
    QVERIFY(!plot.axisTitle(QwtPlot::yLeft).text().isEmpty());
    QVERIFY(plot.axisEnabled(QwtPlot::yRight));
    QVERIFY(plot.axisWidget(QwtPlot::yRight)->isColorBarEnabled());
    QVERIFY(plot.axisTitle(QwtPlot::yRight).text().contains(QStringLiteral("Ω·m")));
    // At least six distinct colours must appear, which a blank or single-colour canvas would not
    // give.
    QVERIFY2(canvasColours(plot) >= 6, "the section area is blank or nearly so");
}

void tst_Graph_IsoLine::elevationAxisPutsTheTopUp()
{
    // Both stations span 10 … -10, so the y axis covers exactly -10 … 10.
    const QList<DataType_ResultData> stations = {station(0, levels(5, 10), constant(5, 100)),
                                                 station(10, levels(5, 10), constant(5, 200))};
    Graph_IsoLine plot;
    plot.resize(300, 300);
    plot.drawSection(stations, InvParam(), true);
    plot.updateLayout();
    QwtScaleMap map = plot.canvasMap(QwtPlot::yLeft);
    // With true, 10 maps to a smaller pixel y than -10, so it is drawn higher. With false the
    // order is reversed.
    QVERIFY(map.transform(10.0) < map.transform(-10.0));
    QCOMPARE(qMin(map.s1(), map.s2()), -10.0);
    QCOMPARE(qMax(map.s1(), map.s2()), 10.0);

    plot.drawSection(stations, InvParam(), false);
    plot.updateLayout();
    map = plot.canvasMap(QwtPlot::yLeft);
    QVERIFY(map.transform(10.0) > map.transform(-10.0));
}

void tst_Graph_IsoLine::emptySectionDrawsBackgroundOnly()
{
    Graph_IsoLine plot;
    plot.resize(300, 200);
    plot.drawSection({}, InvParam(), true);
    QVERIFY(!plot.grab().isNull());
    // A single station with repeated depths is dropped, so this draws background only and must
    // still render.
    plot.drawSection({station(0, {0, -5, -5}, {1, 2, 3})}, InvParam(), true);
    QVERIFY(!plot.grab().isNull());
}

// QTEST_MAIN creates the application that the rendering and threading tests need.
QTEST_MAIN(tst_Graph_IsoLine)
#include "tst_Graph_IsoLine.moc"
