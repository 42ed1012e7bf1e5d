// SPDX-License-Identifier: GPL-3.0-or-later
// The recordings of a station prepared as the stack sees them, and the
// standard error of its channels from their scatter, against closed forms.
#include "SurveyFixture.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "KIVO_Collection.h"
#include "PointProcessor.h"
#include "StationRecordings.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int kValues = 2000;           // receiver values a recording, 10 us apart
constexpr double kSampleOffFs = 1.0e5;  // turn-off two samples into the wave: at 20 us

// Recording k of a station: amplitude a_k times a shape. Constant recordings
// stay constant through cutting, smoothing and windowing, so each of their
// channels is a_k / 11 exactly; decays a_k t^-1.5 stay proportional to a_k
// through every (linear) step, so the stack's channel is mean(a) G and the
// recording's a_k G for one curve G of the channel times.
QVector<double> recording(double amplitude, bool decay, int length)
{
    QVector<double> v(length);
    for (int i = 0; i < length; ++i) {
        const double t = 10.0 * (i + 1);
        v[i] = decay ? amplitude * 1.0e4 * std::pow(t, -1.5) : amplitude;
    }
    return v;
}

QVector<double> squareWave(int n)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i < n / 2 ? 1.0 : -1.0;
    return v;
}

// Sample standard deviation over sqrt(n), the standard error of a mean.
double standardError(const QVector<double> &x)
{
    const int n = x.size();
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= n;
    double ss = 0.0;
    for (double v : x)
        ss += (v - mean) * (v - mean);
    return std::sqrt(ss / (n - 1)) / std::sqrt(double(n));
}

double mean(const QVector<double> &x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v;
    return sum / x.size();
}

} // namespace

class TestStationRecordings : public QObject
{
    Q_OBJECT

private slots:
    void standardErrors_data();
    void standardErrors();
    void recordingsAsTheStackSeesThem();
    void switchingUseRepreparesWithoutWriting();
    void nullAndEmptyStations();

private:
    // A processed station of the given recordings (one row per amplitude);
    // returns the point ID, or -1.
    int addProcessedStation(SurveyFixture &fixture, const QVector<double> &amplitudes, const QVector<int> &use,
                            const QVector<int> &lengths, bool decay);
    Data_Point *loadPoint(SurveyFixture &fixture, int pointId);

    Data_Calc m_calc;
    Data_CalcTimeWindow m_timeWindow;
    std::unique_ptr<KIVO_Collection<Data_Point>> m_points;
};

int TestStationRecordings::addProcessedStation(SurveyFixture &fixture, const QVector<double> &amplitudes,
                                               const QVector<int> &use, const QVector<int> &lengths, bool decay)
{
    const int lineId = fixture.addLine(1.0);
    const int pointId = fixture.addPoint(lineId, 100.0);
    for (int k = 0; k < amplitudes.size(); ++k) {
        SurveyFixture::Sample s;
        s.use = use.at(k);
        s.startTime = 1000 + k;
        s.sampleOffFs = kSampleOffFs;
        s.soff = SurveyFixture::settledWave();
        s.send = squareWave(64);
        s.recv = recording(amplitudes.at(k), decay, lengths.at(k));
        if (fixture.addSample(pointId, s) < 0)
            return -1;
    }
    Data_Point *point = loadPoint(fixture, pointId);
    if (!point)
        return -1;
    PointProcessor processor(&m_calc, &m_timeWindow);
    if (processor.process(point) != PointProcessor::Processed)
        return -1;
    // Read back from the file, as a later open would.
    m_points.reset();
    return pointId;
}

Data_Point *TestStationRecordings::loadPoint(SurveyFixture &fixture, int pointId)
{
    m_points.reset(new KIVO_Collection<Data_Point>(fixture.kivo(), QStringLiteral("ID"), QString::number(pointId)));
    if (m_points->count() != 1)
        return nullptr;
    Data_Point *point = m_points->at(0);
    point->db_ref();
    return point;
}

void TestStationRecordings::standardErrors_data()
{
    QTest::addColumn<QVector<double>>("amplitudes");
    QTest::addColumn<QVector<int>>("use");
    QTest::addColumn<QVector<int>>("lengths");
    QTest::addColumn<bool>("decay");

    const QVector<int> four(4, kValues);
    QTest::newRow("four constant recordings") << QVector<double>{2.0, 3.0, 5.0, 6.0} << QVector<int>{1, 1, 1, 1}
                                              << four << false;
    QTest::newRow("four decays") << QVector<double>{1.0, 1.2, 0.9, 1.1} << QVector<int>{1, 1, 1, 1} << four << true;
    QTest::newRow("an unused wild recording is left out")
        << QVector<double>{1.0, 1.2, 0.9, 50.0} << QVector<int>{1, 1, 1, 0} << four << true;
    QTest::newRow("two used recordings") << QVector<double>{1.0, 1.5} << QVector<int>{1, 1}
                                         << QVector<int>{kValues, kValues} << true;
    QTest::newRow("the first recording is the shortest")
        << QVector<double>{1.0, 1.1, 0.95} << QVector<int>{1, 1, 1}
        << QVector<int>{kValues - 3, kValues, kValues + 40} << true;
    QTest::newRow("one used recording: none") << QVector<double>{1.0, 2.0, 3.0} << QVector<int>{0, 1, 0}
                                              << QVector<int>{kValues, kValues, kValues} << true;
}

void TestStationRecordings::standardErrors()
{
    QFETCH(QVector<double>, amplitudes);
    QFETCH(QVector<int>, use);
    QFETCH(QVector<int>, lengths);
    QFETCH(bool, decay);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int pointId = addProcessedStation(fixture, amplitudes, use, lengths, decay);
    QVERIFY(pointId > 0);
    Data_Point *point = loadPoint(fixture, pointId);
    QVERIFY(point);

    StationRecordings recordings(&m_calc, &m_timeWindow);
    QVERIFY(recordings.read(point));
    QCOMPARE(recordings.count(), amplitudes.size());

    QVector<double> used;
    for (int k = 0; k < amplitudes.size(); ++k) {
        if (use.at(k))
            used.append(amplitudes.at(k));
    }
    QCOMPARE(recordings.usedCount(), used.size());

    for (int mode = 0; mode < 3; ++mode) {
        QVector<double> stored, times, raw;
        point->GetChannelData(mode, stored, times, raw, -std::numeric_limits<double>::infinity());
        QVERIFY(times.size() > 10);
        const QVector<double> errors = recordings.standardErrors(mode);
        if (used.size() < 2) {
            QVERIFY(errors.isEmpty());
            continue;
        }
        QCOMPARE(errors.size(), times.size());
        for (int j = 0; j < times.size(); ++j) {
            double expected;
            if (decay) {
                // a_k G_j with G_j = stored_j / mean(a).
                expected = raw.at(j) * standardError(used) / mean(used);
            } else {
                QVector<double> channels;
                for (double a : qAsConst(used))
                    channels.append(a / 11.0);
                expected = standardError(channels);
            }
            ORV_COMPARE_NEAR(errors.at(j), expected, 1e-9);
        }

        // Any channel times of the mode, matched by time: the tail.
        QVector<double> lateValues, lateTimes, lateRaw;
        point->GetChannelData(mode, lateValues, lateTimes, lateRaw, 500.0);
        QVERIFY(!lateTimes.isEmpty() && lateTimes.size() < times.size());
        const QVector<double> late = recordings.standardErrors(mode, lateTimes);
        QCOMPARE(late, errors.mid(times.size() - lateTimes.size()));
    }
    QVERIFY(recordings.standardErrors(3).isEmpty());
}

void TestStationRecordings::recordingsAsTheStackSeesThem()
{
    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const QVector<double> amplitudes{1.0, 1.3, 0.8, 2.0};
    const QVector<int> lengths{kValues - 5, kValues, kValues + 7, 300};
    const int pointId = addProcessedStation(fixture, amplitudes, {1, 1, 1, 0}, lengths, true);
    QVERIFY(pointId > 0);
    Data_Point *point = loadPoint(fixture, pointId);
    QVERIFY(point);

    StationRecordings recordings(&m_calc, &m_timeWindow);
    QVERIFY(recordings.read(point));
    QCOMPARE(recordings.stationOffTimeUs(), 2.0e6 / kSampleOffFs);
    QVERIFY(!recordings.isCalibrated());

    // Cut to the shortest used recording (the first: 5 short), the unused one
    // to its own length; then 2 samples before the turn-off go.
    const int common = kValues - 5;
    for (int k = 0; k < amplitudes.size(); ++k) {
        const StationRecordings::Recording &r = recordings.recording(k);
        QCOMPARE(r.valueCount, lengths.at(k));
        QCOMPARE(r.startTime, qlonglong(1000 + k));
        QCOMPARE(r.offTimeUs, 20.0);
        QCOMPARE(r.currentA, 1.0);
        QCOMPARE(r.used, k != 3);
        QCOMPARE(r.values.size(), std::min(common, lengths.at(k)) - 2);
        QCOMPARE(r.timesUs.size(), r.values.size());
    }

    // Sample i of recording k is a_k / a_0 times sample i of recording 0 (the
    // smoothing window reaches the same neighbours in all of them).
    const StationRecordings::Recording &first = recordings.recording(0);
    for (int k = 1; k < amplitudes.size(); ++k) {
        const StationRecordings::Recording &r = recordings.recording(k);
        // Smoothing treats the last two samples differently: compare before them.
        for (int i = 0; i + 2 < r.values.size(); ++i)
            ORV_COMPARE_NEAR(r.values.at(i), first.values.at(i) * amplitudes.at(k) / amplitudes.at(0), 1e-12);
    }

    // The stack windowed is what processing stored, and with positive decays
    // each channel is the mean of the used recordings' windowed values.
    for (int mode = 0; mode < 3; ++mode) {
        QVector<double> stackTimes, stackValues;
        recordings.stack(stackTimes, stackValues);
        QVector<double> channelTimes = stackTimes, channelValues = stackValues;
        QVector<double> stored, times, raw;
        point->GetChannelData(mode, stored, times, raw, -std::numeric_limits<double>::infinity());
        switch (mode) {
        case 0: m_timeWindow.sampleOV18(channelTimes, channelValues); break;
        case 1: m_timeWindow.sampleLog10(channelTimes, channelValues); break;
        default: m_timeWindow.sampleLog20(channelTimes, channelValues); break;
        }
        QCOMPARE(channelTimes, times);
        ORV_COMPARE_NEAR(channelValues, raw, 1e-12);

        QVector<double> sum(times.size(), 0.0);
        for (int k = 0; k < 3; ++k) {
            QVector<double> t, v;
            recordings.channels(k, mode, t, v);
            QCOMPARE(t, times);
            for (int j = 0; j < v.size(); ++j)
                sum[j] += v.at(j) / 3.0;
        }
        ORV_COMPARE_NEAR(sum, raw, 1e-9);
    }
}

void TestStationRecordings::switchingUseRepreparesWithoutWriting()
{
    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const QVector<double> amplitudes{1.0, 1.3, 0.8};
    const int pointId = addProcessedStation(fixture, amplitudes, {1, 1, 1}, {kValues, kValues, kValues}, false);
    QVERIFY(pointId > 0);
    Data_Point *point = loadPoint(fixture, pointId);
    QVERIFY(point);

    StationRecordings recordings(&m_calc, &m_timeWindow);
    QVERIFY(recordings.read(point));
    recordings.setUsed(2, false);
    QCOMPARE(recordings.usedCount(), 2);
    const QVector<double> errors = recordings.standardErrors(1);
    QVERIFY(!errors.isEmpty());
    for (double e : errors)
        ORV_COMPARE_NEAR(e, standardError({1.0 / 11.0, 1.3 / 11.0}), 1e-9);
    recordings.setUsed(0, false);
    QVERIFY(recordings.standardErrors(1).isEmpty());
    QVector<double> t, v;
    recordings.stack(t, v);
    QVERIFY(!v.isEmpty());
    ORV_COMPARE_NEAR(v.first(), 1.3 / 11.0, 1e-12);

    // Nothing was written: the file still uses every sample.
    QSqlQuery q(fixture.db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Data_Sample WHERE USE = 1")) && q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

void TestStationRecordings::nullAndEmptyStations()
{
    StationRecordings recordings(&m_calc, &m_timeWindow);
    QVERIFY(!recordings.read(nullptr));
    QCOMPARE(recordings.count(), 0);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int lineId = fixture.addLine(1.0);
    const int pointId = fixture.addPoint(lineId, 7.0);
    Data_Point *point = loadPoint(fixture, pointId);
    QVERIFY(point);
    QVERIFY(!recordings.read(point));
    QVERIFY(recordings.standardErrors(0).isEmpty());
    QVector<double> t, v;
    recordings.stack(t, v);
    QVERIFY(t.isEmpty() && v.isEmpty());
}

QTEST_GUILESS_MAIN(TestStationRecordings)
#include "tst_stationrecordings.moc"
