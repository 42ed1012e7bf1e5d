// SPDX-License-Identifier: GPL-3.0-or-later
// Stacking, turn-off detection, cutting, smoothing and scaling of decay curves.
#include "Data_Calc.h"

#include <QDataStream>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QByteArray encode(const QVector<double> &w)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    for (double v : w)
        out << v;
    return blob;
}

// Waveform whose running smoothing (each term averaging the already smoothed
// previous terms) reproduces the target series s exactly enough.
QVector<double> waveForSmoothed(const QVector<double> &s)
{
    QVector<double> w(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const int from = i < 4 ? 0 : i - 4;
        const int weight = i < 4 ? i + 1 : 5;
        double previous = 0.0;
        for (int j = from; j < i; ++j)
            previous += s.at(j);
        w[i] = weight * s.at(i) - previous;
    }
    return w;
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

QString show(const QVector<double> &v)
{
    QStringList parts;
    for (double d : v)
        parts << QString::number(d, 'g', 17);
    return parts.join(QLatin1Char(' '));
}

void compareNear(const QVector<double> &actual, const QVector<double> &expected)
{
    QVERIFY2(actual.size() == expected.size(),
             qPrintable(QString("size %1 != %2: %3").arg(actual.size()).arg(expected.size()).arg(show(actual))));
    for (int i = 0; i < actual.size(); ++i)
        QVERIFY2(near(actual.at(i), expected.at(i)),
                 qPrintable(QString("index %1: %2 != %3").arg(i).arg(actual.at(i), 0, 'g', 17).arg(expected.at(i), 0, 'g', 17)));
}

QVector<double> series(int n)
{
    // Uneven, sign-changing values so every mean differs from its centre value.
    QVector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(0.7 * i) * (i % 7 + 1) + 0.01 * i * i;
    return x;
}

} // namespace

class TestDecayPrep : public QObject
{
    Q_OBJECT

private slots:
    void detectOffTime_data();
    void detectOffTime();
    void stackRecords_data();
    void stackRecords();
    void raggedStation_data();
    void raggedStation();
    void cutAtOffTime_data();
    void cutAtOffTime();
    void smoothDecay_data();
    void smoothDecay();
    void scaleDecay();
    void prepareDecayOrder();
    void prepareDecayWithoutCut();
};

void TestDecayPrep::detectOffTime_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<double>("fs");
    QTest::addColumn<double>("expected");

    QTest::newRow("five values") << encode(QVector<double>(5, 0.0)) << 100000.0 << 0.0;
    QTest::newRow("empty") << QByteArray() << 100000.0 << 0.0;
    QTest::newRow("all zero: run at 0") << encode(QVector<double>(50, 0.0)) << 100000.0 << 20.0;
    QTest::newRow("six zeros: run at 0") << encode(QVector<double>(6, 0.0)) << 50000.0 << 40.0;

    // Smoothed series: 1 up to 38, 0.32 at 39 (still above 0.3), then a slow
    // descent from 0.28; the first settled run starts at 40.
    QVector<double> s(80);
    for (int i = 0; i < s.size(); ++i)
        s[i] = i < 39 ? 1.0 : (i == 39 ? 0.32 : 0.28 - 0.001 * (i - 40));
    QTest::newRow("settled at 40, 100 kHz") << encode(waveForSmoothed(s)) << 100000.0 << 420.0;

    // Same curve but a jump of 0.06 inside the run at 42 delays it to 43.
    QVector<double> jump = s;
    for (int i = 42; i < jump.size(); ++i)
        jump[i] -= 0.06;
    QTest::newRow("jump inside run") << encode(waveForSmoothed(jump)) << 100000.0 << 450.0;

    QVector<double> alternating(60);
    for (int i = 0; i < alternating.size(); ++i)
        alternating[i] = (i % 2) ? 4.0 : -4.0;
    QTest::newRow("never settles") << encode(alternating) << 100000.0 << 0.0;

    QByteArray partial = encode(QVector<double>(6, 0.0));
    partial.append("\x01\x02\x03", 3);
    QTest::newRow("trailing partial value ignored") << partial << 100000.0 << 20.0;
    QTest::newRow("5 values plus partial") << encode(QVector<double>(5, 0.0)).append("\x01\x02", 2)
                                          << 100000.0 << 0.0;
}

void TestDecayPrep::detectOffTime()
{
    QFETCH(QByteArray, blob);
    QFETCH(double, fs);
    QFETCH(double, expected);
    Data_Calc calc;
    QVERIFY(near(calc.detectOffTime(fs, blob), expected));
}

void TestDecayPrep::stackRecords_data()
{
    QTest::addColumn<QList<SampleRecord> >("records");
    QTest::addColumn<QVector<double> >("values");
    QTest::addColumn<QVector<double> >("times");

    SampleRecord a;
    a.times = {10, 20, 30, 40, 50};
    a.values = {2, 4, 6, 8, 10};
    SampleRecord b;
    b.times = {11, 21, 31, 41};
    b.values = {4, 8, 12, 16};
    SampleRecord c;
    c.times = {12, 22, 32};
    c.values = {-3, 0, 3};

    QTest::newRow("none") << QList<SampleRecord>() << QVector<double>() << QVector<double>();
    QTest::newRow("one") << QList<SampleRecord>{a} << a.values << a.times;
    // Only the first L samples are stacked, L the shortest array of all:
    // beyond it a value would be divided by more records than it summed.
    QTest::newRow("lengths 5 and 4") << QList<SampleRecord>{a, b}
                                     << QVector<double>{3, 6, 9, 12} << QVector<double>{10, 20, 30, 40};
    QTest::newRow("shorter first") << QList<SampleRecord>{b, a}
                                   << QVector<double>{3, 6, 9, 12} << b.times;
    QTest::newRow("three") << QList<SampleRecord>{a, b, c}
                           << QVector<double>{1, 4, 7} << QVector<double>{10, 20, 30};

    // A record whose times are shorter than its values limits the sum too.
    SampleRecord d = b;
    d.times = {11, 21};
    QTest::newRow("short times") << QList<SampleRecord>{a, d}
                                 << QVector<double>{3, 6} << QVector<double>{10, 20};
    // Record 1's own times shorter than its values: both keep the times' length.
    SampleRecord e = a;
    e.times = {10, 20, 30};
    QTest::newRow("first record's times short") << QList<SampleRecord>{e}
                                                << QVector<double>{2, 4, 6} << e.times;
}

void TestDecayPrep::stackRecords()
{
    QFETCH(QList<SampleRecord>, records);
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, times);
    Data_Calc calc;
    QVector<double> outValues{99, 98};
    QVector<double> outTimes{97};
    calc.stackRecords(records, outValues, outTimes);
    compareNear(outValues, values);
    QCOMPARE(outTimes, times);
}

void TestDecayPrep::raggedStation_data()
{
    QTest::addColumn<QList<SampleRecord> >("records");

    // On-time samples (up to the turn-off at 45 us) are far larger than the
    // decay after it, as in a real recording.
    const auto recording = [](int values, int times, double gain) {
        SampleRecord r;
        for (int i = 0; i < times; ++i)
            r.times << 10.0 * (i + 1);
        for (int i = 0; i < values; ++i) {
            const double t = 10.0 * (i + 1);
            r.values << (t < 45.0 ? 5000.0 : gain * 1000.0 / t);
        }
        return r;
    };
    QTest::newRow("last record three values short")
        << QList<SampleRecord>{recording(20, 20, 1.0), recording(20, 20, 1.5), recording(17, 20, 2.0)};
    QTest::newRow("only record has three more values than times")
        << QList<SampleRecord>{recording(23, 20, 1.0)};
}

// A station's stack holds true means only, and values and times stay one
// length so that the cut at the turn-off removes the on-time samples.
void TestDecayPrep::raggedStation()
{
    QFETCH(QList<SampleRecord>, records);
    const double offTime = 45.0;

    int shortest = std::numeric_limits<int>::max();
    for (const SampleRecord &r : records)
        shortest = std::min({shortest, int(r.values.size()), int(r.times.size())});

    Data_Calc calc;
    QVector<double> values, times;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("ragged records")));
    calc.stackRecords(records, values, times);
    QCOMPARE(values.size(), shortest);
    QCOMPARE(times.size(), shortest);
    for (int i = 0; i < shortest; ++i) {
        double sum = 0.0;
        for (const SampleRecord &r : records)
            sum += r.values.at(i);
        QVERIFY2(near(values.at(i), sum / records.size()), qPrintable(QString::number(i)));
        QCOMPARE(times.at(i), records.first().times.at(i));
    }

    // The cut applies: what is left starts after the turn-off, and none of
    // the on-time samples reaches the channels.
    QVector<double> cutTimes = times, cutValues = values;
    calc.cutAtOffTime(cutTimes, cutValues, offTime);
    const int onTime = 4; // samples at 10..40 us
    QCOMPARE(cutValues.size(), shortest - onTime);
    QCOMPARE(cutTimes.size(), cutValues.size());
    for (double v : qAsConst(cutValues))
        QVERIFY(v < 1000.0);

    QVector<double> prepared = values, preparedTimes = times;
    calc.prepareDecay(prepared, preparedTimes, offTime);
    QCOMPARE(prepared.size(), shortest - onTime);
    QCOMPARE(preparedTimes.size(), prepared.size());
}

void TestDecayPrep::cutAtOffTime_data()
{
    QTest::addColumn<QVector<double> >("times");
    QTest::addColumn<QVector<double> >("values");
    QTest::addColumn<double>("offTime");
    QTest::addColumn<QVector<double> >("expectedTimes");
    QTest::addColumn<QVector<double> >("expectedValues");

    const QVector<double> t10{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const QVector<double> v10{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    QTest::newRow("off 25") << t10 << v10 << 25.0
                            << QVector<double>{4.8, 14.4, 24, 33.6, 44.8, 54.4, 64, 73.6}
                            << QVector<double>{3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("off on a sample") << t10 << v10 << 30.0
                                     << QVector<double>{9.6, 19.2, 28.8, 40, 49.6, 59.2, 68.8}
                                     << QVector<double>{4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("off equal last") << QVector<double>{10, 20, 30} << QVector<double>{1, 2, 3}
                                    << 30.0 << QVector<double>{10, 20, 30} << QVector<double>{1, 2, 3};
    QTest::newRow("off equal first") << QVector<double>{10, 20, 30} << QVector<double>{1, 2, 3}
                                     << 10.0 << QVector<double>{10, 20, 30} << QVector<double>{1, 2, 3};
    QTest::newRow("off zero") << t10 << v10 << 0.0 << t10 << v10;
    QTest::newRow("off NaN") << t10 << v10 << qQNaN() << t10 << v10;
    QTest::newRow("unequal lengths") << t10 << QVector<double>{1, 2, 3} << 25.0 << t10
                                     << QVector<double>{1, 2, 3};
    QTest::newRow("one sample") << QVector<double>{10} << QVector<double>{1} << 5.0
                                << QVector<double>{10} << QVector<double>{1};
    QTest::newRow("empty") << QVector<double>() << QVector<double>() << 5.0 << QVector<double>()
                           << QVector<double>();
    // 100.5 -> 0 and 101 -> 0: the first is lifted to 1.6, the second follows at 3.2.
    QTest::newRow("first lifted to 1.6") << QVector<double>{100, 100.5, 101, 110}
                                         << QVector<double>{1, 2, 3, 4} << 100.2
                                         << QVector<double>{1.6, 3.2, 9.6}
                                         << QVector<double>{2, 3, 4};
    // Re-based 4.8, 4.8, 4.8, 6.4, 14.4: each step compares with the corrected predecessor.
    QTest::newRow("coinciding times") << QVector<double>{0, 10, 10.5, 11, 11.4, 20}
                                      << QVector<double>{1, 2, 3, 4, 5, 6} << 5.0
                                      << QVector<double>{4.8, 6.4, 8.0, 9.6, 14.4}
                                      << QVector<double>{2, 3, 4, 5, 6};
    // Unsorted times: the first bracketing pair is (20, 50).
    QTest::newRow("unsorted times") << QVector<double>{10, 40, 30, 20, 50}
                                    << QVector<double>{1, 2, 3, 4, 5} << 45.0
                                    << QVector<double>{4.8} << QVector<double>{5};
}

void TestDecayPrep::cutAtOffTime()
{
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, values);
    QFETCH(double, offTime);
    QFETCH(QVector<double>, expectedTimes);
    QFETCH(QVector<double>, expectedValues);
    Data_Calc calc;
    calc.cutAtOffTime(times, values, offTime);
    compareNear(times, expectedTimes);
    QCOMPARE(values, expectedValues);
}

void TestDecayPrep::smoothDecay_data()
{
    QTest::addColumn<int>("n");
    for (int n : {0, 1, 10, 11, 12, 50, 102, 103, 104, 105, 200})
        QTest::newRow(qPrintable(QString("%1 values").arg(n))) << n;
}

// Index ranges: 0..10 untouched; three-point means at 11..min(100, n-2);
// five-point means at 101..n-3 once n >= 104; y[n-2] averaged again with its
// raw neighbours; y[n-1] untouched. Every mean reads the raw input.
void TestDecayPrep::smoothDecay()
{
    QFETCH(int, n);
    const QVector<double> x = series(n);
    Data_Calc calc;
    const QVector<double> y = calc.smoothDecay(x);
    QCOMPARE(y.size(), n);
    if (n <= 10) {
        QCOMPARE(y, x);
        return;
    }
    for (int i = 0; i < n; ++i) {
        double expected = x.at(i);
        double centre = x.at(i);
        if (i >= 11 && i <= 100 && i <= n - 2)
            centre = (x.at(i - 1) + x.at(i) + x.at(i + 1)) / 3;
        else if (n >= 104 && i >= 101 && i <= n - 3)
            centre = (x.at(i - 2) + x.at(i - 1) + x.at(i) + x.at(i + 1) + x.at(i + 2)) / 5;
        expected = centre;
        if (i == n - 2)
            expected = (centre + x.at(n - 3) + x.at(n - 1)) / 3;
        QVERIFY2(y.at(i) == expected,
                 qPrintable(QString("index %1: %2 != %3").arg(i).arg(y.at(i), 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }
}

void TestDecayPrep::scaleDecay()
{
    Data_Calc calc;
    QVector<double> v{-22, 22, 0, -0.0, 1.1, -1e300};
    calc.scaleDecay(v);
    compareNear(v, {2, 2, 0, 0, 0.1, 1e300 / 11});
    QVERIFY(!std::signbit(v.at(3)));
}

// Smoothing works on the signed values, scaling takes magnitudes afterwards:
// a sign change makes the order visible.
void TestDecayPrep::prepareDecayOrder()
{
    QVector<double> times;
    QVector<double> values;
    for (int i = 0; i < 20; ++i) {
        times << 10.0 * (i + 1);
        values << ((i % 2) ? 33.0 : -66.0);
    }
    Data_Calc calc;
    calc.prepareDecay(values, times, 25.0);

    QCOMPARE(times.size(), 18);
    QVERIFY(near(times.first(), 4.8));
    QCOMPARE(values.size(), 18);
    // After the cut the curve starts at original index 2 (-66) and alternates.
    // Indexes 0..10 are scaled only; 11..15 three-point means; 16 the end mean.
    QVERIFY(near(values.at(0), 6.0));
    QVERIFY(near(values.at(1), 3.0));
    const double mean3Even = std::fabs((33.0 - 66.0 + 33.0) / 3 / 11); // centre -66
    const double mean3Odd = std::fabs((-66.0 + 33.0 - 66.0) / 3 / 11); // centre 33
    QVERIFY(near(values.at(11), mean3Odd));
    QVERIFY(near(values.at(12), mean3Even));
    QVERIFY(near(values.at(16), std::fabs(((33.0 - 66.0 + 33.0) / 3 + 33.0 + 33.0) / 3 / 11)));
    QVERIFY(near(values.at(17), 3.0));
}

void TestDecayPrep::prepareDecayWithoutCut()
{
    QVector<double> times{10, 20, 30};
    QVector<double> values{-22, 11, 0};
    Data_Calc calc;
    calc.prepareDecay(values, times, 0.0);
    QCOMPARE(times, QVector<double>({10, 20, 30}));
    compareNear(values, {2, 1, 0});
}

QTEST_GUILESS_MAIN(TestDecayPrep)
#include "tst_decayprep.moc"
