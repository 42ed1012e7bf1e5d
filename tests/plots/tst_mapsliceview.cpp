// SPDX-License-Identifier: GPL-3.0-or-later
// The map view: the slice value of a model (depth and elevation, the DOI and
// the ground as limits), the gridded slice equal to the stations' values at
// the stations and masked far from them and where the slice lies below the
// DOI, the read-out naming the station under the mouse, and a click on a
// station.
#include "MapSliceView.h"
#include "SurveyMap.h"

#include <QSignalSpy>
#include <QtTest>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

#include <cmath>

namespace {

// Three layers: 100 ohm-m to 40 m, 20 ohm-m to 120 m, 300 ohm-m below.
StationModel model(double doiM, double scale = 1.0)
{
    StationModel m;
    m.topsM = {0.0, 40.0, 120.0};
    m.resistivityOhmM = {100.0 * scale, 20.0 * scale, 300.0 * scale};
    m.doiM = doiM;
    return m;
}

// Two lines 100 m apart, three stations 50 m apart on each; line 2 deeper DOI.
SurveyMap survey()
{
    QVector<SurveyMap::Station> stations;
    int id = 1;
    for (int l = 0; l < 2; ++l)
        for (int s = 0; s < 3; ++s) {
            SurveyMap::Station st;
            st.pointId = id++;
            st.lineId = 10 + l;
            st.lineName = l + 1;
            st.stationName = 100 + 50 * s;
            st.eastingM = 500000.0 + 100.0 * l;
            st.northingM = 4000000.0 + 50.0 * s;
            st.elevationM = 300.0;
            st.model = model(l == 0 ? 80.0 : 200.0, 1.0 + 0.1 * s);
            stations.append(st);
        }
    SurveyMap map;
    map.setStations(stations);
    return map;
}

} // namespace

class TestMapSliceView : public QObject
{
    Q_OBJECT

private slots:
    void sliceValue_data();
    void sliceValue();
    void gridHonoursStationsAndMasks();
    void readoutAndClick();
};

void TestMapSliceView::sliceValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("ground");
    QTest::addColumn<double>("expectedOhmM"); // NaN: no value
    QTest::newRow("depth in the first layer") << int(SurveyMap::DepthBelowSurface) << 10.0 << qQNaN() << 100.0;
    QTest::newRow("depth in the conductor") << int(SurveyMap::DepthBelowSurface) << 60.0 << qQNaN() << 20.0;
    QTest::newRow("depth below the DOI") << int(SurveyMap::DepthBelowSurface) << 160.0 << qQNaN() << qQNaN();
    QTest::newRow("elevation 60 m under the ground") << int(SurveyMap::Elevation) << 240.0 << 300.0 << 20.0;
    QTest::newRow("elevation above the ground") << int(SurveyMap::Elevation) << 310.0 << 300.0 << qQNaN();
    QTest::newRow("elevation without a ground elevation") << int(SurveyMap::Elevation) << 240.0 << qQNaN() << qQNaN();
}

void TestMapSliceView::sliceValue()
{
    QFETCH(int, kind);
    QFETCH(double, level);
    QFETCH(double, ground);
    QFETCH(double, expectedOhmM);
    const double v = SurveyMap::sliceValue(model(150.0), SurveyMap::SliceKind(kind), level, ground);
    if (std::isnan(expectedOhmM))
        QVERIFY(std::isnan(v));
    else
        QCOMPARE(v, std::log10(expectedOhmM));
    QVERIFY(std::isnan(SurveyMap::sliceValue(StationModel(), SurveyMap::DepthBelowSurface, 10.0, 0.0)));
}

void TestMapSliceView::gridHonoursStationsAndMasks()
{
    MapSliceView view;
    view.setSurvey(survey());
    view.setMaskDistance(60.0);
    view.setSlice(SurveyMap::DepthBelowSurface, 60.0);
    const MapSliceGrid::Geometry &g = view.geometry();
    QVERIFY(g.isValid());
    auto nodeAt = [&](double x, double y) {
        const int i = int(std::lround((x - g.xMinM) / g.cellM));
        const int j = int(std::lround((y - g.yMinM) / g.cellM));
        return view.grid().at(j * g.columns + i);
    };
    // Every station's value where a node lies on the station (within the
    // interpolation's reach, the node nearest to it).
    for (const SurveyMap::Station &s : view.survey().stations()) {
        const double expected = std::log10(20.0 * (1.0 + 0.1 * ((int(s.stationName) - 100) / 50)));
        QVERIFY2(std::fabs(nodeAt(s.eastingM, s.northingM) - expected) < 0.05,
                 qPrintable(QStringLiteral("station %1/%2").arg(s.lineName).arg(s.stationName)));
    }
    // Far from every station: masked.
    QVERIFY(std::isnan(nodeAt(g.x(0), g.y(0))));
    // At 100 m line 1 (DOI 80 m) has no value, line 2 (DOI 200 m) has.
    view.setSlice(SurveyMap::DepthBelowSurface, 100.0);
    QVERIFY(std::isnan(nodeAt(500000.0, 4000050.0)));
    QVERIFY(std::isfinite(nodeAt(500100.0, 4000050.0)));
    QCOMPARE(view.level(), 100.0);
}

void TestMapSliceView::readoutAndClick()
{
    MapSliceView view;
    view.resize(700, 500);
    view.setSurvey(survey());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.plot()->replot();
    QWidget *canvas = view.plot()->canvas();
    const QwtScaleMap xMap = view.plot()->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = view.plot()->canvasMap(QwtPlot::yLeft);
    const QPoint at(int(std::lround(xMap.transform(500100.0))), int(std::lround(yMap.transform(4000050.0))));
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    // No catalogue is loaded here: the read-out is in its source language.
    QVERIFY2(view.readout().contains(QStringLiteral("测线 2 测点 150")), qPrintable(view.readout()));
    QVERIFY2(view.readout().contains(QStringLiteral("电阻率 22 Ω·m")), qPrintable(view.readout()));
    QSignalSpy spy(&view, &MapSliceView::stationActivated);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 5); // line 2, second station
    QCOMPARE(spy.at(0).at(1).toInt(), 11);
    // Far from any station: no click.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestMapSliceView)
#include "tst_mapsliceview.moc"
