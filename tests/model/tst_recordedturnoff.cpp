// SPDX-License-Identifier: GPL-3.0-or-later
// The recorded turn-off: the fall of the transmitter current found in the
// turn-off monitor's samples, normalised and placed on the clock of the
// detected turn-off time, or a clear reason why there is none. The reference
// of every usable case is the fall the fixture was drawn from: its length and
// its centre (the integral of current minus step, which for a linear ramp is
// the ramp's mid time and fixes the response at times long after the fall).
#include "ArrayCodec.h"
#include "Data_Calc.h"
#include "RecordedTurnOff.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>
#include <random>

namespace
{

constexpr double kFs = 1e6; // 1 us samples

// level for `before` samples, then a fall of fallSamples samples drawn by
// shape (0 linear, 1 exponential with time constant fallSamples / 6), then
// zero up to n samples.
QVector<double> fallWave(double level, int before, int fallSamples, int n, int shape = 0)
{
    QVector<double> w(n, 0.0);
    for (int k = 0; k < n; ++k) {
        const int j = k - before + 1; // the sample after the last full one is j = 1
        if (j <= 0)
            w[k] = level;
        else if (shape == 0)
            w[k] = j < fallSamples ? level * (1.0 - double(j) / fallSamples) : 0.0;
        else
            w[k] = level * std::exp(-6.0 * j / fallSamples);
    }
    return w;
}

QVector<double> withNoise(QVector<double> w, double sigma, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, sigma);
    for (double &x : w)
        x += normal(gen);
    return w;
}

double detectedUs(const QVector<double> &w, double fs)
{
    return Data_Calc().detectOffTime(fs, ArrayCodec::encode(w));
}

// Integral of (current - step at 0) in us: the centre of the fall.
double centreUs(const TurnOffWaveform &f)
{
    if (f.isStep())
        return 0.0;
    double area = 0.0;
    for (std::size_t k = 1; k < f.timesS.size(); ++k)
        area += 0.5 * (f.current[k] + f.current[k - 1]) * (f.timesS[k] - f.timesS[k - 1]);
    return (f.timesS.front() + area) * 1e6;
}

} // namespace

class TestRecordedTurnOff : public QObject
{
    Q_OBJECT

private slots:
    void fromWave_data();
    void fromWave();
    void meanOfRecordings();
    void longFallIsDecimated();
};

void TestRecordedTurnOff::fromWave_data()
{
    QTest::addColumn<QVector<double>>("wave");
    QTest::addColumn<double>("offTimeUs"); // 0: the workstation's detector decides
    QTest::addColumn<QString>("problem");  // a word of the reason; empty: usable
    QTest::addColumn<double>("fallUs");
    QTest::addColumn<double>("fallEndUs");       // sample time where the fall ends
    QTest::addColumn<double>("centreFromEndUs"); // centre of the fall minus its end
    QTest::addColumn<double>("tolUs");           // of the centre
    QTest::addColumn<double>("fallTolUs");       // of the length and the end

    // 10 A, fall ends at sample 129 (100 full samples, the last at 99).
    const QVector<double> ramp = fallWave(10.0, 100, 30, 400);
    QTest::newRow("clean linear ramp") << ramp << 0.0 << QString() << 30.0 << 129.0 << -15.0 << 0.05 << 1e-9;
    // time constant 5 us; the fall is cut where the current drops below 0.1 %.
    const QVector<double> expo = fallWave(10.0, 100, 30, 400, 1);
    QTest::newRow("exponential fall")
        << expo << 0.0 << QString() << 35.0 << 134.0 << -(35.0 - 5.0) << 0.1 << 1e-9;
    QTest::newRow("noisy ramp") << withNoise(ramp, 0.2, 7) << detectedUs(ramp, kFs) << QString() << 30.0
                                << 129.0 << -15.0 << 1.5 << 4.0;
    // The detector placed late, as it does at slow sampling: the channels
    // count from there, so the fall lies 60 us before it.
    QTest::newRow("offset between fall end and detected time")
        << ramp << 189.0 << QString() << 30.0 << 129.0 << -15.0 << 0.05 << 1e-9;
    QTest::newRow("empty") << QVector<double>() << 100.0 << QStringLiteral("no turn-off waveform") << 0.0
                           << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("flat") << QVector<double>(400, 10.0) << 100.0 << QStringLiteral("flat") << 0.0 << 0.0
                          << 0.0 << 0.0 << 0.0;
    QTest::newRow("noise only") << withNoise(QVector<double>(400, 0.0), 0.1, 3) << 100.0
                                << QStringLiteral("noise only") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QVector<double> clipped = withNoise(ramp, 0.05, 11);
    for (double &x : clipped)
        x = std::min(x, 5.0); // the monitor's full scale below the current's level
    QTest::newRow("clipped") << clipped << detectedUs(ramp, kFs) << QStringLiteral("clipped") << 0.0 << 0.0
                             << 0.0 << 0.0 << 0.0;
    QTest::newRow("record starts inside the fall")
        << ramp.mid(110) << detectedUs(ramp, kFs) - 110.0 << QStringLiteral("starts inside the fall") << 0.0
        << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("fall cut by the end of the record")
        << ramp.mid(0, 120) << 119.0 << QStringLiteral("does not end") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestRecordedTurnOff::fromWave()
{
    QFETCH(QVector<double>, wave);
    QFETCH(double, offTimeUs);
    QFETCH(QString, problem);
    QFETCH(double, fallUs);
    QFETCH(double, fallEndUs);
    QFETCH(double, centreFromEndUs);
    QFETCH(double, tolUs);
    QFETCH(double, fallTolUs);

    const double off = offTimeUs > 0.0 ? offTimeUs : detectedUs(wave, kFs);
    QVERIFY(off > 0.0);
    const RecordedTurnOff::Result r = RecordedTurnOff::fromWave(wave, kFs, off);
    if (!problem.isEmpty()) {
        QVERIFY2(!r.isUsable(), "a waveform without a usable fall was taken");
        QVERIFY2(r.problem.contains(problem), qPrintable(r.problem));
        QVERIFY(r.waveform.isStep());
        return;
    }
    QVERIFY2(r.isUsable(), qPrintable(r.problem));
    const TurnOffWaveform &f = r.waveform;
    QVERIFY(f.timesS.size() >= 2 && f.timesS.size() <= std::size_t(RecordedTurnOff::MaxKnots));
    QCOMPARE(f.timesS.size(), f.current.size());
    QCOMPARE(f.current.front(), 1.0);
    QCOMPARE(f.current.back(), 0.0);
    for (std::size_t k = 1; k < f.timesS.size(); ++k)
        QVERIFY(f.timesS[k] > f.timesS[k - 1]);

    const double endRelative = fallEndUs - off;
    ORV_COMPARE_NEAR_ABS(r.fallUs, fallUs, fallTolUs);
    ORV_COMPARE_NEAR_ABS(f.timesS.back() * 1e6, endRelative, fallTolUs);
    ORV_COMPARE_NEAR_ABS(centreUs(f), endRelative + centreFromEndUs, tolUs);
    qInfo("detected at %.0f us: fall %.1f us, ends %.1f us before, centre %.2f us", off, r.fallUs,
          -f.timesS.back() * 1e6, centreUs(f));
}

void TestRecordedTurnOff::meanOfRecordings()
{
    // Ramps of 20 and 40 us ending at the same sample: the centre of the mean
    // fall is the mean of the centres (the centre is linear in the current).
    const QVector<double> a = fallWave(10.0, 120, 20, 400);
    const QVector<double> b = fallWave(9.0, 100, 40, 400);
    const double off = 200.0;
    const RecordedTurnOff::Result ra = RecordedTurnOff::fromWave(a, kFs, off);
    const RecordedTurnOff::Result rb = RecordedTurnOff::fromWave(b, kFs, off);
    QVERIFY(ra.isUsable() && rb.isUsable());
    const RecordedTurnOff::Result mean =
        RecordedTurnOff::fromRecordings({{a, kFs}, {b, kFs}, {QVector<double>(400, 3.0), kFs}}, off);
    QVERIFY2(mean.isUsable(), qPrintable(mean.problem));
    ORV_COMPARE_NEAR_ABS(centreUs(mean.waveform), 0.5 * (centreUs(ra.waveform) + centreUs(rb.waveform)),
                         0.05);
    ORV_COMPARE_NEAR_ABS(mean.fallUs, 40.0, 1e-9);

    // Only unusable recordings: the first one's reason.
    const RecordedTurnOff::Result none =
        RecordedTurnOff::fromRecordings({{QVector<double>(400, 3.0), kFs}, {QVector<double>(), kFs}}, off);
    QVERIFY(!none.isUsable());
    QVERIFY2(none.problem.contains(QStringLiteral("flat")), qPrintable(none.problem));
}

void TestRecordedTurnOff::longFallIsDecimated()
{
    // A 300 us ramp at 1 us samples keeps MaxKnots knots and its shape.
    const QVector<double> w = fallWave(10.0, 100, 300, 800);
    const RecordedTurnOff::Result r = RecordedTurnOff::fromWave(w, kFs, 500.0);
    QVERIFY2(r.isUsable(), qPrintable(r.problem));
    QCOMPARE(int(r.waveform.timesS.size()), RecordedTurnOff::MaxKnots);
    ORV_COMPARE_NEAR_ABS(r.fallUs, 300.0, 1e-9);
    ORV_COMPARE_NEAR_ABS(centreUs(r.waveform), 399.0 - 150.0 - 500.0, 0.5);
}

QTEST_GUILESS_MAIN(TestRecordedTurnOff)
#include "tst_recordedturnoff.moc"
