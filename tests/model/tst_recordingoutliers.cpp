// SPDX-License-Identifier: GPL-3.0-or-later
// Outlier recordings of a crafted station: marked by their departure from the
// median of the station's recordings, in median absolute deviations.
#include "SurveyFixture.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "KIVO_Collection.h"
#include "PointProcessor.h"
#include "RecordingOutliers.h"
#include "StationRecordings.h"

#include <QtTest>

#include <cmath>

namespace {

constexpr int kValues = 2000; // 10 us apart: channels up to 20 ms

// a * 1e4 t^-1.5, times factor between from and to (us, before the turn-off).
QVector<double> decay(double amplitude, double factor, double from, double to)
{
    QVector<double> v(kValues);
    for (int i = 0; i < kValues; ++i) {
        const double t = 10.0 * (i + 1);
        v[i] = amplitude * 1.0e4 * std::pow(t, -1.5) * (t >= from && t <= to ? factor : 1.0);
    }
    return v;
}

} // namespace

class TestRecordingOutliers : public QObject
{
    Q_OBJECT

private slots:
    void assess_data();
    void assess();
};

void TestRecordingOutliers::assess_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("use");
    QTest::addColumn<bool>("outlier");

    QTest::newRow("three times higher over the late half") << 3.0 << 1000.0 << 1e9 << 1 << true;
    QTest::newRow("a fifth everywhere") << 0.2 << 0.0 << 1e9 << 1 << true;
    QTest::newRow("unused, still marked") << 0.2 << 0.0 << 1e9 << 0 << true;
    QTest::newRow("three times higher at two gates only") << 3.0 << 9000.0 << 11500.0 << 1 << false;
    QTest::newRow("3 % higher everywhere: within the noise") << 1.03 << 0.0 << 1e9 << 1 << false;
}

void TestRecordingOutliers::assess()
{
    QFETCH(double, factor);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, use);
    QFETCH(bool, outlier);

    SurveyFixture fixture;
    QVERIFY(fixture.isReady());
    const int pointId = fixture.addPoint(fixture.addLine(1.0), 10.0);
    // Five recordings within 2 % of each other, then the one under test.
    const QVector<double> amplitudes{1.0, 1.01, 0.99, 1.02, 0.98, 1.0};
    for (int k = 0; k < amplitudes.size(); ++k) {
        SurveyFixture::Sample s;
        s.use = k == 5 ? use : 1;
        s.sampleOffFs = 1.0e5;
        s.soff = SurveyFixture::settledWave();
        s.recv = k == 5 ? decay(amplitudes.at(k), factor, from, to) : decay(amplitudes.at(k), 1.0, 0.0, 0.0);
        QVERIFY(fixture.addSample(pointId, s) > 0);
    }
    KIVO_Collection<Data_Point> points(fixture.kivo());
    QCOMPARE(points.count(), 1);
    Data_Point *point = points.at(0);

    Data_Calc calc;
    Data_CalcTimeWindow timeWindow;
    StationRecordings recordings(&calc, &timeWindow);
    QVERIFY(recordings.read(point));

    for (int mode = 0; mode < 3; ++mode) {
        const QVector<RecordingOutliers::Assessment> assessed = RecordingOutliers::assess(recordings, mode);
        QCOMPARE(assessed.size(), 6);
        for (int k = 0; k < 5; ++k)
            QVERIFY2(!assessed.at(k).outlier, qPrintable(QStringLiteral("mode %1 recording %2: %3 of %4 gates")
                                                             .arg(mode).arg(k).arg(assessed.at(k).departing)
                                                             .arg(assessed.at(k).gates)));
        const RecordingOutliers::Assessment &tested = assessed.at(5);
        QVector<double> times, values;
        recordings.channels(5, mode, times, values);
        QCOMPARE(tested.gates, times.size());
        QCOMPARE(tested.outlier, outlier);
        if (factor < 0.5) {
            // Every gate departs by log10(5) decades; the MAD is the floor
            // or the spread of the five close ones (at most 0.0086 decades).
            QCOMPARE(tested.departing, tested.gates);
            QVERIFY(tested.largestMads > std::log10(5.0) / 0.0087);
        }
    }
}

QTEST_GUILESS_MAIN(TestRecordingOutliers)
#include "tst_recordingoutliers.moc"
