// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyFixture.h"

#include "Data_Calc.h"
#include "KIVO_Collection.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace
{

// Returns v[i] = i * i for i from 0 to n - 1, so every entry differs and the send-current rows
// below can be traced by hand; squares(8) is 0, 1, 4, 9, 16, 25, 36, 49.
QVector<double> squares(int n)
{
    QVector<double> v;
    for (int i = 0; i < n; ++i)
        v << double(i) * i;
    return v;
}

// First half at +amplitude, second half at -amplitude.
QVector<double> squareWave(int n, double amplitude)
{
    QVector<double> v;
    // The test n / 2 uses integer division, so for an odd n the extra middle sample falls in the
    // negative half.
    for (int i = 0; i < n; ++i)
        v << (i < n / 2 ? amplitude : -amplitude);
    return v;
}

// NaN marks the rows whose expected send current is 0/0; sendCurrent branches on std::isnan for
// these rows instead of comparing them exactly.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

} // namespace

// Each slot that has a _data partner runs once for every row that partner adds, and QFETCH reads
// that row's columns by name.
class TestSampleData : public QObject
{
    Q_OBJECT

private slots:
    void sendCurrent_data();
    void sendCurrent();
    void recvArrays_data();
    void recvArrays();
    void recordCopiesTheSample();
    void offTimeUsesTheDetector();
    void pointAveragesOverUsedSamples();
    void pointWithoutUsedSamples_data();
    void pointWithoutUsedSamples();
    void channelData_data();
    void channelData();
    void channelDataWithUnevenArrays_data();
    void channelDataWithUnevenArrays();
    void channelWritersKeepFirstExtraction();
};

void TestSampleData::sendCurrent_data()
{
    QTest::addColumn<QVector<double>>("send");
    QTest::addColumn<double>("expected");

    // The empty row is 0/0. For 3 values n/8 is 0 and the window runs from i = 0 to n/4 - 1 = -1,
    // which is empty, so it is again 0/0.
    QTest::newRow("empty: 0/0") << QVector<double>{} << NaN;
    QTest::newRow("3 values: empty window, 0/0") << squares(3) << NaN;
    // With n = 4 the window holds only i = 0, with h = 2. Here v[0] and v[2] are both 2, so the
    // sum is 0 over a divisor n/8 = 0: 0/0, not x/0.
    QTest::newRow("4 values, flat: 0/0") << QVector<double>{2.0, 9.0, 2.0, 9.0} << NaN;
    // For squares(4) the same window gives |0 - 4| / 2 = 2 over 0, which is +Inf. For 7 values h =
    // 3, and |0 - 9| / 2 over 0 behaves the same.
    QTest::newRow("4 values: x/0") << squares(4) << Inf;
    QTest::newRow("7 values: x/0") << squares(7) << Inf;
    // i from n/8 to n/4-1 against i + n/2: 0.5*|v[i] - v[i+h]| averaged over n/8.
    QTest::newRow("8 values") << squares(8) << 12.0;    // |1-25|/2
    // For n = 9, n/8 is 1 and n/4 - 1 is 1, just as for 8 values, so i = 1 is compared with v[5] =
    // 25 again.
    QTest::newRow("9 values") << squares(9) << 12.0;    // h = 4 as for 8
    // For n = 16, i = 2 and 3 are set against 10 and 11. This gives |4 - 100| = 96 and |9 - 121| =
    // 112, which are halved and summed to 104, then divided by n/8 = 2.
    QTest::newRow("16 values") << squares(16) << 52.0;  // (96+112)/2/2
    // For n = 20, i = 2 to 4 are set against 12 to 14, giving 140, 160 and 180. Halved and summed
    // they make 240, and this is divided by n/8 = 2, not by the three terms, giving 120.
    QTest::newRow("20 values") << squares(20) << 120.0; // (140+160+180)/2/2
    // For n = 64, i = 8 to 15 sit at +5 and i + 32 sit at -5. Each term is 10 / 2 = 5, so the mean
    // over the 8 terms is 5.
    QTest::newRow("square wave") << squareWave(64, 5.0) << 5.0;
}

void TestSampleData::sendCurrent()
{
    QFETCH(QVector<double>, send);
    QFETCH(double, expected);

    // The sample is built with a null argument and filled only through setters. The send array is
    // encoded with ArrayCodec::encode, as the stored column would be.
    Data_Sample sample(nullptr);
    sample.setDataSend(ArrayCodec::encode(send));
    const double current = sample.GetSendCurrent();
    // NaN rows pass only through isnan and print the actual value on failure; finite and infinite
    // rows must match exactly.
    if (std::isnan(expected))
        QVERIFY2(std::isnan(current), qPrintable(QString::number(current)));
    else
        QCOMPARE(current, expected);
}

void TestSampleData::recvArrays_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QVector<double>>("recv");
    QTest::addColumn<QVector<double>>("recvPos");
    QTest::addColumn<QVector<double>>("expectedTimes");

    const QVector<double> five{0.5, -1.0, 2.0, -4.0, 8.0};
    // Device 0 rows get one time per value, 10, 20, 30 and so on, derived from the value count
    // alone.
    QTest::newRow("device 0: implied 10 us steps")
        << 0 << five << QVector<double>{} << QVector<double>{10, 20, 30, 40, 50};
    QTest::newRow("device 1: stored times")
        << 1 << QVector<double>{3.0, 2.0, 1.0} << QVector<double>{1.6, 3.2, 4.8}
        << QVector<double>{1.6, 3.2, 4.8};
    QTest::newRow("device 2: stored times ignored")
        << 2 << QVector<double>{3.0, 2.0} << QVector<double>{7.0, 8.0} << QVector<double>{10, 20};
    // Device 1 takes its times only from the stored array, so an empty array yields no times even
    // though two values exist.
    QTest::newRow("device 1 without times")
        << 1 << QVector<double>{3.0, 2.0} << QVector<double>{} << QVector<double>{};
    QTest::newRow("no values") << 0 << QVector<double>{} << QVector<double>{} << QVector<double>{};
}

void TestSampleData::recvArrays()
{
    QFETCH(int, deviceType);
    QFETCH(QVector<double>, recv);
    QFETCH(QVector<double>, recvPos);
    QFETCH(QVector<double>, expectedTimes);

    Data_Sample sample(nullptr);
    sample.setDeviceType(deviceType);
    sample.setDataRecv(ArrayCodec::encode(recv));
    sample.setDataRecvPos(ArrayCodec::encode(recvPos));
    sample.setDataSend(ArrayCodec::encode(squareWave(16, 4.0))); // values are not divided by it

    // Both outputs start with stale content of other lengths, seven 99s and one 99. The
    // comparisons therefore show that GetRecvArrays replaces the outputs and does not append to
    // them.
    QVector<double> values{99.0, 99.0, 99.0, 99.0, 99.0, 99.0, 99.0};
    QVector<double> times{99.0};
    sample.GetRecvArrays(values, times);
    QCOMPARE(values, recv);
    QCOMPARE(times, expectedTimes);
}

void TestSampleData::recordCopiesTheSample()
{
    Data_Sample sample(nullptr);
    sample.setType(3);
    sample.setSendFs(48000.0);
    sample.setRecvFs(625000.0);
    // The send sample rate is set here but is not among the record fields compared below.
    sample.setSampleSendFs(1.0);
    sample.setStartTime(1700000000123LL);
    // Device type 1 makes the record's times the stored positions 3.2 and 6.4, not implied 10 us
    // steps.
    sample.setDeviceType(1);
    sample.setDataRecv(ArrayCodec::encode({-1.5, 2.5}));
    sample.setDataRecvPos(ArrayCodec::encode({3.2, 6.4}));

    const SampleRecord r = sample.GetRecord();
    QCOMPARE(r.type, 3);
    QCOMPARE(r.sendFs, 48000.0);
    QCOMPARE(r.recvFs, 625000.0);
    QCOMPARE(r.startTime, 1700000000123LL);
    QCOMPARE(r.values, QVector<double>({-1.5, 2.5}));
    QCOMPARE(r.times, QVector<double>({3.2, 6.4}));
}

void TestSampleData::offTimeUsesTheDetector()
{
    Data_Sample sample(nullptr);
    // At 250000 samples per second one sample lasts 4 us, so a turn-off two samples in is 8 us.
    sample.setSampleOffFs(250000.0);
    sample.setSampleSendFs(1000.0);
    sample.setDataSoff(ArrayCodec::encode(SurveyFixture::settledWave()));

    // Settled from the start: turn-off two samples in, at the off-wave rate.
    QCOMPARE(sample.GetOffTime(), 8.0);

    // The same 8 us is expected before and after a shared Data_Calc is attached, and calc() must
    // return that exact pointer.
    Data_Calc shared;
    sample.setCalc(&shared);
    QCOMPARE(sample.calc(), &shared);
    QCOMPARE(sample.GetOffTime(), 8.0);

    // Once the detector pointer is null, GetOffTime returns -1 instead of a time.
    sample.setCalc(nullptr);
    QCOMPARE(sample.GetOffTime(), -1.0);
}

void TestSampleData::pointAveragesOverUsedSamples()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    // This creates a line with one point named 10, and each addSample below attaches a sample row
    // to that point.
    const int pointId = f.addPoint(f.addLine(1.0), 10.0);

    SurveyFixture::Sample used;
    used.type = 4;
    used.startTime = 111;
    used.recv = {1.0, 2.0, 3.0};
    used.send = squares(8); // 12
    used.soff = SurveyFixture::settledWave();
    used.sampleOffFs = 1e6; // 2 us
    f.addSample(pointId, used);

    // With USE 0 this sample must stay out of the records, the mean current and the mean off time.
    // Its 1e3 rate would add 2000 us if it were counted.
    SurveyFixture::Sample unused;
    unused.use = 0;
    unused.recv = {100.0};
    unused.send = {}; // NaN current if it were counted
    unused.soff = SurveyFixture::settledWave();
    unused.sampleOffFs = 1e3;
    f.addSample(pointId, unused);

    SurveyFixture::Sample alsoUsed; // any USE other than 0 counts
    alsoUsed.use = 2;
    alsoUsed.deviceType = 1;
    alsoUsed.recv = {4.0, 5.0};
    alsoUsed.recvPos = {7.0, 8.0};
    alsoUsed.send = squareWave(16, 5.0); // 5
    alsoUsed.soff = SurveyFixture::settledWave();
    alsoUsed.sampleOffFs = 5e5; // 4 us
    f.addSample(pointId, alsoUsed);

    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Point *point = lines.at(0)->refDataPoint()->at(0);
    QVERIFY(point);

    // Only the two used samples come back, in insertion order. The first keeps the default device
    // type, so its times are the implied 10, 20 and 30.
    const QList<SampleRecord> records = point->GetRecvData();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).type, 4);
    QCOMPARE(records.at(0).startTime, 111LL);
    QCOMPARE(records.at(0).values, QVector<double>({1.0, 2.0, 3.0}));
    QCOMPARE(records.at(0).times, QVector<double>({10.0, 20.0, 30.0}));
    QCOMPARE(records.at(1).values, QVector<double>({4.0, 5.0}));
    QCOMPARE(records.at(1).times, QVector<double>({7.0, 8.0}));

    // The mean current is (12 + 5) / 2 = 8.5, from the two used send arrays. The mean off time is
    // (2 + 4) / 2 = 3 us, from their rates.
    QCOMPARE(point->GetMeanCurrent(), 8.5);
    QCOMPARE(point->GetMeanOffTime(), 3.0);

    // The unused sample's waveforms were never fetched.
    QVERIFY(!point->refDataSample()->at(1)->isLazyLoaded());
    QVERIFY(point->refDataSample()->at(1)->dataRecv().isEmpty());

    // Samples without a detector report -1 each.
    point->setCalc(nullptr);
    // Each used sample now reports -1, so their mean is -1 as well.
    QCOMPARE(point->GetMeanOffTime(), -1.0);
}

void TestSampleData::pointWithoutUsedSamples_data()
{
    QTest::addColumn<int>("unusedSamples");
    QTest::newRow("no samples") << 0;
    QTest::newRow("every sample USE 0") << 3;
}

void TestSampleData::pointWithoutUsedSamples()
{
    QFETCH(int, unusedSamples);
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int pointId = f.addPoint(f.addLine(1.0), 10.0);
    for (int i = 0; i < unusedSamples; ++i) {
        SurveyFixture::Sample s;
        s.use = 0;
        s.recv = {1.0};
        s.soff = SurveyFixture::settledWave();
        s.sampleOffFs = 1e6;
        f.addSample(pointId, s);
    }

    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Point *point = lines.at(0)->refDataPoint()->at(0);
    QVERIFY(point);
    QVERIFY(point->GetRecvData().isEmpty());
    // With no used sample no records come back, and both means are 0 rather than the result of an
    // average over zero samples.
    QCOMPARE(point->GetMeanCurrent(), 0.0);
    QCOMPARE(point->GetMeanOffTime(), 0.0);
}

void TestSampleData::channelData_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("minTime");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<double>>("raw");

    using V = QVector<double>;
    // Tables 0, 1 and 2 read the OV18, LOG10 and LOG20 columns. An entry is dropped when its time
    // is below minTime, and a time equal to minTime stays, so 10.0 keeps the 10 us entry.
    QTest::newRow("table 0, nothing cut")
        << 0 << 0.0 << V{-1, -2, -3, -4} << V{5, 10, 15, 20} << V{-10, -20, -30, -40};
    QTest::newRow("table 0, equal time stays")
        << 0 << 10.0 << V{-2, -3, -4} << V{10, 15, 20} << V{-20, -30, -40};
    QTest::newRow("table 0, between times") << 0 << 12.0 << V{-3, -4} << V{15, 20} << V{-30, -40};
    QTest::newRow("table 0, above every time") << 0 << 20.5 << V{} << V{} << V{};
    // For table 1 at minTime 150, times 100 and 200 keep only 200. The values 1.5, 2.5 become 2.5
    // and the raw 15, 25 becomes 25.
    QTest::newRow("table 1") << 1 << 150.0 << V{2.5} << V{200} << V{25};
    QTest::newRow("table 2") << 2 << -1e300 << V{7} << V{1000} << V{70};
    // Table numbers outside 0 to 2 leave all three outputs empty, clearing the prefilled 9s.
    QTest::newRow("unknown table") << 3 << 0.0 << V{} << V{} << V{};
    QTest::newRow("negative table") << -1 << 0.0 << V{} << V{} << V{};
}

void TestSampleData::channelData()
{
    QFETCH(int, mode);
    QFETCH(double, minTime);
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, raw);

    // Each table's columns hold different arrays, stored and reloaded.
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    using V = QVector<double>;
    auto e = [](const V &v) { return ArrayCodec::encode(v); };
    // The point row is inserted directly with nine encoded arrays, each column different, so
    // reading the wrong column shows up as a wrong value.
    f.insert(QStringLiteral("Data_Point"),
             {"Data_LineID", "DATA_RECV_OV18", "DATA_RECV_OV18RAW", "DATA_TIMERECV_OV18", "DATA_RECV_LOG10",
              "DATA_RECV_LOG10RAW", "DATA_TIMERECV_LOG10", "DATA_RECV_LOG20", "DATA_RECV_LOG20RAW",
              "DATA_TIMERECV_LOG20"},
             {line, e({-1, -2, -3, -4}), e({-10, -20, -30, -40}), e({5, 10, 15, 20}), e({1.5, 2.5}),
              e({15, 25}), e({100, 200}), e({7}), e({70}), e({1000})});

    KIVO_Collection<Data_Point> points(f.kivo());
    Data_Point *point = points.at(0);
    QVERIFY(point);

    // The outputs are prefilled with unequal lengths to check that each one is replaced.
    V outValues{9, 9}, outTimes{9}, outRaw{9, 9, 9};
    point->GetChannelData(mode, outValues, outTimes, outRaw, minTime);
    QCOMPARE(outValues, values);
    QCOMPARE(outTimes, times);
    QCOMPARE(outRaw, raw);
    // Reading channel data must not mark the point as modified.
    QVERIFY(!point->isModified());
}

void TestSampleData::channelDataWithUnevenArrays_data()
{
    QTest::addColumn<QVector<double>>("storedTimes");
    QTest::addColumn<QVector<double>>("storedValues");
    QTest::addColumn<QVector<double>>("storedRaw");
    QTest::addColumn<QVector<double>>("times");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QVector<double>>("raw");

    using V = QVector<double>;
    // Entries without a time are never cut; entries missing from a shorter
    // array are not cut from it either.
    QTest::newRow("values longer, raw shorter")
        << V{5, 10, 15} << V{1, 2, 3, 4, 5} << V{10} << V{10, 15} << V{2, 3, 4, 5} << V{};
    // Times 5 and 6 at indices 0 and 1 are cut. The values lose both of their entries, and raw
    // keeps only index 2, which is 30.
    QTest::newRow("raw reaches into the cut")
        << V{5, 6, 30, 40} << V{1, 2} << V{10, 20, 30} << V{30, 40} << V{} << V{30};
    // The cut works by index, not as a prefix. Times 5 and 1 at indices 1 and 3 are removed, so
    // indices 0 and 2 of each array remain.
    QTest::newRow("unsorted times") << V{20, 5, 30, 1} << V{1, 2, 3, 4} << V{10, 20, 30, 40} << V{20, 30}
                                    << V{1, 3} << V{10, 30};
    QTest::newRow("no times") << V{} << V{1, 2} << V{3} << V{} << V{1, 2} << V{3};
}

void TestSampleData::channelDataWithUnevenArrays()
{
    QFETCH(QVector<double>, storedTimes);
    QFETCH(QVector<double>, storedValues);
    QFETCH(QVector<double>, storedRaw);
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, raw);

    // The point is built with a null argument, and only its LOG20 arrays are set, which
    // GetChannelData reads as table 2.
    Data_Point point(nullptr);
    point.setDataTimeRecvLog20(ArrayCodec::encode(storedTimes));
    point.setDataRecvLog20(ArrayCodec::encode(storedValues));
    point.setDataRecvLog20Raw(ArrayCodec::encode(storedRaw));

    QVector<double> outValues, outTimes, outRaw;
    // minTime 10 applies to table 2. In the first row, time 5 at index 0 falls below it, so the
    // values become 2, 3, 4, 5 and raw loses its single entry.
    point.GetChannelData(2, outValues, outTimes, outRaw, 10.0);
    QCOMPARE(outTimes, times);
    QCOMPARE(outValues, values);
    QCOMPARE(outRaw, raw);
}

void TestSampleData::channelWritersKeepFirstExtraction()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    // The point starts with table 0 arrays only: values 1, 2, times 3, 4 and raw 1, 2. Tables 1
    // and 2 start empty.
    f.addPoint(f.addLine(1.0), 10.0, 1, 0, 0, {1, 2}, {3, 4}, {1, 2});

    const QVector<double> extracted{0.25, 0.5, 0.75};
    const QVector<double> times{8, 16, 32};
    const QVector<double> edited{0.3, 0.6, 0.9};
    {
        KIVO_Collection<Data_Point> points(f.kivo());
        Data_Point *point = points.at(0);
        QVERIFY(point);
        // Writing table 1 marks the point modified. The first commit stores the extracted values,
        // which the reload later finds as table 1's raw array.
        QVERIFY(point->SetChannelData(1, extracted, times));
        QVERIFY(point->isModified());
        point->commit();
        // Editing after the commit replaces only the values, so the raw column keeps the first
        // extraction.
        QVERIFY(point->SetEditedChannelValues(1, edited));
        // Table 5 and table -1 are both rejected with false.
        QVERIFY(!point->SetChannelData(5, extracted, times));
        QVERIFY(!point->SetEditedChannelValues(-1, edited));
        point->commit();
    }

    // The first collection has gone out of scope, so this one reads the committed rows afresh.
    KIVO_Collection<Data_Point> points(f.kivo());
    Data_Point *point = points.at(0);
    QVector<double> values, outTimes, raw;
    point->GetChannelData(1, values, outTimes, raw, 0.0);
    QCOMPARE(values, edited);
    QCOMPARE(raw, extracted);
    QCOMPARE(outTimes, times);
    // The other tables are untouched.
    point->GetChannelData(0, values, outTimes, raw, 0.0);
    // Table 0 still holds the values and times the fixture stored.
    QCOMPARE(values, QVector<double>({1, 2}));
    QCOMPARE(outTimes, QVector<double>({3, 4}));
    point->GetChannelData(2, values, outTimes, raw, 0.0);
    QVERIFY(values.isEmpty() && outTimes.isEmpty() && raw.isEmpty());
}

QTEST_GUILESS_MAIN(TestSampleData)
#include "tst_sampledata.moc"
