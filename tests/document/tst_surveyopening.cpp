// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a project: the load of its rows, the first-time processing of the
// stations due (order, calibration, read-ahead, cancel, commit gate), and
// what the opening reports instead of asking the user.
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "LoadedSurvey.h"
#include "PointProcessor.h"
#include "ProcessingFeedback.h"
#include "SurveyOpening.h"
#include "SurveyProjectPlan.h"
#include "TemporaryWorkingDirectory.h"

#include <QDir>
#include <QtTest>

#include <memory>

using namespace SurveyProjectPlan;

namespace
{

// A session on a file and what the opening made of it; the survey goes
// before the session it was read from.
struct OpenedSurvey
{
    LibKIVO session;
    SurveyOpening::Result result;

    // Returns false only when the session cannot take the file name; otherwise the opening's
    // result is kept and true is returned, even when no lines were loaded or nothing was
    // committed. The feedback may be left null by tests that do not watch progress.
    bool open(const QString &fileName, ProcessingFeedback *feedback = nullptr)
    {
        if (!session.SetSQLiteName(fileName))
            return false;
        result = SurveyOpening::open(&session, feedback);
        return true;
    }
    // Null when the opening produced no survey, and also when a survey exists but holds no lines
    // collection, as in the missing-row cases.
    KIVO_Collection<Data_Line> *lines() const { return result.survey ? result.survey->lines() : nullptr; }
    // Dereferences lines() without a check, so it is only called after a load that is known to
    // have produced lines.
    Data_Line *line(int index) const { return lines()->at(index); }
    // Names come in the order the line's point collection yields them, so comparing the result
    // checks the load order as well as the set of stations.
    QVector<double> stationNames(int index) const
    {
        QVector<double> names;
        for (const Data_Point *point : *line(index)->refDataPoint())
            names << point->name();
        return names;
    }
};

} // namespace

// Each test writes a project with writeProject into a fresh directory, opens it through
// OpenedSurvey inside a scope, and once that scope has closed the session, reads the file back
// directly to check what was stored.
class TestSurveyOpening : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadProcessesEveryDueStationOnce();
    void missingRowsAreInsertedAndNothingIsLoaded_data();
    void missingRowsAreInsertedAndNothingIsLoaded();
    void calibrationIsAppliedOnce();
    void unreadableCalibrationIsReportedAndSkipped();
    void stationsThatCannotBeProcessedAreLeftForLater();
    void feedbackCountsAndCancelKeepsWholeStations();
    void refusedCommitLeavesEveryStationDue();
    void processedStationsDropTheirWaveforms();
    void readAheadStoresWhatAStationByStationPassStores();

private:
    // Most tests use the default name; tests that need a second file beside it, such as a
    // reference copy, pass their own name in the same directory.
    QString projectFile(const QString &name = QStringLiteral("survey.OROVA")) const { return m_dir->filePath(name); }

    // Created in init and reset in cleanup, so every test function and every data row starts in an
    // empty directory. A relative path, such as the directory made with QDir().mkdir, lands in it.
    std::unique_ptr<OrovaTest::TemporaryWorkingDirectory> m_dir;
};

void TestSurveyOpening::init()
{
    // The calibration file lives in the working directory.
    m_dir = std::make_unique<OrovaTest::TemporaryWorkingDirectory>();
    // A failure here stops the test before its body runs, so no test writes outside the temporary
    // directory.
    QVERIFY(m_dir->isValid());
}

void TestSurveyOpening::cleanup()
{
    // Destroying the directory object here means the next init starts with nothing left from this
    // test.
    m_dir.reset();
}

void TestSurveyOpening::loadProcessesEveryDueStationOnce()
{
    ProjectPlan plan;
    LinePlan one{7.0, 0, 2, stationsNamed({90.0})};
    LinePlan five{3.0, 0, 1, stationsNamed({120.0, 100.0, 110.0, 105.0, 115.0})};
    // Table numbers are 2, 1 and 9. The value 9 is outside 0 to 2 and is ignored, so the line
    // "five" with table 1 sets the mode, which is why SAMPLE_LOG10 is expected below.
    LinePlan none{12.5, 0, 9, {}};
    plan.lines = {one, five, none};
    QVERIFY(writeProject(projectFile(), plan));

    {
        OpenedSurvey project;
        ProcessingFeedback feedback;
        QVERIFY(project.open(projectFile(), &feedback));
        QVERIFY(project.result.committed);
        QVERIFY(project.result.calibrationProblem.isEmpty());
        QCOMPARE(project.lines()->count(), 3);
        QCOMPARE(project.line(0)->name(), 7.0);
        QCOMPARE(project.line(2)->name(), 12.5);
        // The stations are loaded in name order.
        QCOMPARE(project.stationNames(1), (QVector<double>{100.0, 105.0, 110.0, 115.0, 120.0}));
        QVERIFY(project.stationNames(2).isEmpty());
        // The last line whose table number is 0, 1 or 2 sets the table in use.
        QCOMPARE(project.result.survey->mode(), SAMPLE_LOG10);
        // Six stations are due: one on the first line, five on the second and none on the third.
        // Progress reaches the total because nothing cancels.
        QCOMPARE(feedback.total(), 6);
        QCOMPARE(feedback.progress(), 6);
    }

    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    QCOMPARE(stored.size(), 6);
    Data_CalcTimeWindow tables;
    // The list is indexed by mode 0 to 2 in the same order as the blob triples, so tableOf[mode]
    // is the window table that the stored times of that mode must come from.
    const QVector<QVector<double> > tableOf{tables.windowsOV18(), tables.windowsLog10(), tables.windowsLog20()};
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const StoredPoint &p = it.value();
        QCOMPARE(p.isSampled, 1);
        for (int mode = 0; mode < 3; ++mode) {
            // For each mode the blobs are laid out in threes: index 3*mode holds the values,
            // 3*mode+1 a copy of them, and 3*mode+2 the times.
            const QVector<double> values = decode(p.blobs[3 * mode]);
            const QVector<double> times = decode(p.blobs[3 * mode + 2]);
            QVERIFY2(!values.isEmpty(), qPrintable(kBlobColumns[3 * mode]));
            QCOMPARE(values.size(), times.size());
            QCOMPARE(p.blobs[3 * mode + 1], p.blobs[3 * mode]); // first-extracted copy
            // Every stored time has to be one of that mode's window times, so a time computed off
            // the table fails here.
            QVERIFY2(isSubsetOf(times, tableOf[mode]), qPrintable(kBlobColumns[3 * mode + 2]));
            for (double v : values)
                QVERIFY(v >= 0.0);
        }
    }

    // A second open finds nothing to do, even after the samples changed.
    execOnFile(projectFile(), QStringLiteral("UPDATE Data_Sample SET DATA_RECV = ?"),
               {ArrayCodec::encode(QVector<double>(2000, 1.0))});
    {
        // The samples now hold 2000 ones. A reprocessed station would store different blobs, so an
        // unchanged file together with a total of 0 shows that stations marked as sampled are
        // skipped.
        OpenedSurvey project;
        ProcessingFeedback feedback;
        QVERIFY(project.open(projectFile(), &feedback));
        QCOMPARE(feedback.total(), 0);
        QCOMPARE(project.stationNames(1).size(), 5);
    }
    const QMap<double, StoredPoint> again = readPoints(projectFile());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(again.value(it.key()).blobs, it.value().blobs);
}

void TestSurveyOpening::missingRowsAreInsertedAndNothingIsLoaded_data()
{
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<bool>("withWorkSet");
    QTest::addColumn<int>("workSetRowsAfter");
    // Without a project row the load stops before the work sets are read.
    QTest::newRow("neither row") << false << false << 0;
    QTest::newRow("no project row") << false << true << 1;
    // The work-set row is inserted here because the project row exists and the load reaches the
    // work sets.
    QTest::newRow("no work-set row") << true << false << 1;
}

void TestSurveyOpening::missingRowsAreInsertedAndNothingIsLoaded()
{
    QFETCH(bool, withProject);
    QFETCH(bool, withWorkSet);
    QFETCH(int, workSetRowsAfter);

    ProjectPlan plan;
    plan.withProject = withProject;
    plan.withWorkSet = withWorkSet;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({10.0, 20.0})}};
    QVERIFY(writeProject(projectFile(), plan));

    {
        OpenedSurvey project;
        ProcessingFeedback feedback;
        QVERIFY(project.open(projectFile(), &feedback));
        // A survey object is returned even though no lines are loaded, the result is not
        // committed, and no station is counted as due.
        QVERIFY(project.result.survey);
        QVERIFY(!project.lines());
        QVERIFY(!project.result.committed);
        QCOMPARE(feedback.total(), 0);
    }
    // There is one project row in every data row: it is inserted when missing and kept when
    // present.
    QCOMPARE(countRows(projectFile(), QStringLiteral("Data_Project")), 1);
    QCOMPARE(countRows(projectFile(), QStringLiteral("Data_WorkSet")), workSetRowsAfter);
    // Nothing was processed.
    for (const StoredPoint &p : readPoints(projectFile()))
        QCOMPARE(p.isSampled, -1);
}

void TestSurveyOpening::calibrationIsAppliedOnce()
{
    // Two identical stations; the second one counts as calibrated already.
    ProjectPlan plan;
    StationPlan due;
    due.name = 1.0;
    // The station marked done is a copy of the due one, so the two differ only in name and
    // calibration flag. The plain run below shows they produce identical blobs.
    StationPlan done = due;
    done.name = 2.0;
    done.isCalibrated = 1;
    plan.lines = {LinePlan{1.0, 0, 0, {due, done}}};

    // Reference: without a calibration file both come out alike.
    QVERIFY(writeProject(projectFile(QStringLiteral("plain.OROVA")), plan));
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile(QStringLiteral("plain.OROVA"))));
        // A missing calibration file is no problem to report.
        QVERIFY(project.result.calibrationProblem.isEmpty());
    }
    const QMap<double, StoredPoint> plain = readPoints(projectFile(QStringLiteral("plain.OROVA")));
    QCOMPARE(plain.value(1.0).blobs, plain.value(2.0).blobs);
    // Without a calibration file the due station keeps its flag at -1, and no problem is reported.
    QCOMPARE(plain.value(1.0).isCalibrated, -1);

    // The calibration file must be written before the project is opened, because the opening reads
    // it.
    writeCalibration(plan.calibrateNo);
    QVERIFY(writeProject(projectFile(), plan));
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile()));
        QVERIFY(project.result.calibrationProblem.isEmpty());
    }
    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    QCOMPARE(stored.value(1.0).isCalibrated, 1);
    QCOMPARE(stored.value(2.0).isCalibrated, 1);
    // Only the station still due was corrected, and only its early channels.
    QCOMPARE(stored.value(2.0).blobs, plain.value(2.0).blobs);
    // Blob 0 is the mode 0 values. The first value differs but the last matches, so the correction
    // reaches only the early channels.
    const QVector<double> calibrated = decode(stored.value(1.0).blobs[0]);
    const QVector<double> uncalibrated = decode(plain.value(1.0).blobs[0]);
    QCOMPARE(calibrated.size(), uncalibrated.size());
    QVERIFY(calibrated.first() != uncalibrated.first());
    QCOMPARE(calibrated.last(), uncalibrated.last());

    // A station processed again later is not corrected a second time.
    execOnFile(projectFile(), QStringLiteral("UPDATE Data_Point SET IsSampled = -1"), {});
    {
        // Every station is due again, but station 1.0 already has its calibration flag at 1. Its
        // output then equals the uncalibrated plain output, which shows the correction is skipped
        // rather than applied on top of earlier data.
        OpenedSurvey project;
        QVERIFY(project.open(projectFile()));
    }
    const QMap<double, StoredPoint> reprocessed = readPoints(projectFile());
    QCOMPARE(reprocessed.value(1.0).isSampled, 1);
    QCOMPARE(reprocessed.value(1.0).blobs, plain.value(1.0).blobs);
}

void TestSurveyOpening::unreadableCalibrationIsReportedAndSkipped()
{
    ProjectPlan plan;
    // The calibration number X7 leads the opening to look for calibrate-X7, which the next step
    // creates as a directory.
    plan.calibrateNo = QStringLiteral("X7");
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({1.0, 2.0})}};
    QVERIFY(writeProject(projectFile(), plan));
    // A directory of that name exists but cannot be read as a file.
    QVERIFY(QDir().mkdir(QStringLiteral("calibrate-X7")));

    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile()));
        // The line is still loaded and the processing still committed; only the calibration is
        // skipped.
        QCOMPARE(project.lines()->count(), 1);
        // Reported as a value; the one who opened shows it.
        QCOMPARE(project.result.calibrationProblem,
                 QStringLiteral("标定文件-calibrate-X7无法打开，将不会对数据进行标定 !"));
        QVERIFY(project.result.committed);
    }
    // Every station was processed, and none was marked as calibrated.
    for (const StoredPoint &p : readPoints(projectFile())) {
        QCOMPARE(p.isSampled, 1);
        QCOMPARE(p.isCalibrated, -1);
    }
}

void TestSurveyOpening::stationsThatCannotBeProcessedAreLeftForLater()
{
    ProjectPlan plan;
    StationPlan normal;
    normal.name = 1.0;
    StationPlan unusedSamples = normal;
    unusedSamples.name = 2.0;
    unusedSamples.sampleUse = 0;
    StationPlan noSamples = normal;
    noSamples.name = 3.0;
    noSamples.samples = 0;
    StationPlan timeStation = normal;
    timeStation.name = 4.0;
    timeStation.type = 1;
    // The four stations differ from the normal one in a single field each: unused samples, no
    // samples, or a station type of 1.
    plan.lines = {LinePlan{1.0, 0, 0, {normal, unusedSamples, noSamples, timeStation}}};
    QVERIFY(writeProject(projectFile(), plan));

    ProcessingFeedback feedback;
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile(), &feedback));
        QCOMPARE(project.stationNames(0).size(), 4);
    }
    // The stations with unused samples or no samples are counted as due but produce nothing. Only
    // station 1.0 ends up sampled.
    QCOMPARE(feedback.total(), 3); // the TYPE 1 station is never due
    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    QCOMPARE(stored.value(1.0).isSampled, 1);
    for (double name : {2.0, 3.0, 4.0}) {
        // A station that could not be processed keeps its flag at -1 and gets no blob, so it stays
        // due.
        QCOMPARE(stored.value(name).isSampled, -1);
        for (const QByteArray &blob : stored.value(name).blobs)
            QVERIFY(blob.isEmpty());
    }

    // Tried again at the next open.
    ProcessingFeedback second;
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile(), &second));
    }
    // Station 1.0 is done and the type 1 station is never due, which leaves the two stations that
    // failed before.
    QCOMPARE(second.total(), 2);
}

void TestSurveyOpening::feedbackCountsAndCancelKeepsWholeStations()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, evenlySpaced(3, 10.0, 10.0)},
                  LinePlan{2.0, 0, 0, evenlySpaced(3, 100.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    ProcessingFeedback feedback;
    QList<int> reported;
    // The lambda runs on each progress signal and cancels once two stations are done. The expected
    // list {0, 1, 2} shows one report before the first station, one after each finished station,
    // and none after the cancel.
    connect(&feedback, &ProcessingFeedback::progressChanged, &feedback, [&](int progress, int total) {
        reported << progress;
        QCOMPARE(total, 6);
        if (progress == 2)
            feedback.cancel();
    });
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile(), &feedback));
        // Every line is loaded whatever was processed.
        QCOMPARE(project.stationNames(1).size(), 3);
        // Cancelling still commits the stations that were finished.
        QVERIFY(project.result.committed);
    }
    QCOMPARE(reported, (QList<int>{0, 1, 2}));

    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    int processed = 0;
    // Each station has either all of its blobs or none, so a cancel never leaves a station half
    // written.
    for (const StoredPoint &p : stored) {
        bool allBlobs = true;
        bool noBlob = true;
        for (const QByteArray &blob : p.blobs) {
            allBlobs &= !blob.isEmpty();
            noBlob &= blob.isEmpty();
        }
        if (p.isSampled == 1) {
            QVERIFY(allBlobs);
            ++processed;
        } else {
            QCOMPARE(p.isSampled, -1);
            QVERIFY(noBlob);
        }
    }
    QCOMPARE(processed, 2);
    QCOMPARE(stored.value(10.0).isSampled, 1);
    QCOMPARE(stored.value(20.0).isSampled, 1);

    ProcessingFeedback rest;
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile(), &rest));
    }
    // 4 is the 6 stations minus the 2 processed before the cancel. The second open runs them all,
    // so progress matches total.
    QCOMPARE(rest.total(), 4);
    QCOMPARE(rest.progress(), 4);
    for (const StoredPoint &p : readPoints(projectFile()))
        QCOMPARE(p.isSampled, 1);
}

void TestSurveyOpening::refusedCommitLeavesEveryStationDue()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, evenlySpaced(3, 10.0, 10.0)}};
    QVERIFY(writeProject(projectFile(), plan));

    ProcessingFeedback feedback;
    int asked = 0;
    // Refusing the commit: the gate is asked once, after processing, and returning false skips the
    // runner entirely.
    feedback.setCommitGate([&asked] {
        ++asked;
        return false;
    });
    bool ran = false;
    // The runner wraps the commit and passes its result back, so a call to it can be detected.
    feedback.setCommitRunner([&ran](const ProcessingFeedback::Commit &commit) {
        ran = true;
        return commit();
    });
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile(), &feedback));
        // All three stations were processed in memory before the gate refused, so progress is full
        // while nothing is committed.
        QCOMPARE(feedback.progress(), 3);
        QVERIFY(!project.result.committed);
        // The stations stay loaded for the tree, unprocessed in the file.
        QCOMPARE(project.stationNames(0).size(), 3);
    }
    QCOMPARE(asked, 1);
    QVERIFY(!ran);
    // After the refusal the file is exactly as written: every flag is -1 and every blob is empty.
    for (const StoredPoint &p : readPoints(projectFile())) {
        QCOMPARE(p.isSampled, -1);
        for (const QByteArray &blob : p.blobs)
            QVERIFY(blob.isEmpty());
    }

    // Let through, the same stations are processed and committed by the runner.
    ProcessingFeedback second;
    // With the gate letting the commit through, the runner is called and its return value decides
    // whether the result counts as committed.
    second.setCommitGate([] { return true; });
    second.setCommitRunner([&ran](const ProcessingFeedback::Commit &commit) {
        ran = true;
        return commit();
    });
    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile(), &second));
        QVERIFY(project.result.committed);
    }
    QVERIFY(ran);
    for (const StoredPoint &p : readPoints(projectFile()))
        QCOMPARE(p.isSampled, 1);
}

void TestSurveyOpening::processedStationsDropTheirWaveforms()
{
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({1.0, 2.0})}};
    // The first station gets 3 samples; the second keeps the plan default, which the check below
    // expects to be 1.
    plan.lines[0].stations[0].samples = 3;
    QVERIFY(writeProject(projectFile(), plan));

    // The session stays open for the rest of the test because the in-memory points and samples are
    // inspected, not the file.
    OpenedSurvey project;
    QVERIFY(project.open(projectFile()));
    Data_Line *line = project.line(0);
    for (int p = 0; p < 2; ++p) {
        Data_Point *point = line->refDataPoint()->at(p);
        QCOMPARE(point->isSampled(), 1);
        KIVO_Collection<Data_Sample> *samples = point->refDataSample();
        QCOMPARE(samples->count(), p == 0 ? 3 : 1);
        for (const Data_Sample *sample : *samples) {
            // After processing, each sample's waveform is neither held as lazily loaded nor kept
            // in memory.
            QVERIFY(!sample->isLazyLoaded());
            QVERIFY(sample->dataRecv().isEmpty());
            // They still read back on demand, with the shared detector.
            QVERIFY(point->calc());
            QCOMPARE(sample->calc(), point->calc());
        }
        // The means match the constants the plan writes, so they survive the dropped waveforms.
        QCOMPARE(point->GetMeanCurrent(), kCurrent);
        QCOMPARE(point->GetMeanOffTime(), kTurnOff);
    }
    // The points share the detector held by the survey itself.
    QCOMPARE(line->refDataPoint()->at(0)->calc(), project.result.survey->calc());
}

void TestSurveyOpening::readAheadStoresWhatAStationByStationPassStores()
{
    // Stations of differing sample counts and amplitudes, names out of
    // order, stations that are not due in between, and a calibration.
    ProjectPlan plan;
    LinePlan first{1.0, 0, 0, stationsNamed({130.0, 100.0, 120.0, 110.0})};
    LinePlan second{2.0, 0, 1, evenlySpaced(5, 200.0, 5.0)};
    for (int i = 0; i < first.stations.size(); ++i) {
        // Station i gets i+1 samples and a growing amplitude; for example index 3, named 110.0,
        // gets 4 samples and amplitude 1.0 + 0.37 * 3 = 2.11.
        first.stations[i].samples = 1 + i;
        first.stations[i].amplitude = 1.0 + 0.37 * i;
    }
    // Index 2 is station 120.0, which is already processed and is therefore skipped by both
    // passes.
    first.stations[2].isSampled = 1; // already processed
    second.stations[1].type = 1;     // never processed
    second.stations[3].samples = 4;
    second.stations[3].sampleUse = 0;
    second.stations[4].samples = 3;
    plan.lines = {first, second};
    writeCalibration(plan.calibrateNo);
    QVERIFY(writeProject(projectFile(), plan));
    const QString reference = projectFile(QStringLiteral("reference.OROVA"));
    // The reference is copied before the opening changes the file, so both passes start from the
    // same bytes.
    QVERIFY(QFile::copy(projectFile(), reference));

    {
        OpenedSurvey project;
        QVERIFY(project.open(projectFile()));
    }

    // The same stations, one after the other, each reading its own rows.
    {
        LibKIVO session;
        QVERIFY(session.SetSQLiteName(reference));
        // The row types are registered on the bare session before any collection of them is built.
        for (const QMetaObject *meta : {&Data_Project::staticMetaObject, &Data_Line::staticMetaObject,
                                        &Data_Point::staticMetaObject, &Data_Sample::staticMetaObject,
                                        &Data_WorkSet::staticMetaObject})
            session.RegisterObject(*meta);
        Data_Calc calc(nullptr);
        Data_CalcTimeWindow tables(nullptr);
        QVector<double> calTimes, calValues;
        // The result is CalibrationLoaded because the calibration file was written above; its
        // times and values feed the processor.
        QCOMPARE(calc.loadCalibration(calTimes, calValues, plan.calibrateNo), Data_Calc::CalibrationLoaded);
        PointProcessor processor(&calc, &tables);
        processor.setCalibration(calTimes, calValues);
        // One transaction around the whole pass, committed at the end, mirrors a single commit by
        // the opening.
        session.transaction();
        KIVO_Collection<Data_Line> lines(&session);
        for (Data_Line *line : lines) {
            KIVO_Collection<Data_Point> *points = line->refDataPoint();
            // Ordering by NAME reproduces the name order in which the opening loads and processes
            // stations.
            points->setOrderBy(QStringLiteral("NAME"));
            // The line is given the detector so that its points can reach it during processing.
            line->setCalc(&calc);
            for (Data_Point *point : *points)
                processor.process(point, line->name());
        }
        session.commit();
    }

    const QMap<double, StoredPoint> stored = readPoints(projectFile());
    const QMap<double, StoredPoint> expected = readPoints(reference);
    // 9 stations in total: 4 on the first line and 5 on the second.
    QCOMPARE(stored.size(), 9);
    QCOMPARE(stored.keys(), expected.keys());
    int processed = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const StoredPoint &p = stored.value(it.key());
        QCOMPARE(p.isSampled, it.value().isSampled);
        QCOMPARE(p.isCalibrated, it.value().isCalibrated);
        QVERIFY2(p.blobs == it.value().blobs, qPrintable(QString::number(it.key())));
        // A station that was marked as sampled in the plan has no blobs, so counting only a
        // non-empty first blob leaves it out, giving 9 - 3 = 6.
        if (p.isSampled == 1 && !p.blobs.first().isEmpty())
            ++processed;
    }
    // All but the station processed before, the TYPE 1 station and the one
    // whose samples are all unused.
    QCOMPARE(processed, 6);
}

QTEST_GUILESS_MAIN(TestSurveyOpening)
#include "tst_surveyopening.moc"
