// SPDX-License-Identifier: GPL-3.0-or-later
// The models of the shown line and station, kept by the document: the line's
// models from the file (station order, stale marks, the line's terrain), the
// shown station's unsaved models and their save.
#include "LoadedSurvey.h"
#include "ShownModels.h"
#include "StationModelStore.h"
#include "SurveyDocument.h"
#include "SurveyOpening.h"
#include "SurveyProjectPlan.h"
#include "TemporaryWorkingDirectory.h"

#include <QtTest>

#include <memory>

using namespace SurveyProjectPlan;

namespace
{

StationModel modelOf(const Data_Point &point, int lineId, double upperOhmM, const QByteArray &fingerprint)
{
    StationModel m;
    m.pointId = point.id();
    m.lineId = lineId;
    m.mode = 0;
    m.stationName = point.name();
    m.topsM = {0.0, 30.0};
    m.resistivityOhmM = {upperOhmM, 10.0};
    m.doiM = 90.0;
    m.misfit = 1.0;
    m.converged = true;
    m.computedAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    m.fingerprint = fingerprint;
    return m;
}

} // namespace

class TestShownModels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineModelsComeInStationOrderMarkedStale();
    void stationOnAnotherLineForgetsTheLineModels();
    void unsavedModelIsWrittenBySave();
    void saveBeforeTheModelIsComputedWritesItWhenItIs();

private:
    Data_Point *station(int line, int point) const
    {
        return m_document->lines()->at(line)->refDataPoint()->at(point);
    }
    int lineId(int line) const { return m_document->lines()->at(line)->id(); }

    std::unique_ptr<OrovaTest::TemporaryWorkingDirectory> m_dir;
    std::unique_ptr<LibKIVO> m_session;
    std::unique_ptr<SurveyDocument> m_document;
    ShownModels *m_models = nullptr;
};

void TestShownModels::init()
{
    m_dir = std::make_unique<OrovaTest::TemporaryWorkingDirectory>();
    QVERIFY(m_dir->isValid());
    ProjectPlan plan;
    plan.lines = {LinePlan{1.0, 0, 0, stationsNamed({130.0, 100.0, 120.0})},
                  LinePlan{2.0, 0, 0, stationsNamed({10.0, 20.0})}};
    const QString file = m_dir->filePath(QStringLiteral("s.OROVA"));
    QVERIFY(writeProject(file, plan));
    m_session = std::make_unique<LibKIVO>();
    QVERIFY(m_session->SetSQLiteName(file));
    m_document = std::make_unique<SurveyDocument>();
    m_document->openSurvey(m_session.get(), SurveyOpening::open(m_session.get()).survey);
    QVERIFY(m_document->lines());
    m_models = m_document->shownModels();
}

void TestShownModels::cleanup()
{
    m_document->closeProject();
    m_document.reset();
    m_session.reset();
    m_dir.reset();
}

void TestShownModels::lineModelsComeInStationOrderMarkedStale()
{
    // Stations 100, 120, 130 (name order); the file's models of table 0 and
    // one of table 1, which is not the document's table.
    QVector<StationModel> stored;
    for (int p : {2, 0, 1})
        stored << modelOf(*station(0, p), lineId(0), 50.0 + p, "not these channels");
    StationModel otherTable = modelOf(*station(0, 0), lineId(0), 99.0, "x");
    otherTable.mode = 1;
    stored << otherTable;
    QString error;
    QVERIFY2(StationModelStore(m_session.get()).save(stored, &error), qPrintable(error));

    InvParam param;
    param.TopoUsed = true;
    param.TopoPoints = {{100.0, 12.0}, {130.0, 15.0}};
    m_models->lineShown(0, param);
    QCOMPARE(m_models->line(), m_document->lines()->at(0));
    const QVector<StationModel> models = m_models->loadLineModels();
    QCOMPARE(models.size(), 3);
    QVector<double> names;
    for (const StationModel &m : models) {
        names << m.stationName;
        QCOMPARE(m.mode, 0);
        // Computed from other values than the stored channels.
        QVERIFY(m.stale);
    }
    QCOMPARE(names, (QVector<double>{100.0, 120.0, 130.0}));
    QCOMPARE(m_models->terrain(), param.TopoPoints);
    QCOMPARE(m_models->neighbourModels().size(), 3);

    param.TopoUsed = false;
    m_models->lineShown(0, param);
    QVERIFY(m_models->terrain().isEmpty());

    // A closed project has no line to show.
    m_document->closeProject();
    QVERIFY(!m_models->line());
    QVERIFY(m_models->lineModels().isEmpty());
}

void TestShownModels::stationOnAnotherLineForgetsTheLineModels()
{
    QVERIFY(StationModelStore(m_session.get()).save({modelOf(*station(0, 0), lineId(0), 40.0, "f")}));
    InvParam first;
    first.MinTopo = 111.0;
    m_models->lineShown(0, first);
    QCOMPARE(m_models->loadLineModels().size(), 1);

    InvParam second;
    second.MinTopo = 222.0;
    // A station of the same line keeps the line's models and record.
    m_models->stationShown({0, 2, 0}, second);
    QCOMPARE(m_models->lineModels().size(), 1);
    QCOMPARE(m_models->lineParam().MinTopo, 111.0);
    QCOMPARE(m_models->point(), station(0, 2));

    m_models->stationShown({1, 1, 0}, second);
    QVERIFY(m_models->lineModels().isEmpty());
    QCOMPARE(m_models->lineParam().MinTopo, 222.0);
    QCOMPARE(m_models->line(), m_document->lines()->at(1));
    QCOMPARE(m_models->point(), station(1, 1));
    // Its neighbours' models come from the file: line 2 has none.
    QVERIFY(m_models->neighbourModels().isEmpty());
}

void TestShownModels::unsavedModelIsWrittenBySave()
{
    Data_Point *shown = station(0, 1);
    QVERIFY(StationModelStore(m_session.get()).save(
        {modelOf(*shown, lineId(0), 40.0, "stored"), modelOf(*station(0, 0), lineId(0), 45.0, "n")}));
    m_models->lineShown(0, InvParam());
    QCOMPARE(m_models->loadLineModels().size(), 2);
    m_models->stationShown({0, 1, 0}, InvParam());

    const StationModel stored = m_models->loadStationModel();
    QCOMPARE(stored.fingerprint, QByteArray("stored"));
    QVERIFY(stored.stale);
    QVERIFY(m_models->pending().hasStored());

    // A model of another station is no edit of this one.
    QVERIFY(!m_models->computed(modelOf(*station(0, 0), lineId(0), 70.0, "other")).kept);

    // The values on screen: not modelled yet, then computed.
    QVERIFY(!m_models->showValues("edited").isValid());
    const StationModel edited = modelOf(*shown, lineId(0), 80.0, "edited");
    const ShownModels::Computed computed = m_models->computed(edited);
    QVERIFY(computed.kept);
    QVERIFY(computed.show);
    QVERIFY(!computed.store);
    // Another values' model is kept but not drawn.
    const ShownModels::Computed earlier = m_models->computed(modelOf(*shown, lineId(0), 60.0, "earlier"));
    QVERIFY(earlier.kept);
    QVERIFY(!earlier.show);

    StationModel toSave;
    QVERIFY(m_models->takeShownForSave(false, &toSave));
    QCOMPARE(toSave.fingerprint, QByteArray("edited"));
    bool lineChanged = false;
    QString error;
    QVERIFY2(m_models->store(toSave, &lineChanged, &error), qPrintable(error));
    QVERIFY(lineChanged);
    const StationModel inLine = m_models->lineModels().at(1); // station 120 of 100, 120
    QCOMPARE(inLine.fingerprint, QByteArray("edited"));
    QCOMPARE(StationModelStore(m_session.get()).loadStation(shown->id(), 0).resistivityOhmM.first(), 80.0);
    // Written once: the file holds the model of the values on screen now.
    QVERIFY(!m_models->takeShownForSave(false, &toSave));
}

void TestShownModels::saveBeforeTheModelIsComputedWritesItWhenItIs()
{
    Data_Point *shown = station(1, 0);
    QVERIFY(StationModelStore(m_session.get()).save({modelOf(*shown, lineId(1), 40.0, "stored")}));
    m_models->stationShown({1, 0, 0}, InvParam());
    QVERIFY(m_models->loadStationModel().isValid());

    // Nothing shown from edited values yet: nothing to write.
    StationModel toSave;
    QVERIFY(!m_models->takeShownForSave(true, &toSave));

    QVERIFY(!m_models->showValues("late").isValid());
    // Saved while its model is still being computed.
    QVERIFY(!m_models->takeShownForSave(true, &toSave));
    const ShownModels::Computed computed = m_models->computed(modelOf(*shown, lineId(1), 90.0, "late"));
    QVERIFY(computed.show);
    QVERIFY(computed.store);
    QCOMPARE(computed.toStore.fingerprint, QByteArray("late"));

    // Saved with no computation running: its model will not come.
    QVERIFY(!m_models->showValues("never").isValid());
    QVERIFY(!m_models->takeShownForSave(false, &toSave));
    QVERIFY(!m_models->computed(modelOf(*shown, lineId(1), 91.0, "never")).store);
}

QTEST_GUILESS_MAIN(TestShownModels)
#include "tst_shownmodels.moc"
