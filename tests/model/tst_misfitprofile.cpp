// SPDX-License-Identifier: GPL-3.0-or-later
// The misfit of a line's models station by station: gaps where a station has
// no model, the fit's status, and the shown station's unsaved model.
#include "MisfitProfile.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Makes a two-layer model at station position station with misfit chi. The fingerprint defaults to
// "stored", and a pending model must carry a different fingerprint to count as edited.
StationModel model(int pointId, double station, double chi, bool converged = true,
                   const QByteArray &fingerprint = QByteArrayLiteral("stored"))
{
    StationModel m;
    m.pointId = pointId;
    m.stationName = station;
    m.topsM = {0.0, 50.0};
    m.resistivityOhmM = {100.0, 20.0};
    m.misfit = chi;
    m.converged = converged;
    m.fingerprint = fingerprint;
    return m;
}

// Collects each profile station's chi in profile order, which is NaN where the station has no
// model.
QVector<double> chis(const MisfitProfile &p)
{
    QVector<double> v;
    for (const MisfitProfile::Station &s : p.stations())
        v.append(s.chi);
    return v;
}

// Collects each station's positionM; in the gap test these equal the station list passed to build.
QVector<double> positions(const MisfitProfile &p)
{
    QVector<double> v;
    for (const MisfitProfile::Station &s : p.stations())
        v.append(s.positionM);
    return v;
}

// Serves as a misfit that must be left out, just like a negative one.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestMisfitProfile : public QObject
{
    Q_OBJECT

private slots:
    void stationsWithoutModelAreGaps();
    void runsNeverCrossAGap_data();
    void runsNeverCrossAGap();
    void statusOfTheFit();
    void pendingModelStandsIn_data();
    void pendingModelStandsIn();
    void unusableModelsLeftOut();
    void noModelNoRange();
};

void TestMisfitProfile::stationsWithoutModelAreGaps()
{
    // Five stations, models at 0, 20 and 80 (given out of order).
    const MisfitProfile p = MisfitProfile::build({0, 20, 40, 60, 80}, {model(5, 80, 0.7), model(1, 0, 1.2), model(2, 20, 3.5)});
    // Stations come back in the station list's order, whatever order the models arrive in. The
    // model with pointId 5 at position 80 lands at index 4.
    QCOMPARE(positions(p), (QVector<double>{0, 20, 40, 60, 80}));
    const QVector<double> chi = chis(p);
    QCOMPARE(chi.at(0), 1.2);
    QCOMPARE(chi.at(1), 3.5);
    QVERIFY(std::isnan(chi.at(2)));
    QVERIFY(std::isnan(chi.at(3)));
    QCOMPARE(chi.at(4), 0.7);
    QVERIFY(!p.stations().at(2).hasModel());
    QCOMPARE(p.stations().at(4).pointId, 5);
    // The chi range covers only stations with models, here 0.7 to 3.5; the NaNs of the gaps do not
    // count.
    QCOMPARE(p.minChi(), 0.7);
    QCOMPARE(p.maxChi(), 3.5);
    QVERIFY(p.hasAnyModel());
}

void TestMisfitProfile::runsNeverCrossAGap_data()
{
    QTest::addColumn<QVector<double>>("stations");
    QTest::addColumn<QVector<double>>("modelled");
    // Each run lists the indices into stations() of consecutive modelled stations, and a station
    // without a model ends a run. For example, an unmodelled station 20 splits indices 0 and 1
    // from 3 and 4.
    QTest::addColumn<QVector<QVector<int>>>("runs");
    QTest::newRow("all modelled") << QVector<double>{0, 10, 20} << QVector<double>{0, 10, 20}
                                  << QVector<QVector<int>>{{0, 1, 2}};
    QTest::newRow("gap in the middle") << QVector<double>{0, 10, 20, 30, 40} << QVector<double>{0, 10, 30, 40}
                                       << QVector<QVector<int>>{{0, 1}, {3, 4}};
    QTest::newRow("lone station") << QVector<double>{0, 10, 20} << QVector<double>{10} << QVector<QVector<int>>{{1}};
    QTest::newRow("none modelled") << QVector<double>{0, 10} << QVector<double>() << QVector<QVector<int>>();
    // Without the line's stations only the modelled ones are known.
    QTest::newRow("no station list") << QVector<double>() << QVector<double>{30, 10} << QVector<QVector<int>>{{0, 1}};
}

void TestMisfitProfile::runsNeverCrossAGap()
{
    QFETCH(QVector<double>, stations);
    QFETCH(QVector<double>, modelled);
    QFETCH(QVector<QVector<int>>, runs);
    QVector<StationModel> models;
    for (double x : modelled)
        models.append(model(int(x), x, 1.0));
    const MisfitProfile p = MisfitProfile::build(stations, models);
    QCOMPARE(p.runs(), runs);
    QCOMPARE(p.hasAnyModel(), !modelled.isEmpty());
}

void TestMisfitProfile::statusOfTheFit()
{
    // The converged flag is copied from each model, and a stored model is never pending.
    const MisfitProfile p = MisfitProfile::build({0, 10}, {model(1, 0, 0.9, true), model(2, 10, 4.0, false)});
    QVERIFY(p.stations().at(0).converged);
    QVERIFY(!p.stations().at(1).converged);
    QVERIFY(!p.stations().at(0).pending);
}

void TestMisfitProfile::pendingModelStandsIn_data()
{
    QTest::addColumn<int>("pointId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("fingerprint");
    QTest::addColumn<double>("chiAt10");
    QTest::addColumn<bool>("pending");
    // An unsaved model replaces station 10's stored chi of 2.5 only when pointId 2, mode 0 and a
    // fingerprint other than "stored" all hold. Each later row changes exactly one of these and
    // keeps 2.5.
    QTest::newRow("edited values") << 2 << 0 << QByteArray("edited") << 1.1 << true;
    // After Save (or an undo back to the stored values) the model is the stored one.
    QTest::newRow("same values as stored") << 2 << 0 << QByteArray("stored") << 2.5 << false;
    QTest::newRow("another station") << 9 << 0 << QByteArray("edited") << 2.5 << false;
    QTest::newRow("another mode") << 2 << 1 << QByteArray("edited") << 2.5 << false;
}

void TestMisfitProfile::pendingModelStandsIn()
{
    QFETCH(int, pointId);
    QFETCH(int, mode);
    QFETCH(QByteArray, fingerprint);
    QFETCH(double, chiAt10);
    QFETCH(bool, pending);
    // The unsaved model has chi 1.1 and is not converged, so at station 10 pending and converged
    // always come out opposite.
    StationModel unsaved = model(pointId, 10, 1.1, false, fingerprint);
    unsaved.mode = mode;
    // The third argument to build is the shown station's unsaved model.
    const MisfitProfile p = MisfitProfile::build({0, 10, 20}, {model(1, 0, 0.8), model(2, 10, 2.5)}, unsaved);
    QCOMPARE(p.stations().at(1).chi, chiAt10);
    QCOMPARE(p.stations().at(1).pending, pending);
    QCOMPARE(p.stations().at(1).converged, !pending);
    QVERIFY(!p.stations().at(0).pending);
    QVERIFY(!p.stations().at(2).hasModel()); // an unsaved model never fills a station without one
}

void TestMisfitProfile::unusableModelsLeftOut()
{
    StationModel noLayers = model(3, 20, 1.0);
    // A model with no resistivities counts as unusable, just like one with a NaN or negative chi.
    noLayers.resistivityOhmM.clear();
    const MisfitProfile p =
        MisfitProfile::build({0, 10, 20, 30}, {model(1, 0, kNaN), model(2, 10, -1.0), noLayers, model(4, 30, 0.0)});
    QCOMPARE(p.stations().size(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(!p.stations().at(i).hasModel(), qPrintable(QString::number(i)));
    // chi = 0 (a perfect fit) is a value.
    QCOMPARE(p.stations().at(3).chi, 0.0);
    // Only station 3 keeps its model, so it forms the single run.
    QCOMPARE(p.runs(), (QVector<QVector<int>>{{3}}));
}

void TestMisfitProfile::noModelNoRange()
{
    // With no models the range is NaN at both ends, not zero or infinity.
    const MisfitProfile p = MisfitProfile::build({0, 10}, {});
    QVERIFY(!p.hasAnyModel());
    QVERIFY(std::isnan(p.minChi()));
    QVERIFY(std::isnan(p.maxChi()));
}

QTEST_GUILESS_MAIN(TestMisfitProfile)
#include "tst_misfitprofile.moc"
