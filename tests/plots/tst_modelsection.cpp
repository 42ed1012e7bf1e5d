// SPDX-License-Identifier: GPL-3.0-or-later
// The model section: columns between the stations' midpoints hung from the
// terrain, the 1-3-10 colour scale, and the colours the plot really draws.
#include "Form_2DGraph.h"
#include "ModelSectionData.h"
#include "ModelSectionGrid.h"
#include "ModelSectionItem.h"
#include "ModelSectionPlot.h"
#include "ModelSectionRenderer.h"
#include "QContourPlot.h"
#include "ResistivityColorScale.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtTest/QtTest>

#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

#include <cmath>

namespace {

StationModel model(double station, QVector<double> tops, QVector<double> rho, double doi, bool stale = false)
{
    StationModel m;
    m.pointId = int(station);
    m.stationName = station;
    m.topsM = std::move(tops);
    m.resistivityOhmM = std::move(rho);
    m.doiM = doi;
    m.stale = stale;
    return m;
}

QVector<StationModel> threeStations()
{
    // Out of order on purpose: the section sorts by position.
    return {model(150, {0, 20, 60}, {100, 20, 300}, 120),
            model(100, {0, 30, 80}, {50, 10, 1000}, 90, true),
            model(250, {0, 40}, {3, 30}, 200)};
}

} // namespace

class TestModelSection : public QObject
{
    Q_OBJECT

private slots:
    void colorScaleTicks_data();
    void colorScaleTicks();
    void columnsBetweenMidpoints();
    void resistivityAtDepths_data();
    void resistivityAtDepths();
    void terrainLiftsColumns();
    void invalidModelsLeftOut();
    void drawnPixelsMatchModels();
    void gridNodesAtTheSpacing();
    void colorBarFollowsTheModels();
    void pictureHangsFromTheTerrain();
    void contourMapVeilsBelowTheDoi();
    void pictureColourBarTitleInside_data();
    void pictureColourBarTitleInside();
};

void TestModelSection::colorScaleTicks_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QList<double>>("ticks");
    QTest::newRow("demo range") << 12.0 << 290.0 << QList<double>{10, 30, 100, 300};
    QTest::newRow("exact steps") << 1.0 << 1000.0 << QList<double>{1, 3, 10, 30, 100, 300, 1000};
    QTest::newRow("between 3 and 10") << 4.0 << 9.0 << QList<double>{3, 10};
    QTest::newRow("uniform model") << 100.0 << 100.0 << QList<double>{100, 300};
    QTest::newRow("no range") << 0.0 << -5.0 << QList<double>{1, 3, 10, 30, 100, 300, 1000};
}

void TestModelSection::colorScaleTicks()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QList<double>, ticks);
    const ResistivityColorScale scale(min, max);
    const QList<double> got = scale.ticks();
    QCOMPARE(got.size(), ticks.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(std::fabs(got[i] - ticks[i]) < 1e-9 * ticks[i], qPrintable(QString::number(got[i])));
    QCOMPARE(ResistivityColorScale::label(30.0), QStringLiteral("30"));
    // The ends of the range get the ends of the map; colours rise monotonically in hue order.
    QVERIFY(scale.color(scale.minOhmM()) != scale.color(scale.maxOhmM()));
}

void TestModelSection::columnsBetweenMidpoints()
{
    ModelSectionData data;
    data.setModels(threeStations());
    QCOMPARE(data.columns().size(), 3);
    const auto &c = data.columns();
    QCOMPARE(c[0].x, 100.0);
    QCOMPARE(c[0].left, 75.0); // half the spacing to its one neighbour
    QCOMPARE(c[0].right, 125.0);
    QCOMPARE(c[1].left, 125.0);
    QCOMPARE(c[1].right, 200.0);
    QCOMPARE(c[2].left, 200.0);
    QCOMPARE(c[2].right, 300.0);
    QCOMPARE(data.staleCount(), 1);
    QCOMPARE(data.columnAt(124.9), 0);
    QCOMPARE(data.columnAt(125.0), 1);
    QCOMPARE(data.columnAt(299.0), 2);
    QCOMPARE(data.columnAt(301.0), -1);
    QCOMPARE(data.minResistivity(), 3.0);
    QCOMPARE(data.maxResistivity(), 1000.0);
}

void TestModelSection::resistivityAtDepths_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<double>("expected"); // NaN: nothing there
    QTest::addColumn<bool>("belowDoi");
    QTest::newRow("top layer") << 110.0 << -5.0 << 50.0 << false;
    QTest::newRow("on a boundary the lower layer") << 110.0 << -30.0 << 10.0 << false;
    QTest::newRow("half-space") << 110.0 << -85.0 << 1000.0 << false;
    QTest::newRow("below the DOI") << 110.0 << -95.0 << 1000.0 << true;
    QTest::newRow("second column") << 180.0 << -25.0 << 20.0 << false;
    QTest::newRow("above the surface") << 180.0 << 5.0 << qQNaN() << false;
    QTest::newRow("outside the line") << 20.0 << -5.0 << qQNaN() << false;
}

void TestModelSection::resistivityAtDepths()
{
    QFETCH(double, x);
    QFETCH(double, elevation);
    QFETCH(double, expected);
    QFETCH(bool, belowDoi);
    ModelSectionData data;
    data.setModels(threeStations());
    const double got = data.resistivityAt(x, elevation);
    if (std::isnan(expected))
        QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
    else
        QCOMPARE(got, expected);
    QCOMPARE(data.belowDoi(x, elevation), belowDoi);
}

void TestModelSection::terrainLiftsColumns()
{
    ModelSectionData data;
    const QVector<QPointF> terrain = {{0, 500}, {200, 520}, {400, 540}};
    data.setModels(threeStations(), terrain);
    QVERIFY(data.hasTerrain());
    // Straight terrain: every spline through it is the line 500 + x / 10.
    QVERIFY(std::fabs(data.columns()[0].surfaceM - 510.0) < 1e-6);
    QVERIFY(std::fabs(data.columns()[2].surfaceM - 525.0) < 1e-6);
    QCOMPARE(data.resistivityAt(110.0, 510.0 - 35.0), 10.0);
    QVERIFY(std::isnan(data.resistivityAt(110.0, 511.0)));
    QVERIFY(data.topM() > 524.0);
}

void TestModelSection::invalidModelsLeftOut()
{
    QVector<StationModel> models = threeStations();
    models << model(300, {0, 10}, {5}, 50)              // tops and values differ
           << model(350, {0, 10}, {5, qQNaN()}, 50)     // a NaN resistivity
           << model(qInf(), {0, 10}, {5, 6}, 50);       // no position
    ModelSectionData data;
    data.setModels(models);
    QCOMPARE(data.columns().size(), 3);
}

// Renders the plot and reads the canvas back: a pixel above the DOI has the
// scale's colour of the model's layer there, below it the colour under a 60 % white veil.
void TestModelSection::drawnPixelsMatchModels()
{
    ModelSectionPlot plot;
    plot.resize(800, 400);
    QVector<StationModel> models = threeStations();
    models[1].stale = false; // no hatching over the column we read
    plot.setModels(models);
    plot.replot();
    QWidget *canvas = plot.canvas();
    const QImage image = canvas->grab().toImage();
    const QwtScaleMap xMap = plot.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot.canvasMap(QwtPlot::yLeft);
    const ModelSectionData &data = plot.section();
    const ResistivityColorScale &scale = plot.colorScale();

    const struct
    {
        double x, elevation;
    } probes[] = {{90, -10}, {90, -50}, {90, -100}, {170, -10}, {170, -40}, {170, -100}, {260, -20}, {260, -150}};
    for (const auto &p : probes) {
        const int px = int(std::lround(xMap.transform(p.x)));
        const int py = int(std::lround(yMap.transform(p.elevation)));
        QVERIFY(image.rect().contains(px, py));
        QColor expected = scale.color(data.resistivityAt(p.x, p.elevation));
        if (data.belowDoi(p.x, p.elevation)) {
            const double a = ModelSectionItem::veilAlpha / 255.0;
            expected = QColor::fromRgbF(expected.redF() * (1 - a) + a, expected.greenF() * (1 - a) + a,
                                        expected.blueF() * (1 - a) + a);
        }
        const QColor got = image.pixelColor(px, py);
        const QString where = QStringLiteral("at x %1, elevation %2: got %3, expected %4")
                                  .arg(p.x).arg(p.elevation).arg(got.name(), expected.name());
        QVERIFY2(std::abs(got.red() - expected.red()) <= 2 && std::abs(got.green() - expected.green()) <= 2
                     && std::abs(got.blue() - expected.blue()) <= 2,
                 qPrintable(where));
    }
}

// The XYZ export: nodes on whole multiples of the spacing, each with its
// layer's resistivity, nothing above the terrain.
void TestModelSection::gridNodesAtTheSpacing()
{
    ModelSectionData data;
    data.setModels(threeStations(), {{0, 500}, {400, 540}});
    const QVector<ModelSectionGrid::Node> nodes = ModelSectionGrid::sample(data, 10.0);
    QVERIFY(!nodes.isEmpty());
    bool sawTopLayerAt100 = false;
    for (const ModelSectionGrid::Node &n : nodes) {
        QCOMPARE(std::fmod(n.x, 10.0), 0.0);
        QCOMPARE(std::fmod(n.elevationM, 10.0), 0.0);
        QVERIFY(n.x >= 75.0 && n.x <= 300.0);
        const int c = data.columnAt(n.x);
        QVERIFY(c >= 0);
        QVERIFY(n.elevationM <= data.columns()[c].surfaceM);
        QCOMPARE(n.resistivityOhmM, data.resistivityAt(n.x, n.elevationM));
        // Station 100 stands at 510 m: 500 m is 10 m deep, in its top layer of 50 ohm-m.
        if (n.x == 100.0 && n.elevationM == 500.0)
            sawTopLayerAt100 = n.resistivityOhmM == 50.0;
    }
    QVERIFY(sawTopLayerAt100);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(ModelSectionGrid::write(&buffer, data, 10.0));
    const QList<QByteArray> lines = buffer.data().split('\n');
    QCOMPARE(lines.first(), QByteArray("x,elevation_m,resistivity_ohm_m,below_doi"));
    QCOMPARE(lines.size(), nodes.size() + 2); // header, nodes, empty after the last line end
    // The last column says whether the node lies below its station's DOI:
    // station 150 stands at 515 m with its DOI at 120 m, i.e. at 395 m.
    int above = 0, below = 0;
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).split(',');
        QCOMPARE(f.size(), 4);
        const double x = f.at(0).toDouble(), z = f.at(1).toDouble();
        QCOMPARE(f.at(3), QByteArray(data.belowDoi(x, z) ? "1" : "0"));
        if (x == 150.0) {
            QCOMPARE(f.at(3), QByteArray(z < 395.0 ? "1" : "0"));
            (z < 395.0 ? below : above) += 1;
        }
    }
    QVERIFY(above > 0 && below > 0);
    QVERIFY(ModelSectionGrid::sample(data, 0.0).isEmpty());
}

// The colour bar reads the models' range whatever the section showed before:
// an empty line first (the plot on screen), then a line with models.
void TestModelSection::colorBarFollowsTheModels()
{
    Form_2DGraph form;
    form.resize(900, 700);
    form.setLineModels({}, {});
    form.showModelSection(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    form.setLineModels(threeStations(), {});
    QCoreApplication::processEvents();

    ModelSectionPlot *plot = form.modelPlot();
    const ResistivityColorScale &scale = plot->colorScale();
    const QwtScaleDiv div = plot->axisScaleDiv(QwtPlot::yRight);
    QCOMPARE(div.lowerBound(), scale.minLog());
    QCOMPARE(div.upperBound(), scale.maxLog());
    QStringList labels, expected;
    for (double tick : div.ticks(QwtScaleDiv::MajorTick))
        labels << plot->axisScaleDraw(QwtPlot::yRight)->label(tick).text();
    for (double t : scale.ticks())
        expected << ResistivityColorScale::label(t);
    QCOMPARE(labels, expected);
    const QwtInterval bar = plot->axisWidget(QwtPlot::yRight)->colorBarInterval();
    QCOMPARE(bar.minValue(), scale.minLog());
    QCOMPARE(bar.maxValue(), scale.maxLog());
    // What the widget paints: its scale map spans the same range.
    const QwtScaleMap map = plot->axisWidget(QwtPlot::yRight)->scaleDraw()->scaleMap();
    QCOMPARE(map.s1(), scale.minLog());
    QCOMPARE(map.s2(), scale.maxLog());
}

// With a terrain the picture's columns hang from it: a station 50 m higher
// starts 50 m higher, and the colour drawn there is its top layer's.
void TestModelSection::pictureHangsFromTheTerrain()
{
    ModelSectionRenderer renderer;
    renderer.setModels(threeStations()); // stations 100, 150, 250
    const QRectF target(0, 0, 1000, 600);
    const QRectF area = renderer.plotArea(target);
    QCOMPARE(renderer.yAt(0, 0.0, area), renderer.yAt(2, 0.0, area));
    renderer.setTerrain({{0, 500}, {100, 500}, {250, 550}, {400, 550}});
    QVERIFY(renderer.hasTerrain());
    const double metre = (renderer.yAt(0, 100.0, area) - renderer.yAt(0, 0.0, area)) / 100.0;
    QVERIFY(metre > 0.0);
    QVERIFY(std::abs(renderer.yAt(0, 0.0, area) - renderer.yAt(2, 0.0, area) - 50.0 * metre) < 0.5);
    // The highest surface is the top of the plot area.
    QVERIFY(std::abs(renderer.yAt(2, 0.0, area) - area.top()) < 0.5);

    const QImage image = renderer.image(int(target.width()), int(target.height()));
    const int x = int(std::lround(renderer.xOf(100, area)));
    // 10 m below station 100's surface: its top layer; 10 m above it: nothing drawn.
    QCOMPARE(image.pixelColor(x, int(std::lround(renderer.yAt(0, 10.0, area)))).rgb(), renderer.colourFor(50.0).rgb());
    QCOMPARE(image.pixelColor(x, int(std::lround(renderer.yAt(0, -10.0, area)))).rgb(), QColor(Qt::white).rgb());
}

// The contour map of the models draws the DOI and veils what lies below it,
// as the model section does.
void TestModelSection::contourMapVeilsBelowTheDoi()
{
    ModelSectionData data;
    data.setModels(threeStations());
    QContourPlot plot;
    plot.resize(800, 500);
    plot.setModelSection(data, 5.0, InvParam());
    plot.replot();
    QVERIFY(plot.doiOverlay() && plot.doiOverlay()->plot() == &plot);
    const QImage image = plot.canvas()->grab().toImage();
    const auto minChannel = [&](double x, double elevation) {
        const QColor c = image.pixelColor(int(std::lround(plot.transform(QwtPlot::xBottom, x))),
                                          int(std::lround(plot.transform(QwtPlot::yLeft, elevation))));
        return std::min({c.red(), c.green(), c.blue()});
    };
    // Station 250: 3 ohm-m (dark blue) on top, 30 ohm-m from 40 m, DOI at 200 m.
    QVERIFY(minChannel(270, -20) < 100);
    QVERIFY(minChannel(270, -100) < 120);
    QVERIFY(minChannel(270, -250) >= ModelSectionItem::veilAlpha - 2);
    // Back to a transform grid: no DOI over it.
    const QVector<double> xs{0, 10}, ys{-10, 0}, zs{1, 2, 3, 4};
    plot.setContourData(&xs, &ys, &zs, InvParam());
    QVERIFY(!plot.doiOverlay()->plot());
}

void TestModelSection::pictureColourBarTitleInside_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    QTest::newRow("batch picture, titled") << QSize(1200, 600) << QStringLiteral("测线 1");
    QTest::newRow("batch picture, untitled") << QSize(1200, 600) << QString();
    QTest::newRow("small, untitled") << QSize(420, 260) << QString();
}

// The colour bar's title of the model picture lies wholly inside it.
void TestModelSection::pictureColourBarTitleInside()
{
    QFETCH(QSize, size);
    QFETCH(QString, title);
    ModelSectionRenderer renderer;
    renderer.setModels(threeStations());
    renderer.setTitle(title);
    const QRectF target(QPointF(0, 0), QSizeF(size));
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    const QRectF rect = renderer.colourBarTitleRect(target, QFontMetricsF(painter.font()));
    QVERIFY2(target.contains(rect), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y())
                                                   .arg(rect.width()).arg(rect.height())));
    // Above the bar, not over the section.
    QVERIFY(rect.bottom() <= renderer.plotArea(target).top());
}

QTEST_MAIN(TestModelSection)
#include "tst_modelsection.moc"
