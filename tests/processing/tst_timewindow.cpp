// SPDX-License-Identifier: GPL-3.0-or-later
// Window tables and window averaging of prepared decay curves.
#include "Data_CalcTimeWindow.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

using Sampler = void (Data_CalcTimeWindow::*)(QVector<double> &, QVector<double> &) const;

// Rounds a positive value to seven significant digits. For example, 125.89254 has exponent 2 and
// scale 1e4, and round(1258925.4) / 1e4 gives 125.8925. Zero or negative input gives a non-finite
// log10, so only positive table values are passed.
double roundTo7(double v)
{
    const int exponent = int(std::floor(std::log10(v)));
    const double scale = std::pow(10.0, 6 - exponent);
    return std::round(v * scale) / scale;
}

// Parallel time and value vectors, the shape the samplers take by reference.
struct Curve
{
    QVector<double> times;
    QVector<double> values;
};

// Straight per-window scan over all samples, written from the window rules.
Curve referenceAverage(const Curve &in, const QVector<double> &table, bool inclusiveUpper)
{
    // std::max(tMax, NaN) returns tMax, so NaN times never raise tMax. An infinite time makes
    // every table entry from 80 up selectable, and an empty curve leaves tMax at -inf and no
    // windows.
    double tMax = -INFINITY;
    for (double t : in.times)
        tMax = std::max(tMax, t);
    // The selectable windows are the table entries from 80 up to the latest sample time, whether
    // or not any sample falls near them.
    QVector<double> w;
    for (double t : table)
        if (80.0 <= t && t <= tMax)
            w << t;
    Curve out;
    const int n = w.size();
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < in.times.size(); ++i) {
            const double t = in.times.at(i);
            // The negated form also skips NaN times, which fail every comparison.
            if (!(t >= 80.0))
                continue;
            bool inside;
            // Window edges are midpoints between neighbouring entries. A lone window takes every
            // sample from 80 up. The first window ends exclusive at its upper midpoint, and the
            // last is open above from its lower midpoint. Middle windows include the lower
            // midpoint and include the upper one only when inclusiveUpper is set. In that case a
            // sample exactly on a midpoint counts in both neighbours.
            if (n == 1)
                inside = true;
            else if (k == 0)
                inside = t < (w.at(0) + w.at(1)) / 2;
            else if (k == n - 1)
                inside = t >= (w.at(n - 2) + w.at(n - 1)) / 2;
            else {
                const double lower = (w.at(k - 1) + w.at(k)) / 2;
                const double upper = (w.at(k) + w.at(k + 1)) / 2;
                inside = t >= lower && (inclusiveUpper ? t <= upper : t < upper);
            }
            if (inside) {
                sum += in.values.at(i);
                ++count;
            }
        }
        // Windows that caught no sample are dropped, so the output can be shorter than w, as
        // sparseSamplesSkipWindows shows.
        if (count > 0) {
            out.times << w.at(k);
            out.values << sum / count;
        }
    }
    return out;
}

// Copies the input because the samplers replace the vectors they are given, then calls the chosen
// sampler through its member pointer.
Curve run(const Data_CalcTimeWindow &engine, Sampler sampler, const Curve &in)
{
    Curve out = in;
    (engine.*sampler)(out.times, out.values);
    return out;
}

} // namespace

// Needed for Sampler and Curve to be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Sampler)
Q_DECLARE_METATYPE(Curve)

class TestTimeWindow : public QObject
{
    Q_OBJECT

private slots:
    void tables_data();
    void tables();
    void selectWindows();

    void sharedMidpoint_data();
    void sharedMidpoint();
    void firstWindowUpperBoundExclusive();
    void log10UpTo10000();
    void singleWindow_data();
    void singleWindow();
    void degenerateCurves_data();
    void degenerateCurves();
    void sparseSamplesSkipWindows();

    void matchesPerWindowScan_data();
    void matchesPerWindowScan();
};

void TestTimeWindow::tables_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QVector<double> >("expected");

    // Two entries below 100, then 19 per decade up to 1000, 15 per decade up to 10000, and 10 per
    // decade up to 1e6. That is 2 + 19 + 15 + 21 = 57 entries.
    QVector<double> ov18{std::pow(10.0, 2 - 2 / 24.0), std::pow(10.0, 2 - 1 / 24.0)};
    for (int k = 0; k <= 18; ++k)
        ov18 << 100 * std::pow(10.0, k / 19.0);
    for (int k = 0; k <= 14; ++k)
        ov18 << 1000 * std::pow(10.0, k / 15.0);
    for (int k = 0; k <= 20; ++k)
        ov18 << 10000 * std::pow(10.0, k / 10.0);
    // 80 followed by ten per decade from 100 to 1e6: 1 + 41 = 42 entries.
    QVector<double> log10{80};
    for (int k = 0; k <= 40; ++k)
        log10 << 100 * std::pow(10.0, k / 10.0);
    // 80 and 10^(2 - 1/20), then twenty per decade from 100 to 1e6: 2 + 81 = 83 entries.
    QVector<double> log20{80, std::pow(10.0, 2 - 1 / 20.0)};
    for (int k = 0; k <= 80; ++k)
        log20 << 100 * std::pow(10.0, k / 20.0);
    for (QVector<double> *table : {&ov18, &log10, &log20})
        for (double &v : *table)
            v = roundTo7(v);

    QTest::newRow("OV18") << 0 << ov18;
    QTest::newRow("Log10") << 1 << log10;
    QTest::newRow("Log20") << 2 << log20;
}

void TestTimeWindow::tables()
{
    QFETCH(int, which);
    QFETCH(QVector<double>, expected);
    const Data_CalcTimeWindow engine;
    const QVector<double> &table = which == 0 ? engine.windowsOV18()
                                 : which == 1 ? engine.windowsLog10() : engine.windowsLog20();
    QCOMPARE(table.size(), which == 0 ? 57 : which == 1 ? 42 : 83);
    // The stored values are the seven-digit decimals themselves.
    for (int i = 0; i < table.size(); ++i)
        QVERIFY2(table.at(i) == expected.at(i),
                 qPrintable(QString("entry %1: %2 != %3").arg(i).arg(table.at(i), 0, 'g', 17).arg(expected.at(i), 0, 'g', 17)));
    // Sorted with no adjacent duplicates means strictly increasing, which the midpoint window
    // edges rely on.
    QVERIFY(std::is_sorted(table.cbegin(), table.cend()));
    QVERIFY(std::adjacent_find(table.cbegin(), table.cend()) == table.cend());
    QVERIFY(table.first() >= 80.0);
    QCOMPARE(table.last(), 1000000.0);
}

void TestTimeWindow::selectWindows()
{
    const Data_CalcTimeWindow engine;
    const QVector<double> table{80, 100, 125.8925, 158.4893};
    // From these cases, selectWindows keeps the table entries within [start, end], inclusive at
    // both ends. It returns nothing when no entry falls inside or start exceeds end.
    QCOMPARE(engine.selectWindows(80, 125.8925, table), QVector<double>({80, 100, 125.8925}));
    QCOMPARE(engine.selectWindows(90, 158.4893, table), QVector<double>({100, 125.8925, 158.4893}));
    QCOMPARE(engine.selectWindows(100, 100, table), QVector<double>{100});
    QCOMPARE(engine.selectWindows(126, 158, table), QVector<double>());
    QCOMPARE(engine.selectWindows(200, 100, table), QVector<double>());
    // 10^(2 - 1/12) rounded to seven digits.
    QCOMPARE(engine.windowsOV18().at(0), 82.54042);
    QCOMPARE(engine.windowsLog20().at(1), 89.12509);
    QCOMPARE(engine.windowsLog10().at(21), 10000.0);
}

void TestTimeWindow::sharedMidpoint_data()
{
    QTest::addColumn<Sampler>("sampler");
    QTest::addColumn<double>("lowerWindow");
    QTest::addColumn<double>("upperWindow");
    QTest::addColumn<bool>("countsInBoth");

    // Log tables count a sample on a middle midpoint in both windows, and OV18 counts it only in
    // the upper one. matchesPerWindowScan passes the same rule as which != 0.
    QTest::newRow("Log20 shares 106.1009") << &Data_CalcTimeWindow::sampleLog20 << 100.0
                                           << 112.2018 << true;
    QTest::newRow("Log10 shares the midpoint") << &Data_CalcTimeWindow::sampleLog10 << 100.0
                                               << 125.8925 << true;
    QTest::newRow("OV18 gives it to the upper window") << &Data_CalcTimeWindow::sampleOV18 << 100.0
                                                       << 112.8838 << false;
}

// A sample exactly on the midpoint between two middle windows.
void TestTimeWindow::sharedMidpoint()
{
    QFETCH(Sampler, sampler);
    QFETCH(double, lowerWindow);
    QFETCH(double, upperWindow);
    QFETCH(bool, countsInBoth);

    // For the Log20 row, the midpoint computed in double must land on 106.1009 within 1e-12, so
    // the sample really sits on the boundary.
    const double mid = (lowerWindow + upperWindow) / 2;
    if (upperWindow == 112.2018)
        QVERIFY(std::fabs(mid - 106.1009) < 1e-12);
    Curve in;
    // The 2000 sample raises the latest time so that later windows exist and the upper window is a
    // middle window, not the open-ended last one. The 80 window stays selectable but catches
    // nothing and is dropped.
    in.times = {lowerWindow, mid, upperWindow, 2000.0};
    in.values = {1, 10, 100, 1000};
    const Data_CalcTimeWindow engine;
    const Curve out = run(engine, sampler, in);

    const int lower = out.times.indexOf(lowerWindow);
    const int upper = out.times.indexOf(upperWindow);
    QVERIFY(lower >= 0);
    QVERIFY(upper == lower + 1);
    // Counted in both windows, the lower gets (1 + 10) / 2 = 5.5; otherwise it gets only 1. The
    // upper window always gets (10 + 100) / 2 = 55.
    QCOMPARE(out.values.at(lower), countsInBoth ? 5.5 : 1.0);
    QCOMPARE(out.values.at(upper), 55.0);
}

// The first window ends below its midpoint for every table: 90 = (80 + 100) / 2
// belongs to the 100 window only.
void TestTimeWindow::firstWindowUpperBoundExclusive()
{
    Curve in;
    in.times = {80, 90, 100, 200};
    in.values = {2, 4, 8, 16};
    const Data_CalcTimeWindow engine;
    // In Log10, the 80 window takes only 80. The 100 window spans [90, about 112.9), so it takes
    // 90 and 100 for (4 + 8) / 2 = 6, while 200 falls later.
    const Curve out = run(engine, &Data_CalcTimeWindow::sampleLog10, in);
    QCOMPARE(out.times.mid(0, 2), QVector<double>({80, 100}));
    QCOMPARE(out.values.mid(0, 2), QVector<double>({2, 6}));
}

void TestTimeWindow::log10UpTo10000()
{
    Curve in;
    // Samples every 1.6 up to 10000 plus one at exactly 10000, so the selectable windows are 80
    // and 100 through 10000: 22 entries.
    for (int i = 1; 1.6 * i <= 10000.0; ++i) {
        in.times << 1.6 * i;
        in.values << 1.0 / i;
    }
    in.times << 10000.0;
    in.values << 5.0;
    const Data_CalcTimeWindow engine;
    const Curve out = run(engine, &Data_CalcTimeWindow::sampleLog10, in);

    QCOMPARE(out.times, engine.windowsLog10().mid(0, 22));
    QCOMPARE(out.times.last(), 10000.0);

    // The last window, 10000, is open above from the midpoint with 7943.282. About 640 samples on
    // the 1.6 grid lie beyond that, plus the final one.
    const double boundary = (7943.282 + 10000) / 2;
    QCOMPARE(boundary, 8971.641);
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < in.times.size(); ++i) {
        if (in.times.at(i) >= boundary) {
            sum += in.values.at(i);
            ++count;
        }
    }
    QVERIFY(count > 600);
    QCOMPARE(out.values.last(), sum / count);
}

void TestTimeWindow::singleWindow_data()
{
    QTest::addColumn<Sampler>("sampler");
    QTest::addColumn<double>("window");
    QTest::addColumn<Curve>("curve");
    QTest::addColumn<double>("mean");

    Curve log;
    // Only the 80 window is selectable below 95. Samples under 80 are ignored, and the rest
    // average to (1 + 2 + 6) / 3 = 3.
    log.times = {40, 79.9, 80, 85, 95};
    log.values = {1000, 1000, 1, 2, 6};
    QTest::newRow("Log10 up to 95") << &Data_CalcTimeWindow::sampleLog10 << 80.0 << log << 3.0;
    // 88 is below Log20's second entry, 89.12509, so only 80 is selectable, giving (3 + 5) / 2 =
    // 4.
    QTest::newRow("Log20 up to 88") << &Data_CalcTimeWindow::sampleLog20 << 80.0
                                    << Curve{{70, 80, 88}, {9, 3, 5}} << 4.0;
    // The lone OV18 window is labelled 82.54042 yet still takes the sample at 80, giving (1 + 2 +
    // 3) / 3 = 2.
    QTest::newRow("OV18 up to 85") << &Data_CalcTimeWindow::sampleOV18 << 82.54042
                                   << Curve{{50, 80, 81, 85}, {9, 1, 2, 3}} << 2.0;
    // Order of input does not matter: 95 and 80 average to 3, and 30 is ignored.
    QTest::newRow("unsorted") << &Data_CalcTimeWindow::sampleLog10 << 80.0
                              << Curve{{95, 30, 80}, {4, 100, 2}} << 3.0;
}

// One selectable window: one channel holding the mean of every sample >= 80.
void TestTimeWindow::singleWindow()
{
    QFETCH(Sampler, sampler);
    QFETCH(double, window);
    QFETCH(Curve, curve);
    QFETCH(double, mean);
    const Data_CalcTimeWindow engine;
    const Curve out = run(engine, sampler, curve);
    QCOMPARE(out.times, QVector<double>{window});
    QCOMPARE(out.values, QVector<double>{mean});
}

void TestTimeWindow::degenerateCurves_data()
{
    QTest::addColumn<Curve>("curve");
    QTest::addColumn<int>("channels");

    // Expected channel counts for malformed input: mismatched lengths, NaN or infinite times,
    // times beyond the last entry.
    QTest::newRow("empty") << Curve() << 0;
    QTest::newRow("ends below 80") << Curve{{1.6, 3.2, 79.9}, {1, 2, 3}} << 0;
    QTest::newRow("NaN times") << Curve{{qQNaN(), qQNaN()}, {1, 2}} << 0;
    QTest::newRow("values shorter than times") << Curve{{100, 200, 300}, {1}} << 1;
    QTest::newRow("times shorter than values") << Curve{{100}, {1, 2, 3}} << 1;
    QTest::newRow("NaN among times") << Curve{{100, qQNaN(), 300}, {1, 2, 3}} << 2;
    QTest::newRow("beyond the last entry") << Curve{{100, 5e6, 1e7}, {1, 2, 3}} << 2;
    QTest::newRow("infinite time") << Curve{{100, qInf()}, {1, 2}} << 2;
}

void TestTimeWindow::degenerateCurves()
{
    QFETCH(Curve, curve);
    QFETCH(int, channels);
    const Data_CalcTimeWindow engine;
    // Every case runs through all three samplers with the same expected count. The outputs must
    // always have equal lengths and only times from 80 up.
    for (Sampler sampler : {&Data_CalcTimeWindow::sampleOV18, &Data_CalcTimeWindow::sampleLog10,
                            &Data_CalcTimeWindow::sampleLog20}) {
        const Curve out = run(engine, sampler, curve);
        QCOMPARE(out.times.size(), out.values.size());
        QCOMPARE(out.times.size(), channels);
        for (double t : out.times)
            QVERIFY(t >= 80.0);
    }
}

void TestTimeWindow::sparseSamplesSkipWindows()
{
    // 81 lands in the 80 window and 300 in the 316.2278 window. The windows between them catch
    // nothing and are skipped.
    Curve in;
    // 5000 selects entries up to 4466.836, whose window is open upwards.
    in.times = {81, 300, 5000};
    in.values = {1, 2, 3};
    const Data_CalcTimeWindow engine;
    const Curve out = run(engine, &Data_CalcTimeWindow::sampleLog20, in);
    QCOMPARE(out.times, QVector<double>({80, 316.2278, 4466.836}));
    QCOMPARE(out.values, QVector<double>({1, 2, 3}));
}

void TestTimeWindow::matchesPerWindowScan_data()
{
    QTest::addColumn<Sampler>("sampler");
    QTest::addColumn<int>("which");
    QTest::addColumn<Curve>("curve");

    // A fixed seed makes the random rows the same on every run.
    QRandomGenerator random(20240611);
    const Data_CalcTimeWindow engine;
    QVector<Curve> curves;

    // Prepared-looking curves on the 1.6 us grid.
    for (double end : {90.0, 1000.0, 12000.0, 120000.0}) {
        Curve c;
        for (int i = 1; 1.6 * i <= end; ++i) {
            c.times << 1.6 * i;
            c.values << random.generateDouble() * 1e3 / i;
        }
        curves << c;
    }
    // Every midpoint of every table as a sample time, plus table entries.
    for (const QVector<double> *table : {&engine.windowsOV18(), &engine.windowsLog10(),
                                         &engine.windowsLog20()}) {
        Curve c;
        for (int k = 0; k + 1 < table->size(); ++k) {
            c.times << table->at(k) << (table->at(k) + table->at(k + 1)) / 2;
            c.values << random.generateDouble() << random.generateDouble();
        }
        c.times << table->last();
        c.values << 1.0;
        curves << c;
    }
    // Unsorted, repeated and out-of-range times.
    {
        Curve c;
        for (int i = 0; i < 3000; ++i) {
            // Log-uniform times from 10 to 10^6.5, so samples fall both below 80 and beyond the
            // last entry.
            c.times << std::pow(10.0, 1 + 5.5 * random.generateDouble());
            c.values << random.generateDouble() - 0.5;
        }
        c.times << 500 << 500 << 1e7;
        c.values << 1 << 2 << 3;
        curves << c;
    }

    const QVector<QPair<const char *, Sampler> > samplers{
        {"OV18", &Data_CalcTimeWindow::sampleOV18},
        {"Log10", &Data_CalcTimeWindow::sampleLog10},
        {"Log20", &Data_CalcTimeWindow::sampleLog20}};
    // Three samplers times eight curves make 24 rows. which indexes the table that matches the
    // sampler.
    for (int s = 0; s < samplers.size(); ++s)
        for (int c = 0; c < curves.size(); ++c)
            QTest::newRow(qPrintable(QString("%1 curve %2").arg(samplers.at(s).first).arg(c)))
                << samplers.at(s).second << s << curves.at(c);
}

// Same channels, bit for bit, as scanning all samples for every window.
void TestTimeWindow::matchesPerWindowScan()
{
    QFETCH(Sampler, sampler);
    QFETCH(int, which);
    QFETCH(Curve, curve);
    const Data_CalcTimeWindow engine;
    const QVector<double> &table = which == 0 ? engine.windowsOV18()
                                 : which == 1 ? engine.windowsLog10() : engine.windowsLog20();
    const Curve expected = referenceAverage(curve, table, which != 0);
    const Curve out = run(engine, sampler, curve);
    QCOMPARE(out.times, expected.times);
    QCOMPARE(out.values.size(), expected.values.size());
    // Plain == instead of QCOMPARE, which compares doubles fuzzily. Any change in how the engine
    // adds up a window's samples that alters the last bit fails here.
    for (int i = 0; i < out.values.size(); ++i)
        QVERIFY2(out.values.at(i) == expected.values.at(i),
                 qPrintable(QString("channel %1: %2 != %3").arg(out.times.at(i)).arg(out.values.at(i), 0, 'g', 17).arg(expected.values.at(i), 0, 'g', 17)));
}

QTEST_GUILESS_MAIN(TestTimeWindow)
#include "tst_timewindow.moc"
