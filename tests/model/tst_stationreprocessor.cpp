// SPDX-License-Identifier: GPL-3.0-or-later
// Reprocessing a station from a chosen set of its recordings, and undoing it
// through the captured channel state.
#include "SurveyFixture.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "KIVO_Collection.h"
#include "PointProcessor.h"
#include "StationChannelState.h"
#include "StationReprocessor.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Checks that reprocessing a station from a chosen set of recordings writes the same channel
// columns and states as a second station that holds only those recordings and is processed fresh.
// It also checks that a StationChannelState captured beforehand restores the columns, USE flags
// and edits. Helpers build stations of wiggled decays and square-wave sends in a SurveyFixture,
// then read back eleven Data_Point columns and each sample's USE for byte comparison. Each test
// runs PointProcessor before reprocessing, and captures the state before reprocess() so that
// restoreInto() can undo it.
constexpr int kValues = 1500;

// Gives amplitude times t^-1.5 at t = 10, 20, … with a sine factor between 0.95 and 1.05; a seed
// of 0 would drop the wiggle, so addStation passes k + 1.
QVector<double> decay(double amplitude, int seed)
{
    QVector<double> v(kValues);
    for (int i = 0; i < kValues; ++i) {
        const double t = 10.0 * (i + 1);
        // Different wiggles in every recording, so that leaving one out shows.
        v[i] = amplitude * 1.0e4 * std::pow(t, -1.5) * (1.0 + 0.05 * std::sin(0.37 * i * seed));
    }
    return v;
}

// First half is +amplitude and second half -amplitude; for odd n the negative half gets the extra
// sample, and n = 64 splits 32 and 32.
QVector<double> squareWave(int n, double amplitude)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i < n / 2 ? amplitude : -amplitude;
    return v;
}

// Index 3 (6.0) is far from the other three, which makes it the wild recording of the data rows.
const QVector<double> kAmplitudes{1.0, 1.4, 0.7, 6.0};

// A station of the given recordings of kAmplitudes (by index), each with USE 1.
int addStation(SurveyFixture &fixture, int lineId, double name, const QVector<int> &which)
{
    const int pointId = fixture.addPoint(lineId, name);
    for (int k : which) {
        SurveyFixture::Sample s;
        // Even indexes sample at 1e5 and odd ones at 5e4, so one station mixes both turn-off
        // times.
        s.sampleOffFs = 1.0e5 / (1 + k % 2); // turn-off at 20 or 40 us
        s.soff = SurveyFixture::settledWave();
        // The send amplitude is 2 + k, so each index also has its own send, from 2 up to 5.
        s.send = squareWave(64, 2.0 + k);
        s.recv = decay(kAmplitudes.at(k), k + 1);
        fixture.addSample(pointId, s);
    }
    return pointId;
}

// Returns nothing if the row is missing or the query fails; otherwise the nine channel columns
// (value, raw, time for each mode) then IsSampled and IsCalibrated, in that order.
QVector<QByteArray> columns(QSqlDatabase db, int pointId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT DATA_RECV_OV18, DATA_RECV_OV18RAW, DATA_TIMERECV_OV18, DATA_RECV_LOG10, "
                             "DATA_RECV_LOG10RAW, DATA_TIMERECV_LOG10, DATA_RECV_LOG20, DATA_RECV_LOG20RAW, "
                             "DATA_TIMERECV_LOG20, IsSampled, IsCalibrated FROM Data_Point WHERE ID = ?"));
    q.addBindValue(pointId);
    QVector<QByteArray> out;
    if (q.exec() && q.next()) {
        for (int i = 0; i < 11; ++i)
            out.append(q.value(i).toByteArray());
    }
    return out;
}

// One USE value per sample of the point in ID order; empty if the query fails.
QVector<int> sampleUse(QSqlDatabase db, int pointId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT USE FROM Data_Sample WHERE Data_PointID = ? ORDER BY ID"));
    q.addBindValue(pointId);
    QVector<int> out;
    if (q.exec()) {
        while (q.next())
            out.append(q.value(0).toInt());
    }
    return out;
}

} // namespace

class TestStationReprocessor : public QObject
{
    Q_OBJECT

private slots:
    void reprocessFromChosenRecordings_data();
    void reprocessFromChosenRecordings();
    void refusedStationsStayAsTheyWere();
    void editedChannelCount();
};

void TestStationReprocessor::reprocessFromChosenRecordings_data()
{
    QTest::addColumn<QVector<int>>("off"); // indexes switched off
    QTest::newRow("the wild fourth off") << QVector<int>{3};
    QTest::newRow("first and third off") << QVector<int>{0, 2};
    QTest::newRow("none off") << QVector<int>{};
}

void TestStationReprocessor::reprocessFromChosenRecordings()
{
    QFETCH(QVector<int>, off);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int lineId = fixture.addLine(1.0);
    const int pointId = addStation(fixture, lineId, 10.0, {0, 1, 2, 3});
    QVector<int> kept;
    for (int k = 0; k < 4; ++k) {
        if (!off.contains(k))
            kept.append(k);
    }
    // The independent reference: a station holding only the kept recordings,
    // processed on its first open.
    const int referenceId = addStation(fixture, lineId, 20.0, kept);

    Data_Calc calc;
    Data_CalcTimeWindow timeWindow;
    // Holds every point; the station is expected first and the reference second, which the ID
    // check below confirms.
    KIVO_Collection<Data_Point> points(fixture.kivo());
    QCOMPARE(points.count(), 2);
    Data_Point *point = points.at(0);
    Data_Point *reference = points.at(1);
    QCOMPARE(point->id(), pointId);
    PointProcessor processor(&calc, &timeWindow);
    QCOMPARE(processor.process(point), PointProcessor::Processed);
    QCOMPARE(processor.process(reference), PointProcessor::Processed);

    // An edit saved earlier, which reprocessing replaces.
    QVector<double> values, times, raw;
    // Doubles channel value 3 of mode 0 and saves it as an edit, so one edited channel exists
    // before reprocessing.
    point->GetChannelData(0, values, times, raw, 0.0);
    values[3] *= 2.0;
    point->SetEditedChannelValues(0, values);
    point->commit();
    QCOMPARE(StationReprocessor::editedChannelCount(*point), 1);

    const QVector<QByteArray> original = columns(fixture.db(), pointId);
    // Captured after the edit is committed, so restoring brings the edit back, as the final count
    // of 1 checks.
    const StationChannelState before = StationChannelState::capture(point);

    QMap<int, int> use;
    KIVO_Collection<Data_Sample> *samples = point->refDataSample();
    QCOMPARE(samples->count(), 4);
    // Maps each sample ID to its new USE, taking collection index k to be recording k as added.
    for (int k = 0; k < 4; ++k)
        use.insert(samples->at(k)->id(), off.contains(k) ? 0 : 1);

    StationReprocessor reprocessor(&calc, &timeWindow);
    QCOMPARE(reprocessor.reprocess(point, use), PointProcessor::Processed);

    QVector<int> expectedUse;
    for (int k = 0; k < 4; ++k)
        expectedUse.append(off.contains(k) ? 0 : 1);
    QCOMPARE(sampleUse(fixture.db(), pointId), expectedUse);
    const QVector<QByteArray> stored = columns(fixture.db(), pointId);
    const QVector<QByteArray> expected = columns(fixture.db(), referenceId);
    QCOMPARE(stored.size(), 11);
    // All nine channel columns, RAW included, and both states.
    QCOMPARE(stored, expected);
    QCOMPARE(StationReprocessor::editedChannelCount(*point), 0);
    // Only when some recording is switched off must the channel columns differ from those before
    // reprocessing.
    if (!off.isEmpty())
        QVERIFY(stored.mid(0, 9) != original.mid(0, 9));

    // Undo: the state captured before is written back, byte for byte.
    QVERIFY(before.restoreInto(point));
    QCOMPARE(columns(fixture.db(), pointId), original);
    QCOMPARE(sampleUse(fixture.db(), pointId), QVector<int>(4, 1));
    QCOMPARE(StationReprocessor::editedChannelCount(*point), 1);
}

void TestStationReprocessor::refusedStationsStayAsTheyWere()
{
    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int lineId = fixture.addLine(1.0);
    const int pointId = addStation(fixture, lineId, 10.0, {0, 1});
    Data_Calc calc;
    Data_CalcTimeWindow timeWindow;
    KIVO_Collection<Data_Point> points(fixture.kivo());
    Data_Point *point = points.at(0);
    PointProcessor processor(&calc, &timeWindow);
    QCOMPARE(processor.process(point), PointProcessor::Processed);
    const QVector<QByteArray> original = columns(fixture.db(), pointId);

    // Every recording off: nothing to stack.
    QMap<int, int> use;
    KIVO_Collection<Data_Sample> *samples = point->refDataSample();
    for (int k = 0; k < samples->count(); ++k)
        use.insert(samples->at(k)->id(), 0);
    StationReprocessor reprocessor(&calc, &timeWindow);
    // With every recording off there is nothing to stack: the result is NoRecords and neither the
    // columns nor the USE flags change.
    QCOMPARE(reprocessor.reprocess(point, use), PointProcessor::NoRecords);
    QCOMPARE(columns(fixture.db(), pointId), original);
    QCOMPARE(sampleUse(fixture.db(), pointId), QVector<int>(2, 1));

    // A time-series station is never processed.
    point->setType(1);
    point->commit();
    QCOMPARE(reprocessor.reprocess(point, {}), PointProcessor::NotDue);
    QCOMPARE(columns(fixture.db(), pointId), original);
}

void TestStationReprocessor::editedChannelCount()
{
    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int lineId = fixture.addLine(1.0);
    // Builds a point directly from arrays rather than recordings; the count is 0 for mode 0 and 2
    // for mode 1, and without a mode it is also 2.
    fixture.addPoint(lineId, 1.0, 1, 0, 1, {1, 2, 3, 4}, {100, 200, 300, 400}, {1, 2.5, 3, 4.5});
    KIVO_Collection<Data_Point> points(fixture.kivo());
    const Data_Point *point = points.at(0);
    QCOMPARE(StationReprocessor::editedChannelCount(*point, 0), 0);
    QCOMPARE(StationReprocessor::editedChannelCount(*point, 1), 2);
    QCOMPARE(StationReprocessor::editedChannelCount(*point), 2);
}

QTEST_GUILESS_MAIN(TestStationReprocessor)
#include "tst_stationreprocessor.moc"
