// SPDX-License-Identifier: GPL-3.0-or-later
// The misfit profile as drawn: a line per run of modelled stations, markers
// by the fit's status, the target chi = 1, the station axis of the section
// above, and the read-out under the mouse.
#include "MisfitProfilePlot.h"

#include <QtTest>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>

namespace {

StationModel model(int pointId, double station, double chi, bool converged = true)
{
    StationModel m;
    m.pointId = pointId;
    m.stationName = station;
    m.topsM = {0.0, 50.0};
    m.resistivityOhmM = {100.0, 20.0};
    m.misfit = chi;
    m.converged = converged;
    m.fingerprint = QByteArrayLiteral("stored");
    return m;
}

QVector<double> xs(const QwtPlotCurve *c)
{
    QVector<double> v;
    for (size_t i = 0; i < c->dataSize(); ++i)
        v.append(c->sample(int(i)).x());
    return v;
}

} // namespace

class tst_MisfitProfilePlot : public QObject
{
    Q_OBJECT

private slots:
    void gapsStatusAndTarget();
    void unsavedModelRinged();
    void followsTheSectionAxis();
    void readout_data();
    void readout();
};

void tst_MisfitProfilePlot::gapsStatusAndTarget()
{
    MisfitProfilePlot plot;
    plot.setStations({0, 10, 20, 30, 40, 50});
    // 30 has no model: the line through the others breaks there.
    plot.setModels({model(1, 0, 0.9), model(2, 10, 1.4), model(3, 20, 6.0, false), model(5, 40, 1.1),
                    model(6, 50, 0.0)});
    QCOMPARE(plot.runCurves().size(), 2);
    QCOMPARE(xs(plot.runCurves().at(0)), (QVector<double>{0, 10, 20}));
    QCOMPARE(xs(plot.runCurves().at(1)), (QVector<double>{40, 50}));
    QCOMPARE(xs(plot.convergedCurve()), (QVector<double>{0, 10, 40, 50}));
    QCOMPARE(xs(plot.stoppedCurve()), (QVector<double>{20}));
    QCOMPARE(plot.pendingCurve()->dataSize(), size_t(0));
    QCOMPARE(plot.targetLine()->yValue(), 1.0);
    // The axis holds every chi and the target; chi = 0 sits on its floor.
    const QwtInterval y = plot.axisInterval(QwtPlot::yLeft);
    QVERIFY(y.minValue() <= 0.5 && y.maxValue() >= 6.0);
    QCOMPARE(plot.convergedCurve()->sample(3).y(), y.minValue());
    QVERIFY(dynamic_cast<const QwtLogScaleEngine *>(plot.axisScaleEngine(QwtPlot::yLeft)));

    // New models replace the old drawing.
    plot.setModels({model(1, 0, 2.0)});
    QCOMPARE(plot.runCurves().size(), 1);
    QCOMPARE(plot.stoppedCurve()->dataSize(), size_t(0));
}

void tst_MisfitProfilePlot::unsavedModelRinged()
{
    MisfitProfilePlot plot;
    plot.setStations({0, 10, 20});
    plot.setModels({model(1, 0, 0.9), model(2, 10, 3.0)});
    StationModel edited = model(2, 10, 1.2);
    edited.fingerprint = QByteArrayLiteral("edited");
    plot.setPendingModel(edited);
    QCOMPARE(xs(plot.pendingCurve()), (QVector<double>{10}));
    QCOMPARE(plot.pendingCurve()->sample(0).y(), 1.2);
    QCOMPARE(plot.profile().stations().at(1).chi, 1.2);
    // Back to the stored values (an undo, a discard): the stored model again.
    plot.setPendingModel(model(2, 10, 3.0));
    QCOMPARE(plot.pendingCurve()->dataSize(), size_t(0));
    QCOMPARE(plot.profile().stations().at(1).chi, 3.0);
}

void tst_MisfitProfilePlot::followsTheSectionAxis()
{
    QwtPlot section;
    section.setAxisScale(QwtPlot::xBottom, 100.0, 250.0);
    section.replot();
    MisfitProfilePlot plot;
    plot.followStationAxisOf(&section);
    plot.setStations({120, 130});
    plot.setModels({model(1, 120, 1.0)});
    QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom), section.axisScaleDiv(QwtPlot::xBottom));
    // A zoom or pan of the section (any change of its scale) is followed.
    section.setAxisScale(QwtPlot::xBottom, 110.0, 140.0, 10.0);
    section.replot();
    QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom), section.axisScaleDiv(QwtPlot::xBottom));
    QCOMPARE(plot.axisInterval(QwtPlot::xBottom).minValue(), 110.0);
}

void tst_MisfitProfilePlot::readout_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("converged") << 0.0 << QStringLiteral("测点 0    χ 0.94");
    QTest::newRow("stopped") << 20.0 << QStringLiteral("测点 20    χ 6.00    未收敛（迭代上限或停滞）");
    QTest::newRow("no model") << 30.0 << QStringLiteral("测点 30    没有模型");
    QTest::newRow("between stations") << 35.0 << QString();
}

void tst_MisfitProfilePlot::readout()
{
    QFETCH(double, x);
    QFETCH(QString, expected);
    MisfitProfilePlot plot;
    plot.resize(600, 140);
    plot.setStations({0, 10, 20, 30, 40});
    plot.setModels({model(1, 0, 0.94), model(2, 10, 1.4), model(3, 20, 6.0, false), model(5, 40, 1.1)});
    plot.setAxisScale(QwtPlot::xBottom, -5.0, 45.0);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    const int px = qRound(plot.transform(QwtPlot::xBottom, x));
    QCOMPARE(plot.readoutWidget(), static_cast<QWidget *>(plot.canvas()));
    QCOMPARE(plot.readoutAt(QPoint(px, 40)), expected);
}

QTEST_MAIN(tst_MisfitProfilePlot)
#include "tst_misfitprofileplot.moc"
