// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyFixture.h"

#include "InvParam.h"
#include "KIVO_Collection.h"

#include <QtTest>

namespace
{

using V = QVector<double>;
using Matrix = QVector<QVector<double>>;

// Channel values name + k at times 10, 20, ... so each matrix column shows
// which station it came from.
V stationValues(double name, int count)
{
    // stationValues(100, 3) gives -100, -101 and -102, so channel k of station 100 shows 100 + k
    // once the section takes magnitudes.
    V v;
    for (int k = 0; k < count; ++k)
        v << -(name + k); // stored signed; the section holds magnitudes
    return v;
}

V channelTimes(int count)
{
    // channelTimes(3) gives 10, 20 and 30, one time per channel, starting at 10.
    V t;
    for (int k = 0; k < count; ++k)
        t << 10.0 * (k + 1);
    return t;
}

// Every field starts at the sentinel -7, which no section output in these tests contains.
// untouched() therefore shows whether GetSectionData wrote any of the four outputs.
struct Section {
    Matrix matrix{{-7.0}};
    V times{-7.0};
    V names{-7.0};
    V offTimes{-7.0};

    bool untouched() const
    {
        return matrix == Matrix{{-7.0}} && times == V{-7.0} && names == V{-7.0} && offTimes == V{-7.0};
    }
};

// This passes all four outputs by address. nullOutputs calls GetSectionData directly when it needs
// to pass null pointers.
void section(Data_Line *line, const InvParam &param, Section &out, int mode, int first, int last)
{
    line->GetSectionData(param, &out.matrix, &out.times, &out.names, &out.offTimes, mode, first, last);
}

} // namespace

class TestSection : public QObject
{
    Q_OBJECT

private slots:
    void transposesMagnitudesPerStation();
    void filtersAndRange_data();
    void filtersAndRange();
    void outputsUntouched_data();
    void outputsUntouched();
    void rowsCutToShortest_data();
    void rowsCutToShortest();
    void onlySecondOfThreeHasData();
    void nullOutputs();
    void transactionHandling();
    void turnOffTimesReadOnlyTheirWaves();
};

void TestSection::transposesMagnitudesPerStation()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(5.0);
    // The arguments after the name are use 1, type 0 and table 0, then the values and times. Each
    // station's times differ, so out.times shows which station supplied them.
    const int p0 = f.addPoint(line, 100.0, 1, 0, 0, {-1, 2, -3}, {10, 20, 30});
    const int p1 = f.addPoint(line, 110.0, 1, 0, 0, {4, -5, 6}, {11, 21, 31});
    f.addPoint(line, 120.0, 1, 0, 0, {7, 8, -9}, {12, 22, 32});

    SurveyFixture::Sample s;
    s.soff = SurveyFixture::settledWave();
    s.sampleOffFs = 1e6; // 2 us
    f.addSample(p0, s);
    s.sampleOffFs = 5e5; // 4 us
    f.addSample(p1, s);
    s.sampleOffFs = 1e5; // 20 us
    f.addSample(p1, s);
    s.use = 0;
    f.addSample(p1, s);

    KIVO_Collection<Data_Line> lines(f.kivo());
    InvParam param;
    Section out;
    // Matrix rows are channels and columns are stations. The times come from the first station,
    // 10, 20 and 30, not from the 11 or 12 series.
    section(lines.at(0), param, out, 0, 0, 2);

    QCOMPARE(out.matrix, Matrix({{1, 4, 7}, {2, 5, 8}, {3, 6, 9}}));
    QCOMPARE(out.times, V({10, 20, 30}));
    QCOMPARE(out.names, V({100, 110, 120}));
    // Off times are per-station means over used samples. Station 100 gets 2 us. Station 110 gets
    // (4 + 20) / 2 = 12, with its USE 0 sample left out. Station 120 has no samples and gets 0.
    QCOMPARE(out.offTimes, V({2, 12, 0}));

    // From startTime on only; channel 10 us of the first station is dropped,
    // the rows are then cut to the shortest.
    param.startTime = 11.0;
    // Station 100 keeps times 20 and 30, with magnitudes 2 and 3. Stations 110 and 120 pass with
    // all three channels, and the cut to two rows drops their third.
    section(lines.at(0), param, out, 0, 0, 2);
    QCOMPARE(out.times, V({20, 30}));
    QCOMPARE(out.matrix, Matrix({{2, 4, 7}, {3, 5, 8}}));
}

void TestSection::filtersAndRange_data()
{
    QTest::addColumn<QVector<int>>("use");
    QTest::addColumn<QVector<int>>("type");
    QTest::addColumn<double>("startPoint");
    QTest::addColumn<double>("endPoint");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<V>("names");

    const QVector<int> on{1, 1, 1, 1, 1};
    const QVector<int> plain{0, 0, 0, 0, 0};
    // use and type hold the USE and TYPE of the five stations, named 100 to 140 in steps of 10.
    // first and last are indices into the line.
    QTest::newRow("whole line") << on << plain << -1.0 << -1.0 << 0 << 4 << V{100, 110, 120, 130, 140};
    QTest::newRow("USE 0 left out") << QVector<int>{1, 0, 1, 1, 0} << plain << -1.0 << -1.0 << 0 << 4
                                    << V{100, 120, 130};
    QTest::newRow("TYPE 1 left out, other types kept")
        << on << QVector<int>{0, 1, 2, 1, -1} << -1.0 << -1.0 << 0 << 4 << V{100, 120, 140};
    QTest::newRow("station range inclusive") << on << plain << 110.0 << 130.0 << 0 << 4 << V{110, 120, 130};
    QTest::newRow("station range between names") << on << plain << 105.0 << 125.0 << 0 << 4 << V{110, 120};
    // A station range applies only when both ends are set to something other than -1 and the end
    // is above the start. Otherwise every station passes.
    QTest::newRow("range off: start == end")
        << on << plain << 120.0 << 120.0 << 0 << 4 << V{100, 110, 120, 130, 140};
    QTest::newRow("range off: end < start")
        << on << plain << 130.0 << 110.0 << 0 << 4 << V{100, 110, 120, 130, 140};
    QTest::newRow("range off: start unset")
        << on << plain << -1.0 << 120.0 << 0 << 4 << V{100, 110, 120, 130, 140};
    QTest::newRow("range off: end unset")
        << on << plain << 110.0 << -1.0 << 0 << 4 << V{100, 110, 120, 130, 140};
    // Index windows are clipped to the line: -5 to 1 becomes 0 to 1, and 3 to 99 becomes 3 to 4.
    QTest::newRow("negative first clipped") << on << plain << -1.0 << -1.0 << -5 << 1 << V{100, 110};
    QTest::newRow("last beyond the line clipped") << on << plain << -1.0 << -1.0 << 3 << 99 << V{130, 140};
    QTest::newRow("single index") << on << plain << -1.0 << -1.0 << 2 << 2 << V{120};
    // The range 100 to 130 and the index window 2 to 4 together leave stations 120 and 130.
    QTest::newRow("range and index window") << on << plain << 100.0 << 130.0 << 2 << 4 << V{120, 130};
}

void TestSection::filtersAndRange()
{
    QFETCH(QVector<int>, use);
    QFETCH(QVector<int>, type);
    QFETCH(double, startPoint);
    QFETCH(double, endPoint);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(V, names);

    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    for (int i = 0; i < 5; ++i) {
        const double name = 100.0 + 10 * i;
        f.addPoint(line, name, use[i], type[i], 0, stationValues(name, 3), channelTimes(3));
    }

    KIVO_Collection<Data_Line> lines(f.kivo());
    InvParam param;
    param.startPoint = startPoint;
    param.endPoint = endPoint;
    Section out;
    section(lines.at(0), param, out, 0, first, last);

    QCOMPARE(out.names, names);
    // No station has samples, so every off time is 0.
    QCOMPARE(out.offTimes, V(names.size(), 0.0));
    QCOMPARE(out.times, channelTimes(3));
    QCOMPARE(out.matrix.size(), 3);
    // Channel k of station p must equal name + k, the magnitude of the stored -(name + k).
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(out.matrix[k].size(), names.size());
        for (int p = 0; p < names.size(); ++p)
            QCOMPARE(out.matrix[k][p], names[p] + k);
    }
}

void TestSection::outputsUntouched_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("use");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<double>("startTime");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    // In each row nothing qualifies for the section, and the outputs must then keep their
    // sentinels rather than be cleared.
    QTest::newRow("first past the last point") << 3 << 1 << 0 << 0.0 << 3 << 5;
    QTest::newRow("last before first") << 3 << 1 << 0 << 0.0 << 2 << 1;
    QTest::newRow("last negative") << 3 << 1 << 0 << 0.0 << -3 << -1;
    QTest::newRow("line without points") << 0 << 1 << 0 << 0.0 << 0 << 0;
    QTest::newRow("every point unused") << 3 << 0 << 0 << 0.0 << 0 << 2;
    // The stations store table 1 while the section asks for table 0.
    QTest::newRow("data only in another table") << 3 << 1 << 1 << 0.0 << 0 << 2;
    // A startTime of 31 is above the last channel time, 30, so no channel survives.
    QTest::newRow("every channel before startTime") << 3 << 1 << 0 << 31.0 << 0 << 2;
}

void TestSection::outputsUntouched()
{
    QFETCH(int, points);
    QFETCH(int, use);
    QFETCH(int, storedMode);
    QFETCH(double, startTime);
    QFETCH(int, first);
    QFETCH(int, last);

    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    for (int i = 0; i < points; ++i)
        f.addPoint(line, 100.0 + i, use, 0, storedMode, stationValues(i, 3), channelTimes(3));

    KIVO_Collection<Data_Line> lines(f.kivo());
    InvParam param;
    param.startTime = startTime;
    Section out;
    section(lines.at(0), param, out, 0, first, last);
    QVERIFY(out.untouched());
}

void TestSection::rowsCutToShortest_data()
{
    QTest::addColumn<QVector<int>>("valueCounts");
    QTest::addColumn<QVector<int>>("timeCounts");
    QTest::addColumn<int>("length");

    QTest::newRow("equal rows") << QVector<int>{4, 4, 4} << QVector<int>{4, 4, 4} << 4;
    // Row length is the smallest value or time count over all stations. In "a short time row",
    // station 20 has only two times, so the section has two rows.
    QTest::newRow("a short value row") << QVector<int>{5, 3, 5} << QVector<int>{5, 5, 5} << 3;
    QTest::newRow("a short time row") << QVector<int>{5, 4, 5} << QVector<int>{5, 4, 2} << 2;
    QTest::newRow("first station shortest") << QVector<int>{1, 6, 6} << QVector<int>{6, 6, 6} << 1;
}

void TestSection::rowsCutToShortest()
{
    QFETCH(QVector<int>, valueCounts);
    QFETCH(QVector<int>, timeCounts);
    QFETCH(int, length);

    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    for (int i = 0; i < valueCounts.size(); ++i)
        f.addPoint(line, 10.0 * i, 1, 0, 0, stationValues(10.0 * i, valueCounts[i]),
                   channelTimes(timeCounts[i]));

    KIVO_Collection<Data_Line> lines(f.kivo());
    Section out;
    section(lines.at(0), InvParam(), out, 0, 0, 2);

    // The times are the first length entries of 10, 20 and so on. Each row k holds k, 10 + k and
    // 20 + k for stations 0, 10 and 20.
    QCOMPARE(out.times, channelTimes(length));
    QCOMPARE(out.matrix.size(), length);
    for (int k = 0; k < length; ++k)
        QCOMPARE(out.matrix[k], V({0.0 + k, 10.0 + k, 20.0 + k}));
    QCOMPARE(out.names, V({0, 10, 20}));
}

void TestSection::onlySecondOfThreeHasData()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    // This point has no channel arrays at all, and it is left out of the table 2 section.
    f.addPoint(line, 100.0);
    // Only station 110 has both values and times in table 2. Its raw array of 9s does not appear
    // in the section.
    const int second =
        f.addPoint(line, 110.0, 1, 0, 2, {-0.5, 0.25, -0.125, 4}, {10, 20, 30, 40}, {9, 9, 9, 9});
    // A station with times but no values is also left out.
    f.addPoint(line, 120.0, 1, 0, 2, {}, {10, 20}); // times but no values
    SurveyFixture::Sample s;
    s.soff = SurveyFixture::settledWave();
    s.sampleOffFs = 4e5; // 5 us
    f.addSample(second, s);

    KIVO_Collection<Data_Line> lines(f.kivo());
    Section out;
    section(lines.at(0), InvParam(), out, 2, 0, 2);

    // The matrix is a single column of magnitudes. The 4e5 rate gives two samples at 2.5 us each,
    // which is 5 us.
    QCOMPARE(out.matrix, Matrix({{0.5}, {0.25}, {0.125}, {4}}));
    QCOMPARE(out.times, V({10, 20, 30, 40}));
    QCOMPARE(out.names, V({110}));
    QCOMPARE(out.offTimes, V({5}));
}

void TestSection::nullOutputs()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    f.addPoint(line, 100.0, 1, 0, 0, {1, 2}, {10, 20});
    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Line *l = lines.at(0);

    Section out;
    // With a null matrix, times or names pointer, the call writes nothing, not even to the outputs
    // that are non-null.
    l->GetSectionData(InvParam(), nullptr, &out.times, &out.names, &out.offTimes, 0, 0, 0);
    l->GetSectionData(InvParam(), &out.matrix, nullptr, &out.names, &out.offTimes, 0, 0, 0);
    l->GetSectionData(InvParam(), &out.matrix, &out.times, nullptr, &out.offTimes, 0, 0, 0);
    QVERIFY(out.untouched());

    // Without a turn-off list the rest is still delivered.
    l->GetSectionData(InvParam(), &out.matrix, &out.times, &out.names, nullptr, 0, 0, 0);
    QCOMPARE(out.matrix, Matrix({{1}, {2}}));
    QCOMPARE(out.names, V({100}));
    QCOMPARE(out.offTimes, V({-7.0}));
}

void TestSection::transactionHandling()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(1.0);
    const int point = f.addPoint(line, 100.0, 1, 0, 0, {1, 2}, {10, 20});
    // This adds one sample with every field at its default.
    f.addSample(point, {});
    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Line *l = lines.at(0);

    // Its own transaction is finished before it returns.
    Section out;
    section(l, InvParam(), out, 0, 0, 0);
    QCOMPARE(out.names, V({100}));
    // The test opens a transaction here, and this succeeds only if the section left none open. The
    // transaction stays open across the addLine and section call that follow.
    QVERIFY(f.kivo()->transaction());

    // One opened by the caller stays the caller's: rolling it back still
    // undoes what the caller wrote before the section was read.
    const int extra = f.addLine(2.0);
    QVERIFY(extra > 0);
    section(l, InvParam(), out, 0, 0, 0);
    // Rolling back after the second section call removes the line with id extra, leaving only the
    // line from the start.
    QVERIFY(f.db().rollback());
    QSqlQuery q(f.db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Data_Line")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestSection::turnOffTimesReadOnlyTheirWaves()
{
    SurveyFixture f;
    QVERIFY(f.isReady());
    const int line = f.addLine(5.0);
    QVector<int> points;
    for (int p = 0; p < 3; ++p)
        points << f.addPoint(line, 100.0 + p, 1, 0, 0, {1, 2}, {10, 20});
    SurveyFixture::Sample s;
    s.soff = SurveyFixture::settledWave();
    s.recv = {1, 2, 3};
    for (int p = 0; p < 3; ++p) {
        // Station p's three samples run at (p + 1) times 1e6, 5e5 and 2.5e5. For station 0 these
        // give 2, 4 and 8 us.
        for (double fs : {1e6, 5e5, 2.5e5}) {
            s.sampleOffFs = fs * (p + 1);
            f.addSample(points[p], s);
        }
    }

    QVector<double> expected;
    {
        // The expected means are computed through Data_Point in a collection that is destroyed
        // before the section's own collection is built.
        KIVO_Collection<Data_Line> lines(f.kivo());
        KIVO_Collection<Data_Point> *pts = lines.at(0)->refDataPoint();
        for (int p = 0; p < 3; ++p)
            expected << pts->at(p)->GetMeanOffTime();
    }

    KIVO_Collection<Data_Line> lines(f.kivo());
    Data_Line *l = lines.at(0);
    // The middle station already holds its arrays; the others do not.
    QCOMPARE(l->refDataPoint()->at(1)->GetRecvData().size(), 3);
    // Reading the section does not reload the middle station's arrays, and it must still match the
    // expected means.
    Section out;
    section(l, InvParam(), out, 0, 0, 2);
    QCOMPARE(out.offTimes, expected);

    // After the section, only station 101's samples are lazy-loaded and hold soff and recv arrays,
    // the ones GetRecvData loaded. The other stations' off times were delivered, yet their samples
    // keep neither array.
    for (int p = 0; p < 3; ++p) {
        KIVO_Collection<Data_Sample> *samples = l->refDataPoint()->at(p)->refDataSample();
        for (int i = 0; i < samples->count(); ++i) {
            const Data_Sample *sample = samples->at(i);
            QCOMPARE(sample->isLazyLoaded(), p == 1);
            QCOMPARE(sample->dataSoff().isEmpty(), p != 1);
            QCOMPARE(sample->dataRecv().isEmpty(), p != 1);
        }
    }
}

QTEST_GUILESS_MAIN(TestSection)
#include "tst_section.moc"
