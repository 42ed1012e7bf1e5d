// SPDX-License-Identifier: GPL-3.0-or-later
// The models in the project file: they come back after a reopen as they were
// stored, a station's model is replaced whole or not at all, the survey
// tables keep their schema and their channel columns, a session that knows
// only the survey tables still reads the file, and a model whose channels
// were edited afterwards is stale.
#include "ArrayCodec.h"
#include "ChannelMaskStore.h"
#include "PhysicalInversionRunner.h"
#include "ProcessedSurvey.h"
#include "StationModelStore.h"
#include "StationSoundingBuilder.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

SurveyPlan smallPlan()
{
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = 3;
    plan.recordings = 2;
    plan.loopSide = 100.0;
    plan.recordEnd = 10000.0;
    plan.noise = 0.01;
    plan.body = false;
    return plan;
}

const QStringList kSurveyTables = {"Data_Project", "Data_Line", "Data_Point", "Data_Sample", "Data_WorkSet"};

// Everything SQLite knows of the survey tables' structure: their CREATE
// statements, their indexes and their columns.
QString surveySchema(LibKIVO *kivo)
{
    QString text;
    QSqlQuery q(*kivo->Database());
    q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next()) {
        if (kSurveyTables.contains(q.value(2).toString(), Qt::CaseInsensitive))
            text += q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(3).toString() + '\n';
    }
    for (const QString &table : kSurveyTables) {
        QSqlQuery info(*kivo->Database());
        info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.next())
            text += table + ':' + info.value(1).toString() + ':' + info.value(2).toString() + '\n';
    }
    return text;
}

// Digest of every row of the survey tables (channel columns included).
QByteArray surveyRows(LibKIVO *kivo)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &table : kSurveyTables) {
        QSqlQuery q(*kivo->Database());
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                hash.addData(q.value(i).toString().toUtf8() + q.value(i).toByteArray());
        }
    }
    return hash.result();
}

StationModel handMade(Data_Point *point, double scale)
{
    StationModel m;
    m.pointId = point->id();
    m.lineId = point->dataLineId();
    m.mode = 0;
    m.stationName = point->name();
    m.settings.layers = 3;
    m.settings.noiseFloor = 0.05;
    m.topsM = {0.0, 10.0 * scale, 30.0 * scale};
    m.resistivityOhmM = {100.0 * scale, 20.0, 300.0};
    m.doiM = 150.5 * scale;
    m.misfit = 1.25;
    m.converged = true;
    m.iterations = 7;
    m.lateral = true;
    m.timesUs = {100.0, 1000.0, 10000.0};
    m.observed = {1e-3, 1e-5, 1e-8};
    m.predicted = {1.1e-3, 0.9e-5, 1.2e-8};
    m.stdError = {3e-5, 3e-7, 3e-10};
    m.computedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 15, 250), Qt::UTC);
    m.fingerprint = "0123abcd";
    m.rampUs = 34.0 * scale;
    m.turnOffSource = TurnOffSource::Recording;
    m.settings.turnOff = PhysicalInversionSettings::TurnOff::Ramp;
    m.settings.rampUs = 12.5;
    m.settings.baseFrequencyHz = 25.0;
    m.settings.lowpassHz = 2e5;
    return m;
}

} // namespace

class TestStationModelStore : public QObject
{
    Q_OBJECT

private slots:
    void modelsComeBackAfterReopen();
    void replacedWholeOrNotAtAll();
    void surveyTablesUntouched();
    void staleAfterAChannelEdit();
    void olderModelTableStillReads();
    void maskedChannelLeftOut();
};

void TestStationModelStore::modelsComeBackAfterReopen()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    const StationModel a = handMade(survey.point(0, 0), 1.0);
    const StationModel b = handMade(survey.point(0, 2), 2.0);
    {
        StationModelStore store(survey.kivo());
        QString error;
        QVERIFY2(store.save({a, b}, &error), qPrintable(error));
    }
    QVERIFY(survey.reopen());
    StationModelStore store(survey.kivo());
    const QHash<int, StationModel> line = store.loadLine(survey.line(0)->id(), 0);
    QCOMPARE(line.size(), 2);
    QVERIFY(store.loadLine(survey.line(0)->id(), 1).isEmpty()); // another table: none
    const StationModel got = line.value(b.pointId);
    QCOMPARE(got.stationName, b.stationName);
    QCOMPARE(got.lineId, b.lineId);
    QCOMPARE(got.topsM, b.topsM);
    QCOMPARE(got.resistivityOhmM, b.resistivityOhmM);
    QCOMPARE(got.doiM, b.doiM);
    QCOMPARE(got.misfit, b.misfit);
    QCOMPARE(got.converged, true);
    QCOMPARE(got.iterations, 7);
    QCOMPARE(got.lateral, true);
    QCOMPARE(got.timesUs, b.timesUs);
    QCOMPARE(got.observed, b.observed);
    QCOMPARE(got.predicted, b.predicted);
    QCOMPARE(got.stdError, b.stdError);
    QCOMPARE(got.computedAt, b.computedAt);
    QCOMPARE(got.fingerprint, b.fingerprint);
    QCOMPARE(got.settings.layers, 3);
    QCOMPARE(got.settings.noiseFloor, 0.05);
    QCOMPARE(got.rampUs, 68.0);
    QCOMPARE(int(got.turnOffSource), int(TurnOffSource::Recording));
    QCOMPARE(int(got.settings.turnOff), int(PhysicalInversionSettings::TurnOff::Ramp));
    QCOMPARE(got.settings.rampUs, 12.5);
    QCOMPARE(got.settings.baseFrequencyHz, 25.0);
    QCOMPARE(got.settings.lowpassHz, 2e5);
    QCOMPARE(store.loadStation(a.pointId, 0).resistivityOhmM, a.resistivityOhmM);
    QVERIFY(!store.loadStation(survey.point(0, 1)->id(), 0).isValid());
}

void TestStationModelStore::replacedWholeOrNotAtAll()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    StationModelStore store(survey.kivo());
    const StationModel first = handMade(survey.point(0, 0), 1.0);
    QVERIFY(store.save({first}));

    // A set with one unstorable model changes nothing, not even the good one.
    StationModel second = handMade(survey.point(0, 0), 3.0);
    StationModel broken = handMade(survey.point(0, 1), 1.0);
    broken.resistivityOhmM.clear();
    QString error;
    QVERIFY(!store.save({second, broken}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(store.loadStation(first.pointId, 0).resistivityOhmM, first.resistivityOhmM);

    // A good set replaces the model in place: one row per station and table.
    QVERIFY(store.save({second}));
    QCOMPARE(store.loadStation(first.pointId, 0).resistivityOhmM, second.resistivityOhmM);
    QSqlQuery q(*survey.kivo()->Database());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Data_StationModel WHERE Data_PointID = ?"));
    q.addBindValue(first.pointId);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestStationModelStore::surveyTablesUntouched()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    const QString schemaBefore = surveySchema(survey.kivo());
    const QByteArray rowsBefore = surveyRows(survey.kivo());

    // Real models of the line, stored as the workstation stores them.
    PhysicalInversionSettings settings;
    settings.layers = 12;
    settings.lateral = false;
    const LineInversionResult result = PhysicalInversionRunner(survey.kivo(), settings).invertLine(survey.line(0));
    QCOMPARE(result.models.size(), 3);
    QVERIFY(result.message.isEmpty());

    QVERIFY(survey.reopen());
    QCOMPARE(surveySchema(survey.kivo()), schemaBefore);
    QCOMPARE(surveyRows(survey.kivo()), rowsBefore);
    QVERIFY(survey.kivo()->Database()->tables().contains(QStringLiteral("Data_StationModel")));
    QCOMPARE(StationModelStore(survey.kivo()).loadLine(survey.line(0)->id(), 0).size(), 3);

    // A session that registers only the survey tables (a program that
    // knows nothing of models) reads the file as before.
    QSqlQuery check(*survey.kivo()->Database());
    QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    QCOMPARE(survey.line(0)->refDataPoint()->count(), 3);
    QVector<double> values, times, raw;
    survey.point(0, 1)->GetChannelData(0, values, times, raw, 0.0);
    QVERIFY(values.size() > 20);
}

void TestStationModelStore::staleAfterAChannelEdit()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    PhysicalInversionSettings settings;
    settings.layers = 12;
    settings.lateral = false;
    settings.startTimeUs = 100.0;
    const LineInversionResult result = PhysicalInversionRunner(survey.kivo(), settings).invertLine(survey.line(0));
    QCOMPARE(result.models.size(), 3);

    StationModelStore store(survey.kivo());
    QHash<int, StationModel> models = store.loadLine(survey.line(0)->id(), 0);
    StationModelStore::markStale(&models, survey.line(0));
    for (const StationModel &m : qAsConst(models))
        QVERIFY(!m.stale);

    // Edit a channel the model used at station 1, and one before the time
    // range at station 2 (not used: that model stays fresh).
    Data_Point *edited = survey.point(0, 1);
    QVector<double> values, times, raw;
    edited->GetChannelData(0, values, times, raw, 0.0);
    values[10] *= 1.5;
    QVERIFY(edited->SetEditedChannelValues(0, values));
    edited->commit();
    Data_Point *early = survey.point(0, 2);
    early->GetChannelData(0, values, times, raw, 0.0);
    QVERIFY(times.first() < 100.0);
    values[0] *= 1.5;
    QVERIFY(early->SetEditedChannelValues(0, values));
    early->commit();

    QVERIFY(survey.reopen());
    StationModelStore reopened(survey.kivo());
    models = reopened.loadLine(survey.line(0)->id(), 0);
    StationModelStore::markStale(&models, survey.line(0));
    QCOMPARE(models.value(survey.point(0, 0)->id()).stale, false);
    QCOMPARE(models.value(survey.point(0, 1)->id()).stale, true);
    QCOMPARE(models.value(survey.point(0, 2)->id()).stale, false);
}

// A file whose model table was written before the turn-off was stored: the
// columns are added when it is opened, its models read with an unknown
// turn-off and settings of a step (what that program modelled), and new
// models store theirs.
void TestStationModelStore::olderModelTableStillReads()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    const StationModel a = handMade(survey.point(0, 0), 1.0);
    QVERIFY(StationModelStore(survey.kivo()).save({a}, nullptr));
    QSqlQuery q(*survey.kivo()->Database());
    QVERIFY(q.exec(QStringLiteral("ALTER TABLE Data_StationModel DROP COLUMN RampUs")));
    QVERIFY(q.exec(QStringLiteral("ALTER TABLE Data_StationModel DROP COLUMN TurnOffSource")));
    QVERIFY(q.prepare(QStringLiteral("UPDATE Data_StationModel SET Settings = ?")));
    q.addBindValue(QStringLiteral("{\"layers\":3,\"noiseFloor\":0.05,\"mode\":0}"));
    QVERIFY(q.exec());
    QVERIFY(survey.reopen());

    StationModelStore store(survey.kivo());
    const StationModel old = store.loadStation(a.pointId, 0);
    QVERIFY(old.isValid());
    QCOMPARE(old.resistivityOhmM, a.resistivityOhmM);
    QCOMPARE(int(old.turnOffSource), int(TurnOffSource::Unknown));
    QCOMPARE(old.rampUs, 0.0);
    QCOMPARE(int(old.settings.turnOff), int(PhysicalInversionSettings::TurnOff::Step));
    QCOMPARE(old.settings.layers, 3);

    const StationModel b = handMade(survey.point(0, 1), 1.0);
    QVERIFY(store.save({b}, nullptr));
    QCOMPARE(store.loadStation(b.pointId, 0).rampUs, 34.0);
    QCOMPARE(int(store.loadStation(a.pointId, 0).turnOffSource), int(TurnOffSource::Unknown));
}

// A masked channel: kept in a table of its own (the survey tables are not
// touched), left out of the sounding and of the model, and the model of the
// masked channels is not stale; without the mask it is.
void TestStationModelStore::maskedChannelLeftOut()
{
    ProcessedSurvey survey(smallPlan());
    QVERIFY(survey.isReady());
    const QByteArray rowsBefore = surveyRows(survey.kivo());
    Data_Point *point = survey.point(0, 1);
    QVector<double> values, times, raw;
    point->GetChannelData(0, values, times, raw, 0.0);
    const double maskedTime = times.at(12);
    ChannelMaskStore masks(survey.kivo());
    QVERIFY(masks.load(point->id(), 0).isEmpty());
    QVERIFY(masks.save(point->id(), 0, {maskedTime}));
    QVERIFY(survey.reopen());
    point = survey.point(0, 1);
    QCOMPARE(ChannelMaskStore(survey.kivo()).load(point->id(), 0), QVector<double>{maskedTime});
    QVERIFY(ChannelMaskStore(survey.kivo()).load(point->id(), 1).isEmpty());
    QCOMPARE(surveyRows(survey.kivo()), rowsBefore);

    PhysicalInversionSettings settings;
    settings.layers = 12;
    const StationSounding s = StationSoundingBuilder(survey.kivo(), settings).build(point, 0, false);
    QVERIFY(!ChannelMaskStore::contains(s.timesUs, maskedTime));
    QCOMPARE(s.gateCount(), times.size() - 1);

    const LineInversionResult result = PhysicalInversionRunner(survey.kivo(), settings).invertStation(point, 0);
    QCOMPARE(result.models.size(), 1);
    QVERIFY(!ChannelMaskStore::contains(result.models.first().timesUs, maskedTime));
    StationModelStore store(survey.kivo());
    QHash<int, StationModel> models = store.loadLine(survey.line(0)->id(), 0);
    StationModelStore::markStale(&models, survey.line(0));
    QVERIFY(!models.value(point->id()).stale);
    // Unmasked again: the channel is data again, and the model is stale.
    QVERIFY(ChannelMaskStore(survey.kivo()).save(point->id(), 0, {}));
    QVERIFY(ChannelMaskStore(survey.kivo()).load(point->id(), 0).isEmpty());
    StationModelStore::markStale(&models, survey.line(0));
    QVERIFY(models.value(point->id()).stale);
}

QTEST_GUILESS_MAIN(TestStationModelStore)
#include "tst_stationmodelstore.moc"
