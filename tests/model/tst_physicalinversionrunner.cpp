// SPDX-License-Identifier: GPL-3.0-or-later
// The line call with its feedback: progress reaches the total, a cancel stops
// the run between iterations, and what is stored afterwards is per station
// either the model it had before or a whole new one.
#include "FitResiduals.h"
#include "PhysicalInversionRunner.h"
#include "ProcessedSurvey.h"
#include "ProcessingFeedback.h"
#include "StationModelStore.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

SurveyPlan linePlan()
{
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = 6;
    plan.recordings = 2;
    plan.loopSide = 100.0;
    plan.recordEnd = 10000.0;
    plan.noise = 0.01;
    plan.body = true;
    plan.bodyResistivity = 20.0;
    plan.pointNoStep = 50.0;
    return plan;
}

} // namespace

class TestPhysicalInversionRunner : public QObject
{
    Q_OBJECT

private slots:
    void progressReachesTheTotal_data();
    void progressReachesTheTotal();
    void cancelKeepsEachStationWhole_data();
    void cancelKeepsEachStationWhole();
    void residualsExplainTheMisfit();
};

void TestPhysicalInversionRunner::progressReachesTheTotal_data()
{
    QTest::addColumn<bool>("lateral");
    QTest::newRow("each station alone") << false;
    QTest::newRow("laterally constrained") << true;
}

void TestPhysicalInversionRunner::progressReachesTheTotal()
{
    QFETCH(bool, lateral);
    ProcessedSurvey survey(linePlan());
    QVERIFY(survey.isReady());
    PhysicalInversionSettings settings;
    settings.layers = 15;
    settings.lateral = lateral;
    ProcessingFeedback feedback;
    QSignalSpy spy(&feedback, &ProcessingFeedback::progressChanged);
    const LineInversionResult result = PhysicalInversionRunner(survey.kivo(), settings).invertLine(survey.line(0), &feedback);
    QVERIFY(!result.canceled);
    QCOMPARE(result.models.size(), 6);
    QVERIFY(feedback.total() > 0);
    QCOMPARE(feedback.progress(), feedback.total());
    QVERIFY(spy.count() >= 1);
    for (int s = 1; s < result.models.size(); ++s)
        QVERIFY(result.models.at(s - 1).stationName < result.models.at(s).stationName);
    QCOMPARE(StationModelStore(survey.kivo()).loadLine(survey.line(0)->id(), 0).size(), 6);
}

// The residuals the point view draws against the misfit the solver reports:
// the solver's chi (least squares) is the root mean square of its residuals
// on logarithms, (ln d - ln f) d / sigma, which the plotted (d - f) / sigma
// equal to first order; with errors of a few per cent the two agree closely.
void TestPhysicalInversionRunner::residualsExplainTheMisfit()
{
    ProcessedSurvey survey(linePlan());
    QVERIFY(survey.isReady());
    PhysicalInversionSettings settings;
    settings.layers = 15;
    settings.lateral = false;
    settings.robust = false;
    const LineInversionResult result = PhysicalInversionRunner(survey.kivo(), settings).invertLine(survey.line(0));
    QCOMPARE(result.models.size(), 6);
    for (const StationModel &m : result.models) {
        const FitResiduals r = FitResiduals::ofModel(m);
        QCOMPARE(r.count(), m.observed.size());
        QCOMPARE(r.skippedGates, 0);
        double sum = 0.0;
        for (double v : r.residuals)
            sum += v * v;
        const double rms = std::sqrt(sum / r.count());
        QVERIFY2(std::abs(rms - m.misfit) <= 0.05 * m.misfit + 0.02,
                 qPrintable(QStringLiteral("station %1: rms %2, chi %3").arg(m.stationName).arg(rms).arg(m.misfit)));
    }
}

void TestPhysicalInversionRunner::cancelKeepsEachStationWhole_data()
{
    QTest::addColumn<bool>("lateral");
    QTest::newRow("each station alone") << false;
    QTest::newRow("laterally constrained") << true;
}

void TestPhysicalInversionRunner::cancelKeepsEachStationWhole()
{
    QFETCH(bool, lateral);
    ProcessedSurvey survey(linePlan());
    QVERIFY(survey.isReady());

    // Old models: a quick run with few layers.
    PhysicalInversionSettings oldSettings;
    oldSettings.layers = 5;
    oldSettings.lateral = false;
    const LineInversionResult old = PhysicalInversionRunner(survey.kivo(), oldSettings).invertLine(survey.line(0));
    QCOMPARE(old.models.size(), 6);

    // A second run, canceled as soon as it reports progress (each station
    // alone: the stations finished by then are stored), or from the start
    // (a line converges in a few iterations; the cancel must reach it
    // before its first one to be sure to be seen).
    PhysicalInversionSettings settings;
    settings.layers = 25;
    settings.lateral = lateral;
    settings.threads = 1;
    ProcessingFeedback feedback;
    connect(&feedback, &ProcessingFeedback::progressChanged, &feedback, [&feedback](int progress, int) {
        if (progress > 0)
            feedback.cancel();
    });
    if (lateral)
        feedback.cancel();
    const LineInversionResult result = PhysicalInversionRunner(survey.kivo(), settings).invertLine(survey.line(0), &feedback);
    QVERIFY(result.canceled);
    QVERIFY(result.models.size() < 6);

    QVERIFY(survey.reopen());
    const QHash<int, StationModel> stored = StationModelStore(survey.kivo()).loadLine(survey.line(0)->id(), 0);
    QCOMPARE(stored.size(), 6);
    int renewed = 0;
    for (const StationModel &m : stored) {
        // Old (5 layers) or new (25 layers), each with its own predicted gates.
        QVERIFY(m.layerCount() == 5 || m.layerCount() == 25);
        QCOMPARE(m.topsM.size(), m.layerCount());
        QCOMPARE(m.settings.layers, m.layerCount());
        QCOMPARE(m.predicted.size(), m.observed.size());
        if (m.layerCount() == 25)
            ++renewed;
    }
    QCOMPARE(renewed, result.models.size());
    if (lateral)
        QCOMPARE(renewed, 0); // the line is one system: a canceled run stores nothing
}

QTEST_GUILESS_MAIN(TestPhysicalInversionRunner)
#include "tst_physicalinversionrunner.moc"
