// SPDX-License-Identifier: GPL-3.0-or-later
// A physical survey written by the generator and processed by the
// workstation's own first-time processing (PointProcessor: stack, cut at the
// turn-off, smooth, |v/11|, calibration, three window tables) stores exactly
// the convention of the units: channel = G * V / 11, V = A_rx mu0 |dh_z/dt|
// averaged over the channel's window, from the loop geometry, gain and
// current the project stores, for the current's fall that DATA_SOFF records
// (its times counted from the detected turn-off time). References: the
// step-off of the inversion's forward model convolved with the generator's
// fall by an independent quadrature (FallResponse); and the inversion's
// forward model given the fall the workstation reads from DATA_SOFF
// (RecordedTurnOff), once that model honours LoopSystem::turnOff.
#include "CentralLoopResponse.h"
#include "FallResponse.h"
#include "RecordedTurnOff.h"
#include "SurveyWaveforms.h"
#include "ChannelWindows.h"
#include "SurveyPlan.h"
#include "SurveyWriter.h"

#include "ArrayCodec.h"
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "PointProcessor.h"
#include "TEMSampleMODES.h"

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace {

struct StoredStation
{
    double current = 0;
    QVector<double> offWave; // DATA_SOFF of the first recording
    double offFs = 0, offTimeUs = 0;
    QVector<QVector<double> > values, times; // per table
};

// Opens the project as the workstation does, processes every station once
// and returns the stored channels. The calibration file is looked up in the
// working directory.
QList<StoredStation> processProject(const QString &file)
{
    QList<StoredStation> stations;
    Data_Calc calc;
    Data_CalcTimeWindow timeWindow;
    LibKIVO session;
    if (!session.SetSQLiteName(file))
        return stations;
    session.RegisterObject(Data_Project::staticMetaObject);
    session.RegisterObject(Data_Line::staticMetaObject);
    session.RegisterObject(Data_Point::staticMetaObject);
    session.RegisterObject(Data_Sample::staticMetaObject);
    session.RegisterObject(Data_WorkSet::staticMetaObject);
    KIVO_Collection<Data_Project> projects(&session);
    if (projects.count() == 0)
        return stations;
    const QString calibrateNo = projects.at(0)->calibrateNo();
    QVector<double> calTimes, calValues;
    calc.loadCalibration(calTimes, calValues, calibrateNo);
    PointProcessor processor(&calc, &timeWindow);
    processor.setCalibration(calTimes, calValues);

    KIVO_Collection<Data_Line> lines(&session);
    session.transaction();
    for (Data_Line *line : lines) {
        line->db_ref();
        line->setCalc(&calc);
        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        points->setOrderBy(QStringLiteral("NAME"));
        for (Data_Point *point : *points) {
            point->db_ref();
            if (processor.process(point, line->name()) != PointProcessor::Processed)
                continue;
            StoredStation s;
            s.current = point->GetMeanCurrent();
            KIVO_Collection<Data_Sample> *samples = point->refDataSample();
            if (samples && samples->count() > 0) {
                Data_Sample *first = samples->at(0);
                first->update();
                s.offWave = ArrayCodec::decode(first->dataSoff());
                s.offFs = first->sampleOffFs();
                // Every recording of a generated station has the same turn-off.
                s.offTimeUs = calc.detectOffTime(s.offFs, first->dataSoff());
            }
            for (int mode : {SAMPLE_OV18, SAMPLE_LOG10, SAMPLE_LOG20}) {
                QVector<double> values, times, raw;
                point->GetChannelData(mode, values, times, raw, 0.0);
                s.values.append(values);
                s.times.append(times);
            }
            stations.append(s);
        }
        line->commit();
    }
    session.commit();
    return stations;
}

struct StoredGeometry
{
    double side = 0, width = 0, turns = 0, rxArea = 0, gain = 0;
};

StoredGeometry workSetGeometry(const QString &file)
{
    StoredGeometry g;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("geometry"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT SendCoil_Len, SendCoil_Width, SendCoil_Turns, RecvCoil_Size, "
                                      "RecvCoil_Gain FROM Data_WorkSet ORDER BY ID LIMIT 1"))
                && q.next())
                g = {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                     q.value(4).toDouble()};
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("geometry"));
    return g;
}

// Whether CentralLoopResponse convolves with LoopSystem::turnOff: a 50 us
// ramp changes the response at 20 us by far more than a percent.
bool forwardModelHonoursTurnOff()
{
    LoopSystem system;
    system.loopSideM = system.loopWidthM = 100.0;
    system.rxAreaM2 = 1.0;
    system.currentA = 1.0;
    LayeredEarth earth;
    earth.resistivityOhmM = {100.0};
    const std::vector<Gate> gates = {{20e-6, 20e-6}};
    const double step = CentralLoopResponse(system, gates).voltages(earth).at(0);
    system.turnOff = TurnOffWaveform::linearRamp(50e-6);
    const double ramp = CentralLoopResponse(system, gates).voltages(earth).at(0);
    return std::fabs(ramp / step - 1.0) > 0.05;
}

} // namespace

class tst_PhysicalSurvey : public QObject
{
    Q_OBJECT

private slots:
    void storedChannelsAreWindowMeans_data();
    void storedChannelsAreWindowMeans();
};

void tst_PhysicalSurvey::storedChannelsAreWindowMeans_data()
{
    QTest::addColumn<QString>("layers");
    QTest::addColumn<double>("gain");
    QTest::addColumn<bool>("calibration");
    QTest::newRow("half-space, gain 11") << QStringLiteral("100") << 11.0 << false;
    QTest::newRow("three layers, gain 4, calibrated") << QStringLiteral("100:40,20:80,300") << 4.0 << true;
}

void tst_PhysicalSurvey::storedChannelsAreWindowMeans()
{
    QFETCH(QString, layers);
    QFETCH(double, gain);
    QFETCH(bool, calibration);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = 1;
    plan.recordings = 2;
    plan.uniformSampling = true;
    plan.recordEnd = 10000.0;
    plan.noise = 0.0;
    plan.body = false;
    plan.loopSide = 100.0;
    plan.loopTurns = 2.0;
    plan.receiverArea = 40.0;
    plan.receiverGain = gain;
    plan.current = 10.0;
    plan.earth = SurveyPlan::LayeredEarth;
    plan.host = EarthModel();
    const QStringList parts = layers.split(QLatin1Char(','));
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList p = parts[i].split(QLatin1Char(':'));
        plan.host.resistivities.append(p[0].toDouble());
        if (p.size() > 1)
            plan.host.thicknesses.append(p[1].toDouble());
    }
    plan.selfTransient = calibration;
    plan.calibrateNo = QStringLiteral("0003");

    const QString file = dir.filePath(QStringLiteral("physical.OROVA"));
    SurveyWriter writer(plan);
    QVERIFY2(writer.write(file), qPrintable(writer.errorString()));
    if (calibration) {
        QVERIFY(writer.writeCalibration(dir.filePath(SurveyWriter::calibrationFileName(plan))));
        QVERIFY(writer.plan().selfTransientAmplitude > 0.0);
    }

    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QList<StoredStation> stations = processProject(file);
    QDir::setCurrent(previous);
    QCOMPARE(stations.size(), 1);

    // The convention, from what the project stores.
    const StoredGeometry g = workSetGeometry(file);
    QCOMPARE(g.gain, gain);
    LoopSystem system;
    system.loopSideM = g.side;
    system.loopWidthM = g.width;
    system.turns = int(g.turns);
    system.rxAreaM2 = g.rxArea;
    system.currentA = stations[0].current;
    QVERIFY(std::fabs(system.currentA - plan.current) < 1e-6 * plan.current);

    LayeredEarth earth;
    earth.resistivityOhmM.assign(plan.host.resistivities.cbegin(), plan.host.resistivities.cend());
    earth.thicknessM.assign(plan.host.thicknesses.cbegin(), plan.host.thicknesses.cend());

    // The fall the generator wrote, and the one the workstation reads back.
    double fallStartS = 0.0, fallEndS = 0.0;
    SurveyWaveforms::normalisedFall(plan, &fallStartS, &fallEndS);
    QVERIFY(fallEndS < 0.0 && fallEndS - fallStartS > 20e-6);
    const RecordedTurnOff::Result recorded =
        RecordedTurnOff::fromWave(stations[0].offWave, stations[0].offFs, stations[0].offTimeUs);
    QVERIFY2(recorded.isUsable(), qPrintable(recorded.problem));
    LoopSystem recordedSystem = system;
    recordedSystem.turnOff = recorded.waveform;
    const bool honoursTurnOff = forwardModelHonoursTurnOff();

    const FallResponse::StepOff stepOff = [&](const QVector<double> &timesS) {
        std::vector<Gate> instants;
        for (double t : timesS)
            instants.push_back({t, t});
        const std::vector<double> v = CentralLoopResponse(system, instants).voltages(earth);
        return QVector<double>(v.cbegin(), v.cend());
    };

    const Data_CalcTimeWindow tables;
    const QVector<QVector<double> > windowTables = {tables.windowsOV18(), tables.windowsLog10(), tables.windowsLog20()};
    const double lastSample = 1.6 * std::floor(plan.recordEnd / 1.6 + 1e-9);
    double worst = 0, worstRecorded = 0, worstStep = 0;
    for (int mode = 0; mode < 3; ++mode) {
        const QVector<double> &times = stations[0].times[mode];
        const QVector<double> &values = stations[0].values[mode];
        QVERIFY(times.size() > 10);
        const std::vector<double> table(windowTables[mode].cbegin(), windowTables[mode].cend());
        const std::vector<double> channels(times.cbegin(), times.cend());
        const std::vector<Gate> gates = ChannelWindows::sampled(table, channels, lastSample);
        QVector<FallResponse::Window> windows;
        for (const Gate &g : gates)
            windows.append({g.startS, g.endS});
        const QVector<double> v = FallResponse::windowMeans(stepOff, fallStartS, fallEndS, windows);
        const std::vector<double> vRecorded = CentralLoopResponse(recordedSystem, gates).voltages(earth);
        const std::vector<double> vStep = CentralLoopResponse(system, gates).voltages(earth);
        for (int i = 0; i < times.size(); ++i) {
            const double expected = gain * v[i] / 11.0;
            const double deviation = std::fabs(values[i] / expected - 1.0);
            worst = std::max(worst, deviation);
            worstRecorded = std::max(worstRecorded, std::fabs(values[i] / (gain * vRecorded[i] / 11.0) - 1.0));
            worstStep = std::max(worstStep, std::fabs(values[i] / (gain * vStep[i] / 11.0) - 1.0));
            // The pipeline's running means (3 and 5 samples) bend a decay
            // like t^-5/2 by at most 1.2e-3 at 80 us; the calibration
            // subtracts its curve unsmoothed (1e-4 of the earth response).
            if (deviation > 2e-3)
                QFAIL(qPrintable(QStringLiteral("table %1, %2 us: stored %3, G V / 11 = %4")
                                     .arg(mode).arg(times[i]).arg(values[i]).arg(expected)));
        }
    }
    qInfo("fall of %.1f us ending %.1f us before the detected turn-off (read back: %.1f us); largest deviation "
          "from the window means %.2e, from the forward model with the recorded fall %.2e, with a step %.2e",
          (fallEndS - fallStartS) * 1e6, -fallEndS * 1e6, recorded.fallUs, worst, worstRecorded, worstStep);
    // A step at the detected time is not what was recorded.
    QVERIFY(worstStep > 0.02);
    if (!honoursTurnOff)
        QSKIP("the forward model does not model LoopSystem::turnOff yet: the recorded fall cannot be checked");
    QVERIFY2(worstRecorded <= 2e-3, qPrintable(QString::number(worstRecorded)));
}

QTEST_GUILESS_MAIN(tst_PhysicalSurvey)
#include "tst_physicalsurvey.moc"
