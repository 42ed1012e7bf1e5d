// SPDX-License-Identifier: GPL-3.0-or-later
// What the physical inversion reads of a station: the used gates, their
// averaging windows, their standard errors, the loop geometry and gain with
// their fall-backs, and the refusals (missing geometry, too few gates).
#include "ChannelGateWindows.h"
#include "Data_CalcTimeWindow.h"
#include "PhysicalInversionRunner.h"
#include "ProcessedSurvey.h"
#include "StationSoundingBuilder.h"
#include "SurveyWaveforms.h"

#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

SurveyPlan smallPlan()
{
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = 2;
    plan.recordings = 3;
    plan.loopSide = 100.0;
    plan.recordEnd = 10000.0;
    plan.noise = 0.01;
    plan.receiverGain = 11.0;
    plan.body = false;
    return plan;
}

bool exec(LibKIVO *kivo, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery q(*kivo->Database());
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

class TestStationSounding : public QObject
{
    Q_OBJECT

private slots:
    void windows_data();
    void windows();
    void selectGates_data();
    void selectGates();
    void combinedError_data();
    void combinedError();

    void soundingOfAProcessedStation();
    void geometry_data();
    void geometry();
    void tooFewGatesGiveNoModel();
    void turnOff_data();
    void turnOff();
    void turnOffNotesReachTheResult();
};

// Each row gives a channel time and the last sample time, both in microseconds, plus the expected
// window limits, also in microseconds; mode 0, 1 and 2 are the OV18, Log10 and Log20 tables, as
// the row names show. For example, in "OV18 1 ms" the neighbours 885.8668 and 1165.914 put the
// window at 942.9334 to 1082.957 us.
void TestStationSounding::windows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("channel");
    QTest::addColumn<double>("lastSample");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // Limits are the midpoints to the table's neighbours; the first window
    // opens at 80 us, the last one closes at the last sample.
    QTest::newRow("OV18 first") << 0 << 82.54042 << 10000.0 << 80.0 << (82.54042 + 90.85176) / 2;
    QTest::newRow("OV18 1 ms") << 0 << 1000.0 << 10000.0 << (885.8668 + 1000) / 2 << (1000 + 1165.914) / 2;
    // The last channel's window closes at the given last sample, 10998.4 us, even though that lies
    // past the 10000 us channel.
    QTest::newRow("OV18 last") << 0 << 10000.0 << 10998.4 << (8576.959 + 10000) / 2 << 10998.4;
    QTest::newRow("Log10 last") << 1 << 7943.282 << 9000.0 << (6309.573 + 7943.282) / 2 << 9000.0;
    QTest::newRow("Log20 100 us") << 2 << 100.0 << 10000.0 << (89.12509 + 100) / 2 << (100 + 112.2018) / 2;
    // A time that matches no table entry gets a 0 to 0 window, which windows() must report as
    // invalid.
    QTest::newRow("not in the table") << 0 << 1234.0 << 10000.0 << 0.0 << 0.0;
}

void TestStationSounding::windows()
{
    QFETCH(int, mode);
    QFETCH(double, channel);
    QFETCH(double, lastSample);
    QFETCH(double, start);
    QFETCH(double, end);
    // The channel is passed as a one-element vector, and the limits come back in seconds, so they
    // are scaled by 1e6 before the comparison.
    const QVector<Gate> w = ChannelGateWindows::windows(mode, {channel}, lastSample);
    QCOMPARE(w.size(), 1);
    QCOMPARE(w.first().startS * 1e6, start);
    QCOMPARE(w.first().endS * 1e6, end);
    // The window counts as valid exactly when its expected start is positive, so only the "not in
    // the table" row expects an invalid window.
    QCOMPARE(w.first().isValid(), start > 0.0);
}

void TestStationSounding::selectGates_data()
{
    // The limits are in microseconds and 0 means the range is open on that side; both limits are
    // inclusive.
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QVector<double>>("expectedTimes");
    QTest::newRow("open range") << 0.0 << 0.0 << QVector<double>{100, 400, 500};
    QTest::newRow("from 300 us") << 300.0 << 0.0 << QVector<double>{400, 500};
    // 500 us lies above the 450 us limit, so only 100 and 400 remain.
    QTest::newRow("up to 450 us") << 0.0 << 450.0 << QVector<double>{100, 400};
    QTest::newRow("inclusive limits") << 100.0 << 400.0 << QVector<double>{100, 400};
}

void TestStationSounding::selectGates()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QVector<double>, expectedTimes);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 200: zero, 300: negative, 600: NaN, 700: infinite, 800: NaN time
    const QVector<double> times = {100, 200, 300, 400, 500, 600, 700, nan};
    const QVector<double> values = {5, 0, -1, 3, 2, nan, inf, 1};
    QVector<double> usedValues, usedTimes;
    StationSoundingBuilder::selectGates(values, times, start, end, &usedValues, &usedTimes);
    QCOMPARE(usedTimes, expectedTimes);
    // Values and times are filtered together, so the kept values must stay paired one to one with
    // the kept times.
    QCOMPARE(usedValues.size(), usedTimes.size());
}

void TestStationSounding::combinedError_data()
{
    // The expected error is sqrt(scatter² + (floor·value)²), and a NaN scatter counts as zero. In
    // "3-4-5", the floor term is 0.03·100 = 3, the scatter is 4, and the result is 5.
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("scatter");
    QTest::addColumn<double>("floor");
    QTest::addColumn<double>("expected");
    QTest::newRow("floor alone") << 2.0 << 0.0 << 0.03 << 0.06;
    QTest::newRow("unknown scatter") << 2.0 << std::numeric_limits<double>::quiet_NaN() << 0.03 << 0.06;
    QTest::newRow("3-4-5") << 100.0 << 4.0 << 0.03 << 5.0;
    QTest::newRow("scatter dominates") << 1.0 << 0.5 << 0.0001 << std::sqrt(0.25 + 1e-8);
}

void TestStationSounding::combinedError()
{
    QFETCH(double, value);
    QFETCH(double, scatter);
    QFETCH(double, floor);
    QFETCH(double, expected);
    // The tolerance is relative, 1e-12 of the expected value, so every row must match to rounding.
    QVERIFY(std::fabs(StationSoundingBuilder::combinedError(value, scatter, floor) - expected) <= 1e-12 * expected);
}

void TestStationSounding::soundingOfAProcessedStation()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    Data_Point *point = survey.point(0, 0);
    QVERIFY(point);
    PhysicalInversionSettings settings;
    const StationSounding s = StationSoundingBuilder(survey.kivo(), settings).build(point, 0);
    QVERIFY2(s.isUsable(), qPrintable(s.problem));

    // The gates are the stored OV18 channels, all of them positive here.
    QVector<double> values, times, raw;
    // The stored channel values and times, which the sounding must reproduce unchanged as its
    // observed gates.
    point->GetChannelData(0, values, times, raw, 0.0);
    QCOMPARE(s.timesUs, times);
    QCOMPARE(s.observed, values);
    QCOMPARE(int(s.gates.size()), s.gateCount());
    // Windows in seconds; the last closes at the last sample, at most 10 ms.
    QCOMPARE(s.gates.front().startS, 80e-6);
    // (here the record ends at the 10 ms channel: its window is one-sided.)
    QVERIFY(s.gates.back().endS >= s.timesUs.last() * 1e-6 && s.gates.back().endS <= 10000e-6 + 1e-9);
    QVERIFY(s.gates.back().startS < s.timesUs.last() * 1e-6);
    // Adjacent windows must share their limits: each window starts where the previous one ends,
    // with no gap and no overlap.
    for (std::size_t i = 1; i < s.gates.size(); ++i)
        QCOMPARE(s.gates[i].startS, s.gates[i - 1].endS);

    // Loop, turns, receiver and current as the generator wrote them.
    QCOMPARE(s.loop.loopSideM, 100.0);
    QCOMPARE(s.loop.loopWidthM, 100.0);
    QCOMPARE(s.loop.turns, 1);
    QCOMPARE(s.loop.rxAreaM2, survey.plan().receiverArea);
    // The current is only required to be within 2 % of the plan's current, not equal to it.
    QVERIFY(std::fabs(s.loop.currentA / survey.plan().current - 1.0) < 0.02);
    QCOMPARE(s.gain, 11.0);
    // With V = 11 v / G and a gain of 11, converting to volts gives back the stored value itself.
    QCOMPARE(s.toVolts(values.first()), values.first());
    QCOMPARE(s.recordings, 3);

    // Errors: never below the 3 % floor, and with 1 % noise on three
    // recordings the scatter adds little to it.
    for (int i = 0; i < s.gateCount(); ++i) {
        // The lower bound is the 3 % floor with a 1e-12 relative slack for rounding. The upper
        // bound of 6 % allows a scatter of up to about 5.2 % of the value.
        QVERIFY(s.stdError.at(i) >= 0.03 * s.observed.at(i) * (1 - 1e-12));
        QVERIFY(s.stdError.at(i) <= 0.06 * s.observed.at(i));
    }
}

void TestStationSounding::geometry_data()
{
    // Each row first runs its SQL statements on the survey database; override values of 0 leave
    // the stored geometry in force.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<double>("overrideSide");
    QTest::addColumn<double>("overrideArea");
    QTest::addColumn<QString>("problemNames"); // fields the refusal names; empty: usable
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("gain");

    QTest::newRow("work set of the samples") << QStringList() << 0.0 << 0.0 << QString() << 100.0 << 11.0;
    QTest::newRow("missing side and area")
        << QStringList{"UPDATE Data_WorkSet SET SendCoil_Len = 0, RecvCoil_Size = -1"} << 0.0 << 0.0
        << QStringLiteral("SendCoil_Len,RecvCoil_Size") << 0.0 << 0.0;
    QTest::newRow("overrides fill them in")
        << QStringList{"UPDATE Data_WorkSet SET SendCoil_Len = 0, RecvCoil_Size = -1"} << 80.0 << 40.0 << QString()
        << 80.0 << 11.0;
    // Gain 0 is read as 1, so toVolts(2.0) becomes 22.
    QTest::newRow("gain <= 0 counts as 1")
        << QStringList{"UPDATE Data_WorkSet SET RecvCoil_Gain = 0"} << 0.0 << 0.0 << QString() << 100.0 << 1.0;
    // Work set 999 matches no row, so the first work set supplies the geometry and the results
    // equal those of the first row.
    QTest::newRow("unknown work set: the first one")
        << QStringList{"UPDATE Data_Sample SET Data_WorkSetID = 999"} << 0.0 << 0.0 << QString() << 100.0 << 11.0;
    // Once the work-set table is empty, the project row supplies the values: a 60 m side and a
    // gain of 22, so toVolts(2.0) gives 1.
    QTest::newRow("no work set: the project row")
        << QStringList{"DELETE FROM Data_WorkSet",
                       "UPDATE Data_Project SET SendCoil_Len = 60, SendCoil_Width = 60, RecvCoil_Gain = 22"}
        << 0.0 << 0.0 << QString() << 60.0 << 22.0;
}

void TestStationSounding::geometry()
{
    QFETCH(QStringList, statements);
    QFETCH(double, overrideSide);
    QFETCH(double, overrideArea);
    QFETCH(QString, problemNames);
    QFETCH(double, side);
    QFETCH(double, gain);

    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    for (const QString &statement : statements)
        QVERIFY2(exec(survey.kivo(), statement), qPrintable(statement));
    // The survey is reopened after the direct SQL edits and before the build, so that the builder
    // reads the changed rows.
    QVERIFY(survey.reopen());

    PhysicalInversionSettings settings;
    settings.loopSideM = overrideSide;
    // A single override value sets both the side and the width; the receiver area is overridden on
    // its own.
    settings.loopWidthM = overrideSide;
    settings.rxAreaM2 = overrideArea;
    const StationSounding s = StationSoundingBuilder(survey.kivo(), settings).build(survey.point(0, 0), 0);
    if (!problemNames.isEmpty()) {
        QVERIFY(!s.isUsable());
        for (const QString &name : problemNames.split(QLatin1Char(',')))
            QVERIFY2(s.problem.contains(name), qPrintable(s.problem));
        // Only the side and the area were made invalid, so the refusal must not name the width.
        QVERIFY2(!s.problem.contains(QLatin1String("SendCoil_Width")), qPrintable(s.problem));
        return;
    }
    QVERIFY2(s.isUsable(), qPrintable(s.problem));
    QCOMPARE(s.loop.loopSideM, side);
    QCOMPARE(s.gain, gain);
    // V = 11 v / G
    QCOMPARE(s.toVolts(2.0), 22.0 / gain);
}

void TestStationSounding::tooFewGatesGiveNoModel()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    PhysicalInversionSettings settings;
    // The lower limit is 7000 us, so each of the two stations keeps too few gates.
    settings.startTimeUs = 7000.0; // leaves the 7356 and 8577 us gates (and 10 ms when reached)
    settings.endTimeUs = 9000.0;
    PhysicalInversionRunner runner(survey.kivo(), settings);
    // Stations with too few gates are not inverted: the result lists them as skipped instead of
    // holding models.
    const LineInversionResult result = runner.invertLine(survey.line(0));
    QVERIFY(result.models.isEmpty());
    // Each skipped entry pairs a station name with its reason, and both stations of the plan
    // appear.
    QCOMPARE(result.skipped.size(), 2);
    QCOMPARE(result.skipped.first().first, survey.plan().stationName(0));
    QVERIFY2(result.skipped.first().second.contains(QLatin1String("2 usable gates")),
             qPrintable(result.skipped.first().second));
}

void TestStationSounding::turnOff_data()
{
    using TurnOff = PhysicalInversionSettings::TurnOff;
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("choice");
    QTest::addColumn<double>("rampUs");
    QTest::addColumn<int>("source");
    // A negative value marks the rows whose ramp is compared with the generator's fall rather than
    // with a fixed number.
    QTest::addColumn<double>("expectedRampUs"); // < 0: the generator's ramp
    QTest::addColumn<QString>("note");          // words of the note; empty: none
    QTest::newRow("recorded fall") << QString() << int(TurnOff::Recorded) << 20.0 << int(TurnOffSource::Recording)
                                   << -1.0 << QString();
    QTest::newRow("settings ramp") << QString() << int(TurnOff::Ramp) << 30.0 << int(TurnOffSource::Settings) << 30.0
                                   << QString();
    QTest::newRow("step") << QString() << int(TurnOff::Step) << 30.0 << int(TurnOffSource::Settings) << 0.0
                          << QString();
    QTest::newRow("nothing recorded: the settings' ramp")
        << QStringLiteral("UPDATE Data_Sample SET DATA_SOFF = NULL") << int(TurnOff::Recorded) << 25.0
        << int(TurnOffSource::Settings) << 25.0 << QStringLiteral("no turn-off waveform recorded|linear ramp of 25 us");
    QTest::newRow("flat monitor: a step")
        << QStringLiteral("UPDATE Data_Sample SET DATA_SOFF = zeroblob(800)") << int(TurnOff::Recorded) << 0.0
        << int(TurnOffSource::Settings) << 0.0 << QStringLiteral("flat|step turn-off");
}

void TestStationSounding::turnOff()
{
    QFETCH(QString, statement);
    QFETCH(int, choice);
    QFETCH(double, rampUs);
    QFETCH(int, source);
    QFETCH(double, expectedRampUs);
    QFETCH(QString, note);

    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    if (!statement.isEmpty())
        QVERIFY2(exec(survey.kivo(), statement), qPrintable(statement));
    QVERIFY(survey.reopen());

    PhysicalInversionSettings settings;
    settings.turnOff = PhysicalInversionSettings::TurnOff(choice);
    settings.rampUs = rampUs;
    // The base frequency and the low-pass value must reach the loop unchanged, whichever turn-off
    // source is used.
    settings.baseFrequencyHz = 25.0;
    settings.lowpassHz = 3e5;
    const StationSounding s = StationSoundingBuilder(survey.kivo(), settings).build(survey.point(0, 0), 0);
    QVERIFY2(s.isUsable(), qPrintable(s.problem));
    QCOMPARE(int(s.turnOffSource), source);
    QCOMPARE(s.loop.baseFrequencyHz, 25.0);
    QCOMPARE(s.loop.lowpassHz, 3e5);
    // An empty expected note demands an empty note; otherwise each '|'-separated word must occur
    // in the note.
    if (note.isEmpty())
        QVERIFY2(s.turnOffNote.isEmpty(), qPrintable(s.turnOffNote));
    for (const QString &word : note.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QVERIFY2(s.turnOffNote.contains(word), qPrintable(s.turnOffNote));

    if (source == int(TurnOffSource::Settings)) {
        QCOMPARE(s.rampUs, expectedRampUs);
        // The settings path must produce the same times and currents as a linear ramp of the
        // expected length in seconds; for the step row that is linearRamp(0).
        const TurnOffWaveform expected = TurnOffWaveform::linearRamp(expectedRampUs * 1e-6);
        QCOMPARE(s.loop.turnOff.timesS, expected.timesS);
        QCOMPARE(s.loop.turnOff.current, expected.current);
        return;
    }
    // The generator's fall: its length and its place before the detected
    // turn-off time, to the microsecond of DATA_SOFF's samples.
    const SurveyPlan &plan = survey.plan();
    double startS = 0.0, endS = 0.0;
    // The generator's fall, normalised: endS is negative because the fall ends before the detected
    // turn-off time.
    SurveyWaveforms::normalisedFall(plan, &startS, &endS);
    QVERIFY(endS < 0.0);
    // The ramp read from the recording must be within 1 us of the generator's ramp, and both ends
    // of the fall within 1 us of the normalised times.
    QVERIFY(std::fabs(s.rampUs - plan.turnOffRampUs()) <= 1.0);
    QVERIFY(std::fabs(s.loop.turnOff.timesS.front() - startS) <= 1e-6 + 1e-12);
    QVERIFY(std::fabs(s.loop.turnOff.timesS.back() - endS) <= 1e-6 + 1e-12);
    // The current is normalised so that it falls from 1 to exactly 0.
    QCOMPARE(s.loop.turnOff.current.front(), 1.0);
    QCOMPARE(s.loop.turnOff.current.back(), 0.0);
    qInfo("generator's ramp %.1f us ending %.1f us before the detected time; read %.1f us",
          plan.turnOffRampUs(), -endS * 1e6, s.rampUs);
}

void TestStationSounding::turnOffNotesReachTheResult()
{
    // A line whose monitors recorded nothing: every station is inverted with
    // the settings' ramp, and each is named once among the notes.
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    QVERIFY(exec(survey.kivo(), QStringLiteral("UPDATE Data_Sample SET DATA_SOFF = NULL")));
    QVERIFY(survey.reopen());
    PhysicalInversionSettings settings;
    settings.rampUs = 40.0;
    settings.layers = 8;
    settings.lateral = false;
    // prepareLine builds the soundings and gathers the turn-off notes before any inversion;
    // compute then works only from the prepared job.
    const LineInversionJob job = PhysicalInversionRunner(survey.kivo(), settings).prepareLine(survey.line(0));
    QCOMPARE(job.soundings.size(), 2);
    QCOMPARE(job.notes.size(), 2);
    QCOMPARE(job.notes.first().first, survey.plan().stationName(0));
    // The note names the settings' ramp, 40 us, for each station whose monitor recorded nothing.
    QVERIFY2(job.notes.first().second.contains(QLatin1String("40 us")), qPrintable(job.notes.first().second));
    InversionControl control;
    const LineInversionResult result = PhysicalInversionRunner::compute(job, control);
    // The notes pass from the job to the result unchanged, and each model keeps the 40 us settings
    // ramp as its turn-off source.
    QCOMPARE(result.notes, job.notes);
    QCOMPARE(result.models.size(), 2);
    QCOMPARE(result.models.first().rampUs, 40.0);
    QCOMPARE(int(result.models.first().turnOffSource), int(TurnOffSource::Settings));
}

QTEST_GUILESS_MAIN(TestStationSounding)
#include "tst_stationsounding.moc"
