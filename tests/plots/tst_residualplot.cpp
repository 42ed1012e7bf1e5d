// SPDX-License-Identifier: GPL-3.0-or-later
// The residual plot draws what FitResiduals computes: used gates filled,
// masked ones hollow, on a symmetric axis that holds the largest, over the
// time range of the decay chart.
#include "ResidualPlot.h"

#include <QtCharts/QChart>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

using namespace QtCharts;

namespace {

// Four gates with residuals 2, -2, 0 and 7.5 (worked by hand).
StationModel fourGates()
{
    StationModel m;
    m.topsM = {0.0, 40.0};
    m.resistivityOhmM = {100.0, 30.0};
    m.misfit = 3.9;
    m.timesUs = {100, 200, 400, 800};
    m.observed = {2.0e-3, 1.0e-3, 4e-4, 1.0e-4};
    m.predicted = {1.8e-3, 1.1e-3, 4e-4, 0.25e-4};
    m.stdError = {1e-4, 5e-5, 2e-5, 1e-5};
    return m;
}

QVector<QPointF> pointsOf(const QScatterSeries *s)
{
    return s->pointsVector();
}

} // namespace

class tst_ResidualPlot : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheResiduals();
    void maskedGatesHollow();
    void noModelNoPoints();
    void followsTheDecayTimeAxis();
};

void tst_ResidualPlot::drawsTheResiduals()
{
    ResidualPlot plot;
    plot.setFit(fourGates());
    QCOMPARE(pointsOf(plot.usedPoints()),
             (QVector<QPointF>{{100, 2.0}, {200, -2.0}, {400, 0.0}, {800, 7.5}}));
    QCOMPARE(plot.maskedPoints()->count(), 0);
    // Symmetric, holding 7.5, at a round reach.
    QCOMPARE(plot.residualAxis()->min(), -plot.residualAxis()->max());
    QCOMPARE(plot.residualAxis()->max(), 10.0);
    QVERIFY(plot.chart()->title().contains(QStringLiteral("3.90")));

    // Small residuals keep the +-3 frame around the +-1 band.
    StationModel small = fourGates();
    small.predicted = small.observed;
    plot.setFit(small);
    QCOMPARE(plot.residualAxis()->max(), 3.0);
}

void tst_ResidualPlot::maskedGatesHollow()
{
    ResidualPlot plot;
    plot.setFit(fourGates(), [](double t) { return t == 200.0 || t == 5000.0; });
    QCOMPARE(pointsOf(plot.maskedPoints()), (QVector<QPointF>{{200, -2.0}}));
    QCOMPARE(pointsOf(plot.usedPoints()), (QVector<QPointF>{{100, 2.0}, {400, 0.0}, {800, 7.5}}));
}

void tst_ResidualPlot::noModelNoPoints()
{
    ResidualPlot plot;
    plot.setFit(fourGates());
    plot.setFit(StationModel());
    QCOMPARE(plot.usedPoints()->count(), 0);
    QCOMPARE(plot.maskedPoints()->count(), 0);
    QVERIFY(plot.chart()->title().contains(QStringLiteral("没有物理模型")));
}

void tst_ResidualPlot::followsTheDecayTimeAxis()
{
    QLogValueAxis decayTime;
    decayTime.setRange(20.0, 5000.0);
    ResidualPlot plot;
    plot.followTimeAxis(&decayTime);
    QCOMPARE(plot.timeAxis()->min(), 20.0);
    QCOMPARE(plot.timeAxis()->max(), 5000.0);
    decayTime.setRange(80.0, 20000.0);
    QCOMPARE(plot.timeAxis()->min(), 80.0);
    QCOMPARE(plot.timeAxis()->max(), 20000.0);
}

QTEST_MAIN(tst_ResidualPlot)
#include "tst_residualplot.moc"
