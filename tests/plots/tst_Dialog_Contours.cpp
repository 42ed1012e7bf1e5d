// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_Contours.h"
#include "QContourPlot.h"
#include "ContourRasterData.h"

#include <QImage>
#include <QLayout>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Quiet NaN used by the degenerate-result rows and the inconsistent-grid rows, both as a depth and
// as a resistivity.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds one result record: `pointName` holds the station's position along the line, and depths
// and values are paired by index. The degenerate rows deliberately pass lists of unequal length.
DataType_ResultData station(double position, const QVector<double> &depths, const QVector<double> &values)
{
    DataType_ResultData r;
    r.pointName = position;
    r.depthList = depths;
    r.resistivityList = values;
    return r;
}

// Counts the distinct colours on the rendered canvas so a blank map can be detected. It grabs the
// whole plot as an image and samples every second pixel in each direction, which keeps the set
// small on large canvases.
int canvasColours(QwtPlot &plot)
{
    const QImage image = plot.grab().toImage();
    // Insetting by 3 pixels on each side keeps pixels at the canvas edge out of the count, so only
    // the drawn map is sampled.
    const QRect canvas = plot.canvas()->geometry().adjusted(3, 3, -3, -3);
    QSet<QRgb> colours;
    for (int y = canvas.top(); y <= canvas.bottom(); y += 2)
        for (int x = canvas.left(); x <= canvas.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Inverse distance squared over the `limit` nearest points, in double precision.
double idw(const QVector<QPointF> &points, const QVector<double> &values, double x, double y, int limit = 64)
{
    QVector<QPair<double, double>> byDistance; // squared distance, value
    for (int k = 0; k < points.size(); ++k) {
        const double d2 = (points[k].x() - x) * (points[k].x() - x) + (points[k].y() - y) * (points[k].y() - y);
        byDistance.append({d2, values[k]});
    }
    // Pairs sort by squared distance first, so the nearest points come first; equal distances are
    // then ordered by value.
    std::sort(byDistance.begin(), byDistance.end());
    // Keeps the `limit` nearest points; with fewer points than `limit`, all of them stay.
    byDistance.resize(std::min(limit, int(byDistance.size())));
    double num = 0.0, den = 0.0;
    for (const auto &[d2, value] : qAsConst(byDistance)) {
        // A node that sits exactly on a point takes that point's value and avoids dividing by
        // zero. Because the list is sorted, such a point is always the first entry.
        if (d2 == 0.0)
            return value;
        num += value / d2;
        den += 1.0 / d2;
    }
    // Worked example: points at distances 1 and 2 with values 10 and 20 give weights 1 and 0.25,
    // so (10 + 5) / 1.25 = 12. With no points, this returns 0/0, which is NaN.
    return num / den;
}

// The first grid node whose value is not the inverse distance of the 64
// nearest points within 1e-10 relative, described; empty when all agree.
QString firstNodeOffIdw(const Dialog_Contours &dialog, const QVector<QPointF> &points, const QVector<double> &values)
{
    const QVector<double> &gx = dialog.gridX();
    const QVector<double> &gy = dialog.gridY();
    const QVector<double> &gz = dialog.gridZ();
    // A size mismatch is reported instead of indexing past the end of gz.
    if (gz.size() != gx.size() * gy.size())
        return QStringLiteral("%1 values for %2 x %3 nodes").arg(gz.size()).arg(gx.size()).arg(gy.size());
    for (int j = 0; j < gy.size(); ++j) {
        for (int i = 0; i < gx.size(); ++i) {
            const double expected = idw(points, values, gx[i], gy[j]);
            // The grid is stored row by row: row j holds all x nodes at gy[j].
            const double actual = gz[j * gx.size() + i];
            // The negated comparison also treats a NaN actual value as a mismatch. When expected
            // is exactly 0, only an exact 0 passes.
            if (!(qAbs(actual - expected) <= 1e-10 * qAbs(expected)))
                return QStringLiteral("node (%1, %2): %3 instead of %4")
                    .arg(gx[i], 0, 'f', 1)
                    .arg(gy[j])
                    .arg(actual, 0, 'g', 12)
                    .arg(expected, 0, 'g', 12);
        }
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in `_data` supplies the rows that the
// slot of the same name reads back with QFETCH.
class tst_Dialog_Contours : public QObject
{
    Q_OBJECT

private slots:
    void dialogIsANonModalWindow();
    void gridCoversTheResultsInFiveUnitCells();
    void windowKeepsUnitsEquallyLong_data();
    void windowKeepsUnitsEquallyLong();
    void gridMatchesDoublePrecisionIdwAtSurveyCoordinates();
    void nodesWeighTheirNearestPoints();
    void fewerThanTheMinimumOfPointsGivesNoData_data();
    void fewerThanTheMinimumOfPointsGivesNoData();
    void degenerateResultsNeverCrash_data();
    void degenerateResultsNeverCrash();
    void contourMapIsDrawnInColour();

    void contourLevelsStepFromTruncatedRange_data();
    void contourLevelsStepFromTruncatedRange();
    void surfaceIsBilinearInsideItsBounds();
    void inconsistentGridsAreRejected_data();
    void inconsistentGridsAreRejected();
    void terrainMasksAboveAndBesideTheGround();
    void concurrentCallsAgreeWithSerialOnes();
};

// Checks the state of a freshly constructed dialog, before it has received any data.
void tst_Dialog_Contours::dialogIsANonModalWindow()
{
    Dialog_Contours dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("Dialog_Contours"));
    QCOMPARE(dialog.size(), QSize(917, 681));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("等值线图"));
    QVERIFY(!dialog.isModal());
    QVERIFY(dialog.layout());
    // The layout holds exactly one item, and that item is the contour plot, so the plot fills the
    // dialog.
    QCOMPARE(dialog.layout()->count(), 1);
    QCOMPARE(dialog.layout()->itemAt(0)->widget(), static_cast<QWidget *>(dialog.contourPlot()));
    QwtPlotSpectrogram *spectrogram = dialog.contourPlot()->spectrogram();
    QVERIFY(spectrogram->testDisplayMode(QwtPlotSpectrogram::ContourMode));
    QVERIFY(spectrogram->testDisplayMode(QwtPlotSpectrogram::ImageMode));
    // Zero leaves Qwt free to render the spectrogram image with several threads. That is why
    // concurrentCallsAgreeWithSerialOnes calls QSpectrogramData::value from threads.
    QCOMPARE(spectrogram->renderThreadCount(), 0u);
}

void tst_Dialog_Contours::gridCoversTheResultsInFiveUnitCells()
{
    // Three stations between 100.4 and 139.6, each with depths from 0 to -60.2 and resistivities
    // from 10 to 45.
    QList<DataType_ResultData> results = {station(100.4, {0, -20, -40, -60.2}, {10, 20, 30, 40}),
                                          station(120.0, {0, -20, -40, -60.2}, {15, 25, 35, 45}),
                                          station(139.6, {0, -20, -40, -60.2}, {12, 22, 32, 42})};
    Dialog_Contours dialog;
    dialog.onGetContoursData(results, InvParam());

    QCOMPARE(dialog.results().size(), 3);
    // Expected grid: x runs from 100 to 140 in 9 nodes and y from -61 to -1 in 13 nodes, a step of
    // 5 units in both directions.
    QCOMPARE(dialog.gridX().size(), 9);
    QCOMPARE(dialog.gridX().first(), 100.0);
    QCOMPARE(dialog.gridX().last(), 140.0);
    QCOMPARE(dialog.gridY().size(), 13);
    QCOMPARE(dialog.gridY().first(), -61.0);
    QCOMPARE(dialog.gridY().last(), -1.0);
    QCOMPARE(dialog.gridZ().size(), 9 * 13);
    // An inverse-distance value is a weighted mean of the inputs, so every node must lie between
    // the smallest and largest resistivity, 10 and 45.
    for (double z : dialog.gridZ())
        QVERIFY(z >= 10.0 && z <= 45.0);

    // The plot's data object must carry a surface with the same bounds as the dialog's grid.
    const QSpectrogramData *data = dialog.contourPlot()->contourData();
    QVERIFY(data && data->hasSurface());
    QCOMPARE(data->xMin(), 100);
    QCOMPARE(data->xMax(), 140);
    QCOMPARE(data->yMin(), -61);
    QCOMPARE(data->yMax(), -1);

    // A second line replaces everything.
    QList<DataType_ResultData> second = {station(0, {0, -10}, {1, 2}), station(10, {0, -10}, {3, 4})};
    // Two stations at 0 and 10 with depths 0 and -10 give a 3 x 3 grid. The three earlier results
    // must not survive the second call.
    dialog.onGetContoursData(second, InvParam());
    QCOMPARE(dialog.results().size(), 2);
    QCOMPARE(dialog.gridX().size(), 3);
    QCOMPARE(dialog.gridY().size(), 3);
}

void tst_Dialog_Contours::windowKeepsUnitsEquallyLong_data()
{
    // Each row gives the survey's extent along the line and in depth, and the dialog size expected
    // after loading it. Zero width or zero height must fall back to 1200 x 720.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide: 200 x 60") << 200.0 << 60.0 << QSize(1220, 360);
    QTest::newRow("tall: 100 x 200") << 100.0 << 200.0 << QSize(380, 720);
    QTest::newRow("exact aspect: 120 x 72") << 120.0 << 72.0 << QSize(1200, 720);
    QTest::newRow("single station") << 0.0 << 60.0 << QSize(1200, 720);
    QTest::newRow("single level") << 100.0 << 0.0 << QSize(1200, 720);
}

void tst_Dialog_Contours::windowKeepsUnitsEquallyLong()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSize, size);
    // A height of 0 leaves each station with the single depth 0.
    QVector<double> depths = {0.0};
    if (height > 0)
        depths.append(-height);
    // A width of 0 puts both stations at the same position.
    QList<DataType_ResultData> results = {station(0, depths, QVector<double>(depths.size(), 10.0)),
                                          station(width, depths, QVector<double>(depths.size(), 20.0))};
    Dialog_Contours dialog;
    dialog.onGetContoursData(results, InvParam());
    QCOMPARE(dialog.size(), size);
}

void tst_Dialog_Contours::gridMatchesDoublePrecisionIdwAtSurveyCoordinates()
{
    // Stations every 10 units at a survey-sized chainage: grid columns fall
    // on the stations and half-way between them.
    QList<DataType_ResultData> results;
    QVector<QPointF> points;
    QVector<double> values;
    // Six stations 10 units apart at about 500000, each with 7 depths down to -42. At that
    // magnitude, squared distances need double precision to meet the 1e-10 tolerance.
    for (int i = 0; i < 6; ++i) {
        QVector<double> depths, res;
        for (int j = 0; j < 7; ++j) {
            depths.append(-7.0 * j);
            // The `(i * j % 3) * 50` term makes the values uneven, so a node weighed from the
            // wrong points shows up.
            res.append(100.0 + 37.0 * i + 11.0 * j + (i * j % 3) * 50.0);
            points.append(QPointF(500000.0 + 10.0 * i, depths.last()));
            values.append(res.last());
        }
        results.append(station(500000.0 + 10.0 * i, depths, res));
    }
    Dialog_Contours dialog;
    dialog.onGetContoursData(results, InvParam());

    // Stations spanning 50 units give 11 columns 5 apart, so every second column lies on a
    // station.
    QCOMPARE(dialog.gridX().size(), 11);
    QCOMPARE(dialog.gridY().size(), 9);
    const QString off = firstNodeOffIdw(dialog, points, values);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    const QVector<double> &gz = dialog.gridZ();
    // Row 0 is the bottom of the grid: node (0, 0) is the deepest point of
    // the first station, which sits exactly on it.
    QCOMPARE(gz[0], values[6]);
}

void tst_Dialog_Contours::nodesWeighTheirNearestPoints()
{
    // 360 points at uneven positions (no two equally far from a node): each
    // node is weighed from its 64 nearest only.
    QList<DataType_ResultData> results;
    QVector<QPointF> points;
    QVector<double> values;
    for (int i = 0; i < 30; ++i) {
        // Stations are about 10 apart. The fractional part of i times 0.618034 adds a jitter below
        // 1, so positions are never evenly spaced.
        const double position = 1000.0 + 10.0 * i + std::fmod(i * 0.618034, 1.0);
        QVector<double> depths, res;
        for (int j = 0; j < 12; ++j) {
            // Depths step by 5, with a jitter below 1 that differs for each station and level.
            depths.append(-5.0 * j - std::fmod((i + 3) * (j + 1) * 0.414214, 1.0));
            res.append(50.0 + 400.0 * std::fabs(std::sin(0.3 * i + 0.7 * j)));
            points.append(QPointF(position, depths.last()));
            values.append(res.last());
        }
        results.append(station(position, depths, res));
    }
    Dialog_Contours dialog;
    dialog.onGetContoursData(results, InvParam());

    const QVector<double> &gx = dialog.gridX();
    const QVector<double> &gy = dialog.gridY();
    const QVector<double> &gz = dialog.gridZ();
    // More than 50 columns ensures many nodes lie far from most of the 360 points.
    QVERIFY(gx.size() > 50);
    const QString off = firstNodeOffIdw(dialog, points, values);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    int farPointsWouldChangeIt = 0;
    for (int j = 0; j < gy.size(); ++j) {
        for (int i = 0; i < gx.size(); ++i) {
            const double actual = gz[j * gx.size() + i];
            // Recomputes each node from all 360 points. A difference above 1e-6 relative shows
            // that the 64-point limit, not the full set, produced the grid.
            if (qAbs(idw(points, values, gx[i], gy[j], points.size()) - actual) > 1e-6 * qAbs(actual))
                ++farPointsWouldChangeIt;
        }
    }
    // At least one such node proves the far points were actually left out.
    QVERIFY(farPointsWouldChangeIt > 0);
}

void tst_Dialog_Contours::fewerThanTheMinimumOfPointsGivesNoData_data()
{
    // A single station with 7 points must leave some nodes empty, while 8 points must fill every
    // node.
    QTest::addColumn<int>("depths");
    QTest::addColumn<bool>("noData");
    QTest::newRow("7 points") << 7 << true;
    QTest::newRow("8 points") << 8 << false;
}

void tst_Dialog_Contours::fewerThanTheMinimumOfPointsGivesNoData()
{
    QFETCH(int, depths);
    QFETCH(bool, noData);
    QVector<double> d, r;
    for (int j = 0; j < depths; ++j) {
        d.append(-10.0 * j);
        r.append(100.0 + j);
    }
    QList<DataType_ResultData> results = {station(200.0, d, r)};
    Dialog_Contours dialog;
    dialog.onGetContoursData(results, InvParam());
    const QVector<double> &gx = dialog.gridX();
    const QVector<double> &gy = dialog.gridY();
    const QVector<double> &gz = dialog.gridZ();
    QCOMPARE(gz.size(), gx.size() * gy.size());
    int empty = 0;
    for (int j = 0; j < gy.size(); ++j) {
        for (int i = 0; i < gx.size(); ++i) {
            const double z = gz[j * gx.size() + i];
            // indexOf compares exactly, so only a node at the station's position and at one of its
            // depths counts as lying on a point.
            const int onPoint = gx[i] == 200.0 ? d.indexOf(gy[j]) : -1;
            if (onPoint >= 0)
                QCOMPARE(z, r[onPoint]); // a node on a point takes its value
            else if (noData)
                QCOMPARE(z, 3.0);
            else
                QVERIFY(z > 100.0 && z < 100.0 + depths - 1);
            empty += z == 3.0 ? 1 : 0;
        }
    }
    QVERIFY(noData ? empty > 0 : empty == 0);
}

void tst_Dialog_Contours::degenerateResultsNeverCrash_data()
{
    // Each row is a malformed input: nothing at all, empty lists, one point, one station, NaN and
    // infinity, a resistivity list shorter than the depth list, and an extent of 2e12.
    QTest::addColumn<QList<DataType_ResultData>>("results");
    QTest::newRow("no records") << QList<DataType_ResultData>();
    QTest::newRow("empty lists") << QList<DataType_ResultData>{station(5, {}, {})};
    QTest::newRow("one point") << QList<DataType_ResultData>{station(5, {-3}, {7})};
    QTest::newRow("one station") << QList<DataType_ResultData>{station(5, {0, -10, -20}, {1, 2, 3})};
    QTest::newRow("NaN and infinity")
        << QList<DataType_ResultData>{station(0, {0, kNaN, -20}, {1, 2, 3}),
                                      station(10, {0, -10, -20}, {kNaN, std::numeric_limits<double>::infinity(), 3})};
    QTest::newRow("shorter resistivity list")
        << QList<DataType_ResultData>{station(0, {0, -10, -20}, {1}), station(10, {0, -10, -20}, {4, 5, 6})};
    QTest::newRow("absurd extent")
        << QList<DataType_ResultData>{station(-1e12, {0, -10}, {1, 2}), station(1e12, {0, -10}, {3, 4})};
}

void tst_Dialog_Contours::degenerateResultsNeverCrash()
{
    QFETCH(QList<DataType_ResultData>, results);
    Dialog_Contours dialog;
    InvParam param;
    // Terrain is switched on with a single topography point, adding one more thin input on top of
    // each row.
    param.TopoUsed = true;
    param.TopoPoints = {{0, 0}};
    dialog.onGetContoursData(results, param);
    QCOMPARE(dialog.gridZ().size(), dialog.gridX().size() * dialog.gridY().size());
    // Even NaN or infinite inputs must leave only finite grid values.
    for (double z : dialog.gridZ())
        QVERIFY(std::isfinite(z));
    // Resizing and grabbing forces a full paint of the plot with whatever data was accepted.
    dialog.contourPlot()->resize(400, 300);
    QVERIFY(!dialog.contourPlot()->grab().isNull());
}

void tst_Dialog_Contours::contourMapIsDrawnInColour()
{
    QList<DataType_ResultData> results;
    // Eight stations by nine depths, with resistivity rising linearly along both axes from 20 to
    // 325.
    for (int i = 0; i < 8; ++i) {
        QVector<double> depths, res;
        for (int j = 0; j < 9; ++j) {
            depths.append(-5.0 * j);
            res.append(20.0 + 15.0 * i + 25.0 * j);
        }
        results.append(station(10.0 * i, depths, res));
    }
    Dialog_Contours dialog;
    dialog.onGetContoursData(results, InvParam());
    QwtPlot *plot = dialog.contourPlot();
    plot->resize(600, 400);
    // The right axis carries a colour bar 20 pixels wide.
    QVERIFY(plot->axisEnabled(QwtPlot::yRight));
    QVERIFY(plot->axisWidget(QwtPlot::yRight)->isColorBarEnabled());
    QCOMPARE(plot->axisWidget(QwtPlot::yRight)->colorBarWidth(), 20);
    QCOMPARE(dialog.contourPlot()->spectrogram()->contourLevels().size(), 25);
    // Six or more distinct sampled colours means the map was filled, not left blank or drawn in
    // one shade.
    QVERIFY2(canvasColours(*plot) >= 6, "the contour map is blank or nearly so");
}

void tst_Dialog_Contours::contourLevelsStepFromTruncatedRange_data()
{
    // The expected values follow from truncating both ends and dividing the range by 25 in whole
    // numbers. For example, 12.7 and 512.9 give 12 and 512, and 500 / 25 = 20. From 5.2 to 20.9
    // the range is 15, and 15 / 25 = 0, so all 25 levels sit at 5.
    QTest::addColumn<double>("zLow");
    QTest::addColumn<double>("zHigh");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("step");
    QTest::newRow("12.7 to 512.9") << 12.7 << 512.9 << 12.0 << 20.0;
    QTest::newRow("negative low end") << -30.5 << 70.9 << -30.0 << 4.0;
    QTest::newRow("range below 25") << 5.2 << 20.9 << 5.0 << 0.0;
}

void tst_Dialog_Contours::contourLevelsStepFromTruncatedRange()
{
    QFETCH(double, zLow);
    QFETCH(double, zHigh);
    QFETCH(double, first);
    QFETCH(double, step);
    // A 2 x 2 grid with zLow and zHigh at opposite corners and their midpoint elsewhere, so the
    // data range is exactly zLow to zHigh.
    const QVector<double> x = {0, 10}, y = {0, 10}, z = {zLow, (zLow + zHigh) / 2, (zLow + zHigh) / 2, zHigh};
    QSpectrogramData data;
    data.setData(&x, &y, &z, InvParam());
    const QList<double> levels = data.contourLevels();
    QCOMPARE(levels.size(), 25);
    for (int k = 0; k < 25; ++k)
        QCOMPARE(levels[k], first + k * step);
    // The colour scale runs from the first level up to the truncated high end.
    QCOMPARE(data.interval(Qt::ZAxis).minValue(), first);
    QCOMPARE(data.interval(Qt::ZAxis).maxValue(), std::trunc(zHigh));
}

void tst_Dialog_Contours::surfaceIsBilinearInsideItsBounds()
{
    const QVector<double> x = {0, 10, 20}, y = {-10, 0};
    // Row y = -10 first: 0 10 20, then row y = 0: 30 40 50.
    const QVector<double> z = {0, 10, 20, 30, 40, 50};
    QSpectrogramData data;
    data.setData(&x, &y, &z, InvParam());
    QVERIFY(data.hasSurface());
    // (5, -5) is the centre of the first cell, whose corners hold 0, 10, 30 and 40, so the average
    // is 20.
    QCOMPARE(data.value(5, -5), 20.0);
    QCOMPARE(data.value(20, 0), 50.0);
    // On the bottom row, x = 12 is 0.2 of the way from 10 to 20, giving 12.
    QCOMPARE(data.value(12, -10), 12.0);
    // Points just outside the grid, beyond x = 20 or above y = 0, read as NaN.
    QVERIFY(std::isnan(data.value(20.5, -5)));
    QVERIFY(std::isnan(data.value(5, 0.5)));
    QCOMPARE(data.interval(Qt::XAxis).minValue(), 0.0);
    QCOMPARE(data.interval(Qt::YAxis).minValue(), -10.0);
}

void tst_Dialog_Contours::inconsistentGridsAreRejected_data()
{
    // Each row breaks one rule: the value count differs from columns times rows, there are fewer
    // than two columns, the grid is empty, x decreases, y repeats, or a value is NaN.
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QVector<double>>("z");
    QTest::newRow("too few values") << QVector<double>{0, 10} << QVector<double>{0, 10} << QVector<double>{1, 2, 3};
    QTest::newRow("single column") << QVector<double>{0} << QVector<double>{0, 10} << QVector<double>{1, 2};
    QTest::newRow("empty") << QVector<double>() << QVector<double>() << QVector<double>();
    QTest::newRow("x not increasing") << QVector<double>{10, 0} << QVector<double>{0, 10}
                                      << QVector<double>{1, 2, 3, 4};
    QTest::newRow("repeated y") << QVector<double>{0, 10} << QVector<double>{5, 5} << QVector<double>{1, 2, 3, 4};
    QTest::newRow("NaN value") << QVector<double>{0, 10} << QVector<double>{0, 10}
                               << QVector<double>{1, kNaN, 3, 4};
}

void tst_Dialog_Contours::inconsistentGridsAreRejected()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(QVector<double>, z);
    QSpectrogramData data;
    data.setData(&x, &y, &z, InvParam());
    QVERIFY(!data.hasSurface());
    QVERIFY(std::isnan(data.value(0, 0)));
    // A null axis pointer must also leave the data without a surface rather than dereferencing it.
    data.setData(nullptr, &y, &z, InvParam());
    QVERIFY(!data.hasSurface());

    // The plot must still paint after being given rejected data and a null pointer.
    QContourPlot plot;
    plot.resize(300, 200);
    plot.setContourData(&x, &y, &z, InvParam());
    plot.setContourData(&x, nullptr, &z, InvParam());
    QVERIFY(!plot.grab().isNull());
}

void tst_Dialog_Contours::terrainMasksAboveAndBesideTheGround()
{
    // A 3 x 3 grid holding 50 everywhere, with the ground at -5 between x = 2 and x = 18.
    const QVector<double> x = {0, 10, 20}, y = {-20, -10, 0};
    const QVector<double> z(9, 50.0);
    InvParam param;
    param.TopoUsed = true;
    param.TopoPoints = {{2, -5}, {10, -5}, {18, -5}};
    QSpectrogramData data;
    data.setData(&x, &y, &z, param);
    QVERIFY(data.elevationEnabled());
    // Masked points read 1e-18. This applies at (10, -3), which is above the ground, and at x = 1
    // and x = 19, which are left and right of the topography's ends.
    QCOMPARE(data.value(10, -3), 1e-18);
    QCOMPARE(data.value(1, -15), 1e-18);
    QCOMPARE(data.value(19, -15), 1e-18);
    // A point below the ground and inside its ends keeps the grid's value.
    QVERIFY(qAbs(data.value(10, -15) - 50.0) < 1e-9);
}

void tst_Dialog_Contours::concurrentCallsAgreeWithSerialOnes()
{
    QVector<double> x, y, z;
    for (int i = 0; i < 60; ++i)
        x.append(5.0 * i);
    for (int j = 0; j < 20; ++j)
        y.append(-100.0 + 5.0 * j);
    for (int j = 0; j < y.size(); ++j)
        for (int i = 0; i < x.size(); ++i)
            z.append(100.0 + 50.0 * std::sin(i * 0.37) * std::cos(j * 0.23));
    InvParam param;
    param.TopoUsed = true;
    // With terrain on, some samples near the top are masked, so the threads also run through the
    // masking path.
    param.TopoPoints = {{0, -8}, {150, -2}, {295, -9}};
    QSpectrogramData data;
    data.setData(&x, &y, &z, param);

    const int width = 500, height = 200;
    // Sample (i, j) maps to x = 0.59 i, which is at most 294.41, and y = -100 + 0.5 j. Rows with y
    // above -5 fall outside the grid and give NaN.
    auto sample = [&](int i, int j) { return data.value(i * 0.59, -100.0 + j * 0.5); };
    QVector<double> serial(width * height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            serial[j * width + i] = sample(i, j);

    QVector<double> parallel(width * height);
    const int threadCount = 4;
    QVector<QThread *> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Each thread takes every fourth row, starting at its own index. Threads therefore write
        // disjoint entries of `parallel`, and no locking is needed on it.
        threads.append(QThread::create([&, t] {
            for (int j = t; j < height; j += threadCount)
                for (int i = 0; i < width; ++i)
                    parallel[j * width + i] = sample(i, j);
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        // Each thread must finish before its QThread is deleted and before the results are read.
        thread->wait();
        delete thread;
    }
    for (int k = 0; k < serial.size(); ++k) {
        // NaN never equals itself, so two NaNs count as agreeing.
        const bool same = (std::isnan(serial[k]) && std::isnan(parallel[k])) || serial[k] == parallel[k];
        QVERIFY2(same, qPrintable(QString::number(k)));
    }
}

// Creates the application object and runs every test slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Dialog_Contours)
#include "tst_Dialog_Contours.moc"
