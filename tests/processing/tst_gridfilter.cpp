// SPDX-License-Identifier: GPL-3.0-or-later
// Section grid builder: common levels, resampling with the deep anchor node,
// terrain blanking, horizontal smoothing and the clip at each station's top.
#include "Data_GridFilter.h"
#include "GridPattern.h"

#include <QRandomGenerator>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Relative comparison scaled by the larger magnitude, so near(100, 100 + 1e-11) holds: the
// difference 1e-11 is within 1e-12 × 100. A NaN on either side fails both tests, so it is never
// near anything, not even another NaN.
bool near(double a, double b, double rel = 1e-12)
{
    // Catches equal infinities, whose difference is NaN and would fail the relative test.
    if (a == b)
        return true;
    return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b));
}

// Seventeen significant digits tell any two different doubles apart, so a failure message shows
// the exact values that differed.
QString show(const QVector<double> &v)
{
    QStringList parts;
    for (double x : v)
        parts << QString::number(x, 'g', 17);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Each argument is evaluated once into a local copy. A size mismatch fails before any element is
// compared, the loop stops at the first element that is not near, and do/while(false) lets the
// macro stand as a single statement.
#define VERIFY_NEAR_VEC(actual, expected)                                                          \
    do {                                                                                           \
        const QVector<double> a_ = (actual);                                                       \
        const QVector<double> e_ = (expected);                                                     \
        bool ok_ = a_.size() == e_.size();                                                         \
        for (int i_ = 0; ok_ && i_ < a_.size(); ++i_)                                              \
            ok_ = near(a_.at(i_), e_.at(i_));                                                      \
        QVERIFY2(ok_, qPrintable(QStringLiteral("actual %1, expected %2").arg(show(a_), show(e_)))); \
    } while (false)

// One station record: pointName is the station position, and depths pair with resistivities by
// index.
DataType_ResultData record(double name, const QVector<double> &depths, const QVector<double> &res)
{
    DataType_ResultData r;
    r.pointName = name;
    r.depthList = depths;
    r.resistivityList = res;
    return r;
}

// td goes into MinTopo. The level tests read it as the distance below the top at which the levels
// end.
InvParam gridParams(double td, double smooth = 0)
{
    InvParam p;
    p.MinTopo = td;
    p.SmoothParam = smooth;
    return p;
}

// Smoothing as defined: every station of the row in order, each new value
// written back before the next station is computed.
void referenceSmooth(QVector<QVector<double> > &m, double s, const QVector<double> &levels,
                     const QVector<double> &names)
{
    // Each row's window is measured from the largest level wherever it stands. Row 0 is never
    // smoothed, and the callers here pass levels whose first entry is the largest.
    const double maxLevel = *std::max_element(levels.begin(), levels.end());
    for (int j = 1; j < m.size(); ++j) {
        // Worked example: s 0.5, largest level 0 and row level -10 give a width of 10.
        const double width = 2 * s * (maxLevel - levels.at(j));
        for (int i = 0; i < names.size(); ++i) {
            double num = 0;
            double den = 0;
            // The station's own column is included with weight 1 whenever width is positive, so
            // den is at least 1.
            for (int r = 0; r < names.size(); ++r) {
                const double d = std::fabs(names.at(i) - names.at(r));
                // Hann window: 1 at distance 0, 0.5 at half the width (d 5, width 10: 0.5 + 0.5
                // cos(π/2)), and 0 from the width outward.
                const double w = d > width ? 0 : 0.5 + 0.5 * std::cos(M_PI * d / width);
                num += w * m[j][r];
                den += w;
            }
            // Written back at once, so station i + 1 already averages the new value of station i.
            // The result therefore depends on the order of names.
            m[j][i] = num / den;
        }
    }
}

// Stands in a depth, a resistivity or the target depth to test non-finite input.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Each private slot is one test, and each _data slot supplies the named rows that its partner
// reads with QFETCH.
class TestGridFilter : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void resampling_data();
    void resampling();
    void unusableNodes_data();
    void unusableNodes();
    void terrainBlanksCellsAboveThePoint();
    void clipAtStationTop();
    void smoothingInSection();
    void droppedRecordKeepsPairing();
    void emptyInput();
    void smoothRowsByHand_data();
    void smoothRowsByHand();
    void smoothRowsMatchesDefinition_data();
    void smoothRowsMatchesDefinition();
    void hannWeight_data();
    void hannWeight();
};

// Expected levels start at the top truncated toward zero, step down and end with top − td appended
// when a step misses it. Fixed steps are truncated. Recursive steps are the truncated powers of
// the base, 1, base, base², and so on, capped at 5. Worked example, base 1.5: steps 1, 1, 2, 3,
// then 5 would pass -10, so -10 closes the list.
void TestGridFilter::levels_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("td");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<double>("length");
    QTest::addColumn<QVector<double> >("expected");

    // Level count here is 7, which the resampling, clip and unusableNodes tests also rely on.
    QTest::newRow("Td 30, bottom reached exactly")
        << 0.0 << 30.0 << int(FixedGrid) << 5.0 << QVector<double>{0, -5, -10, -15, -20, -25, -30};
    QTest::newRow("Td 12, bottom appended")
        << 0.0 << 12.0 << int(FixedGrid) << 5.0 << QVector<double>{0, -5, -10, -12};
    QTest::newRow("recursive 1.5") << 0.0 << 10.0 << int(RecursiveGrid) << 1.5
                                   << QVector<double>{0, -1, -2, -4, -7, -10};
    // 3² = 9 is capped to 5, so the steps after the second are all 5 until the bottom at -20.
    QTest::newRow("recursive 3, steps capped at 5") << 0.0 << 20.0 << int(RecursiveGrid) << 3.0
                                                    << QVector<double>{0, -1, -4, -9, -14, -19, -20};
    QTest::newRow("recursive 2.5") << 0.0 << 10.0 << int(RecursiveGrid) << 2.5
                                   << QVector<double>{0, -1, -3, -8, -10};
    // 12.6 − 30 = -17.4 is appended because the next fixed step, -18, would pass it.
    QTest::newRow("top 12.6 starts at 12")
        << 12.6 << 30.0 << int(FixedGrid) << 5.0
        << QVector<double>{12, 7, 2, -3, -8, -13, 12.6 - 30.0};
    QTest::newRow("top -3.7 starts at -3")
        << -3.7 << 10.0 << int(FixedGrid) << 5.0 << QVector<double>{-3, -8, -13, -3.7 - 10.0};
    QTest::newRow("fixed spacing 2.5 truncates")
        << 0.0 << 10.0 << int(FixedGrid) << 2.5 << QVector<double>{0, -2, -4, -6, -8, -10};
    // Steps below one unit would leave the level where it is.
    QTest::newRow("recursive base below 1")
        << 0.0 << 4.0 << int(RecursiveGrid) << 0.5 << QVector<double>{0, -1, -2, -3, -4};
    QTest::newRow("fixed spacing below 1")
        << 2.0 << 5.0 << int(FixedGrid) << 0.4 << QVector<double>{2, 1, 0, -1, -2, -3};
    // A zero spacing behaves like the one-unit minimum.
    QTest::newRow("zero spacing") << 0.0 << 2.0 << int(FixedGrid) << 0.0 << QVector<double>{0, -1, -2};
    // With a negative target depth, the only level is top − td, here 5.
    QTest::newRow("negative target depth") << 0.0 << -5.0 << int(FixedGrid) << 5.0 << QVector<double>{5};
}

void TestGridFilter::levels()
{
    QFETCH(double, top);
    QFETCH(double, td);
    QFETCH(int, pattern);
    QFETCH(double, length);
    QFETCH(QVector<double>, expected);

    Data_GridFilter filter;
    // Record 2 starts one unit lower, yet both records get the levels of record 1, whose top is
    // the highest. Record 1's node at -50 does not extend the levels past top − td.
    filter.regridResults({record(1, {top, top - 50}, {1, 2}), record(2, {top - 1, top - 9}, {3, 4})},
                         gridParams(td), pattern, length);
    QCOMPARE(filter.gridResults().size(), 2);
    QCOMPARE(filter.gridResults().at(0).depthList, expected);
    QCOMPARE(filter.gridResults().at(1).depthList, expected);
    // Every level gets one resistivity.
    QCOMPARE(filter.gridResults().at(0).resistivityList.size(), expected.size());
}

void TestGridFilter::resampling_data()
{
    QTest::addColumn<QList<DataType_ResultData> >("input");
    QTest::addColumn<int>("station");
    QTest::addColumn<QVector<double> >("expected");

    // Levels 0 .. -30 by 5; anchor at -50 carrying the section's highest
    // resistivity (50, from station 2).
    const QList<DataType_ResultData> two{record(1, {0, -10}, {10, 20}), record(2, {0, -40}, {50, 50})};
    // Station 1 follows its nodes to -10 (value 20), then interpolates toward the anchor (-50,
    // value 50): at -15, 20 + 30 × 5/40 = 23.75.
    QTest::newRow("towards the anchor")
        << two << 0 << QVector<double>{10, 15, 20, 23.75, 27.5, 31.25, 35};
    QTest::newRow("flat record") << two << 1 << QVector<double>{50, 50, 50, 50, 50, 50, 50};

    // Depths closer than 0.0001 are moved apart: the third node goes to
    // 1.01 x -10.00005.
    const double x2 = 1.01 * -10.00005;
    // Linear from the nudged node (x2, value 3) to the anchor at -50, which carries 10, the
    // highest resistivity in this section.
    const auto between = [x2](double level) { return 3 + 7 * (level - x2) / (-50 - x2); };
    QTest::newRow("nudged node")
        << QList<DataType_ResultData>{record(1, {0, -10, -10.00005}, {1, 2, 3}),
                                      record(2, {0, -5}, {10, 10})}
        << 0
        << QVector<double>{1, 1.5, 2, between(-15), between(-20), between(-25), between(-30)};
    // Nodes in list order, not depth order: the interpolation sorts them.
    QTest::newRow("unsorted nodes")
        << QList<DataType_ResultData>{record(1, {-20, 0, -10}, {30, 10, 20})} << 0
        << QVector<double>{10, 15, 20, 25, 30, 30, 30};
}

// Target depth 30 with fixed spacing 5 gives the levels 0 to -30 for every row.
void TestGridFilter::resampling()
{
    QFETCH(QList<DataType_ResultData>, input);
    QFETCH(int, station);
    QFETCH(QVector<double>, expected);

    Data_GridFilter filter;
    filter.regridResults(input, gridParams(30), FixedGrid, 5);
    QCOMPARE(filter.gridResults().size(), input.size());
    const DataType_ResultData &rec = filter.gridResults().at(station);
    // Records stay in input order and keep their station positions.
    QCOMPARE(rec.pointName, input.at(station).pointName);
    QCOMPARE(rec.depthList, (QVector<double>{0, -5, -10, -15, -20, -25, -30}));
    VERIFY_NEAR_VEC(rec.resistivityList, expected);
}

// The bad record sits between two good ones. kept says whether it survives with its remaining
// nodes or is dropped.
void TestGridFilter::unusableNodes_data()
{
    QTest::addColumn<DataType_ResultData>("bad");
    QTest::addColumn<bool>("kept");

    // 1.01 x 0 is still 0: the nudge does not separate these.
    QTest::newRow("coincident at zero") << record(2, {0, 0, -10}, {1, 3, 2}) << true;
    // The duplicate depth -10 is not next to its twin in list order.
    QTest::newRow("coincident apart") << record(2, {0, -10, -5, -10}, {1, 2, 3, 4}) << true;
    // The anchor lies at -50 for top 0 and Td 30.
    QTest::newRow("node on the anchor") << record(2, {0, -50}, {1, 2}) << true;
    QTest::newRow("NaN resistivity") << record(2, {0, -10, -20}, {kNaN, 2, 3}) << true;
    QTest::newRow("infinite depth")
        << record(2, {0, -std::numeric_limits<double>::infinity()}, {1, 2}) << true;
    QTest::newRow("no nodes") << record(2, {}, {}) << false;
    QTest::newRow("all NaN") << record(2, {kNaN, kNaN}, {kNaN, kNaN}) << false;
}

// Smoothing is on (0.3), so a NaN or infinity left in the middle record would spread to its
// neighbours. Each value of every record is checked to be finite.
void TestGridFilter::unusableNodes()
{
    QFETCH(DataType_ResultData, bad);
    QFETCH(bool, kept);

    const QList<DataType_ResultData> input{record(1, {0, -20}, {10, 20}), bad,
                                           record(3, {0, -30}, {5, 5})};
    Data_GridFilter filter;
    const QList<DataType_ResultData> out = filter.buildSection(input, gridParams(30, 0.3), FixedGrid, 5);
    QCOMPARE(out.size(), kept ? 3 : 2);
    // The outer records keep their order whether or not the middle one is dropped.
    QCOMPARE(out.first().pointName, 1.0);
    QCOMPARE(out.last().pointName, 3.0);
    for (const DataType_ResultData &rec : out) {
        QCOMPARE(rec.depthList.size(), 7);
        for (double v : rec.resistivityList)
            QVERIFY2(std::isfinite(v), qPrintable(show(rec.resistivityList)));
    }
}

// Each station has the values 10 at 0 and 40 at -30, and the anchor value is also 40, so the full
// column rises by 5 per level.
void TestGridFilter::terrainBlanksCellsAboveThePoint()
{
    const QList<DataType_ResultData> input{record(100, {0, -30}, {10, 40}),
                                           record(150, {0, -30}, {10, 40}),
                                           record(200, {0, -30}, {10, 40})};
    InvParam param = gridParams(30);
    param.TopoUsed = true;
    // 150.5 matches no station exactly; 200 lies above the whole section.
    param.TopoPoints = {{100, -7}, {150.5, -100}, {200, 5}};

    Data_GridFilter filter;
    filter.regridResults(input, param, FixedGrid, 5);
    QCOMPARE(filter.gridResults().size(), 3);
    const QVector<double> full{10, 15, 20, 25, 30, 35, 40};
    // At station 100 the terrain lies at -7, so the levels 0 and -5 above it are set to 0. The
    // clip at the station top uses NoDataValue instead.
    VERIFY_NEAR_VEC(filter.gridResults().at(0).resistivityList, (QVector<double>{0, 0, 20, 25, 30, 35, 40}));
    VERIFY_NEAR_VEC(filter.gridResults().at(1).resistivityList, full);
    VERIFY_NEAR_VEC(filter.gridResults().at(2).resistivityList, full);

    // Without the switch the points are ignored.
    param.TopoUsed = false;
    // The same filter is reused, and this call's results replace the earlier ones.
    filter.regridResults(input, param, FixedGrid, 5);
    VERIFY_NEAR_VEC(filter.gridResults().at(0).resistivityList, full);
}

// Target depth 30 and smoothing 0 leave only the clip to change the gridded columns.
void TestGridFilter::clipAtStationTop()
{
    // Tops 0, -7 (between -5 and -10) and -12.5 (between -10 and -15).
    const QList<DataType_ResultData> input{record(1, {0, -40}, {10, 50}),
                                           record(2, {-7, -40}, {20, 60}),
                                           record(3, {-12.5, -40}, {30, 70})};
    Data_GridFilter filter;
    const QList<DataType_ResultData> out = filter.buildSection(input, gridParams(30, 0), FixedGrid, 5);
    QCOMPARE(out.size(), 3);
    // The clip's blank value is the class constant, compared here to pin it at 1e-18.
    const double blank = Data_GridFilter::NoDataValue;
    QCOMPARE(blank, 1e-18);

    QCOMPARE(out.at(0).depthList, (QVector<double>{0, -5, -10, -15, -20, -25, -30}));
    VERIFY_NEAR_VEC(out.at(0).resistivityList, (QVector<double>{10, 15, 20, 25, 30, 35, 40}));

    // The level above the top moves to the top and takes the shallowest value.
    const auto lin2 = [](double z) { return 20 + 40 * (-7 - z) / 33; };
    QCOMPARE(out.at(1).depthList, (QVector<double>{0, -7, -10, -15, -20, -25, -30}));
    VERIFY_NEAR_VEC(out.at(1).resistivityList,
                    (QVector<double>{blank, 20, lin2(-10), lin2(-15), lin2(-20), lin2(-25), lin2(-30)}));

    const auto lin3 = [](double z) { return 30 + 40 * (-12.5 - z) / 27.5; };
    // Two levels lie above -12.5: -10 moves up to the top and 0 and -5 are blanked.
    QCOMPARE(out.at(2).depthList, (QVector<double>{0, -5, -12.5, -15, -20, -25, -30}));
    VERIFY_NEAR_VEC(out.at(2).resistivityList,
                    (QVector<double>{blank, blank, 30, lin3(-15), lin3(-20), lin3(-25), lin3(-30)}));

    QCOMPARE(filter.gridResults().size(), 3);
    // The clipped, per-station levels are also what gridResults returns afterwards.
    QCOMPARE(filter.gridResults().at(2).depthList, out.at(2).depthList);
}

// Six stations 10 apart with SmoothParam 0.8. At level -25 the window is 2 × 0.8 × 25 = 40, so
// neighbours up to three stations away carry weight.
void TestGridFilter::smoothingInSection()
{
    // Smoothed rows go back into the records; the deepest level keeps the
    // value it was gridded with.
    QList<DataType_ResultData> input;
    for (int i = 0; i < 6; ++i)
        input.append(record(10.0 * i, {0, -10 - 3.0 * i, -40}, {10.0 + i, 100.0 - 7 * i, 5.0 * i}));
    const InvParam param = gridParams(30, 0.8);

    Data_GridFilter plain;
    plain.regridResults(input, param, FixedGrid, 5);
    // The unsmoothed grid, rearranged below into rows of levels by columns of stations and
    // smoothed by the reference, is the expected result.
    const QList<DataType_ResultData> gridded = plain.gridResults();
    const QVector<double> levels = gridded.first().depthList;
    QVector<QVector<double> > m(levels.size(), QVector<double>(gridded.size()));
    QVector<double> names;
    for (int i = 0; i < gridded.size(); ++i) {
        names.append(gridded.at(i).pointName);
        for (int j = 0; j < levels.size(); ++j)
            m[j][i] = gridded.at(i).resistivityList.at(j);
    }
    referenceSmooth(m, param.SmoothParam, levels, names);

    Data_GridFilter filter;
    const QList<DataType_ResultData> out = filter.buildSection(input, param, FixedGrid, 5);
    QCOMPARE(out.size(), 6);
    const int last = levels.size() - 1;
    for (int i = 0; i < out.size(); ++i) {
        QCOMPARE(out.at(i).depthList, levels);
        for (int j = 0; j < last; ++j)
            QVERIFY2(near(out.at(i).resistivityList.at(j), m[j][i]),
                     qPrintable(QStringLiteral("station %1 level %2").arg(i).arg(j)));
        // The deepest level is compared exactly against the unsmoothed grid.
        QCOMPARE(out.at(i).resistivityList.at(last), gridded.at(i).resistivityList.at(last));
    }
    // The deep rows really were smoothed.
    QVERIFY(!near(m[last - 1][2], gridded.at(2).resistivityList.at(last - 1), 1e-6));
}

void TestGridFilter::droppedRecordKeepsPairing()
{
    // The empty record is left out; the third one is still clipped with its
    // own top and shallowest value, not the second one's.
    const QList<DataType_ResultData> input{record(1, {0, -40}, {10, 50}), record(2, {}, {}),
                                           record(3, {-7, -40}, {20, 60})};
    Data_GridFilter filter;
    const QList<DataType_ResultData> out = filter.buildSection(input, gridParams(30, 0), FixedGrid, 5);
    // Only stations 1 and 3 remain, and station 3 is now at index 1.
    QCOMPARE(out.size(), 2);
    QCOMPARE(out.at(1).pointName, 3.0);
    // Station 3's top -7 replaced the level -5 and took its own shallowest value, 20, with the
    // level above it blanked.
    QCOMPARE(out.at(1).depthList.at(1), -7.0);
    QCOMPARE(out.at(1).resistivityList.at(1), 20.0);
    QCOMPARE(out.at(1).resistivityList.at(0), Data_GridFilter::NoDataValue);
}

// Each case yields no records: no input, a record without nodes, or a NaN target depth.
void TestGridFilter::emptyInput()
{
    Data_GridFilter filter;
    QVERIFY(filter.buildSection({}, gridParams(30, 0.5), FixedGrid, 5).isEmpty());
    QVERIFY(filter.buildSection({record(1, {}, {})}, gridParams(30, 0.5), FixedGrid, 5).isEmpty());
    QVERIFY(filter.buildSection({record(1, {0, -5}, {1, 2})}, gridParams(kNaN, 0.5), FixedGrid, 5).isEmpty());
    // A huge target depth is bounded, not looped over forever.
    const QList<DataType_ResultData> huge =
        filter.buildSection({record(1, {0, -5}, {1, 2})}, gridParams(1e300, 0), FixedGrid, 5);
    QCOMPARE(huge.size(), 1);
    QVERIFY(huge.first().depthList.size() > 1000);
}

// The matrix holds one row per level and one column per station. smoothRows changes it in place.
void TestGridFilter::smoothRowsByHand_data()
{
    QTest::addColumn<double>("smooth");
    QTest::addColumn<QVector<double> >("levels");
    QTest::addColumn<QVector<double> >("names");
    QTest::addColumn<QVector<QVector<double> > >("matrix");
    QTest::addColumn<QVector<QVector<double> > >("expected");

    // Width 2 x 0.5 x 10 = 10 at level -10: stations 5 apart weigh 0.5.
    // Station 0: (1 + 0.5 x 4) / 1.5 = 2; station 1 already sees the new 2:
    // (0.5 x 2 + 4) / 1.5.
    QTest::newRow("in place, left to right")
        << 0.5 << QVector<double>{0, -10} << QVector<double>{0, 5}
        << QVector<QVector<double> >{{7, 9}, {1, 4}}
        << QVector<QVector<double> >{{7, 9}, {2, 5 / 1.5}};
    // Neighbours exactly one width apart weigh 0, so each value is unchanged.
    QTest::newRow("stations 10 apart at half-width 10")
        << 0.5 << QVector<double>{0, -10} << QVector<double>{0, 10, 20}
        << QVector<QVector<double> >{{1, 2, 3}, {1, 100, 10000}}
        << QVector<QVector<double> >{{1, 2, 3}, {1, 100, 10000}};
    // At -10 the width is 10 and the stations are 10 apart, so that row is unchanged. At -20 the
    // width is 20, the weight is 0.5, and the row repeats the in-place arithmetic of the first
    // row.
    QTest::newRow("window widens with depth")
        << 0.5 << QVector<double>{0, -10, -20} << QVector<double>{0, 10}
        << QVector<QVector<double> >{{1, 2}, {1, 4}, {1, 4}}
        << QVector<QVector<double> >{{1, 2}, {1, 4}, {2, 5 / 1.5}};
    // Width 0 gives stations 5 apart a weight of 0.
    QTest::newRow("SmoothParam 0") << 0.0 << QVector<double>{0, -10} << QVector<double>{0, 5}
                                   << QVector<QVector<double> >{{7, 9}, {1, 4}}
                                   << QVector<QVector<double> >{{7, 9}, {1, 4}};
    // A lone station only averages with itself.
    QTest::newRow("single station") << 2.0 << QVector<double>{0, -10, -20} << QVector<double>{3}
                                    << QVector<QVector<double> >{{1}, {2}, {3}}
                                    << QVector<QVector<double> >{{1}, {2}, {3}};
    // The widths are measured from the largest level, wherever it stands:
    // 0 for the level 10, 20 for the level -10.
    const double w = 0.5 + 0.5 * std::cos(M_PI * 5 / 20);
    const double first = (1 + w * 4) / (1 + w);
    QTest::newRow("largest level not first")
        << 0.5 << QVector<double>{0, 10, -10} << QVector<double>{0, 5}
        << QVector<QVector<double> >{{7, 9}, {7, 9}, {1, 4}}
        << QVector<QVector<double> >{{7, 9}, {7, 9}, {first, (w * first + 4) / (1 + w)}};
}

// smoothRows changes the matrix passed in, so matrix itself is compared.
void TestGridFilter::smoothRowsByHand()
{
    QFETCH(double, smooth);
    QFETCH(QVector<double>, levels);
    QFETCH(QVector<double>, names);
    QFETCH(QVector<QVector<double> >, matrix);
    QFETCH(QVector<QVector<double> >, expected);

    Data_GridFilter filter;
    filter.smoothRows(matrix, smooth, levels, names);
    QCOMPARE(matrix.size(), expected.size());
    for (int j = 0; j < matrix.size(); ++j)
        VERIFY_NEAR_VEC(matrix.at(j), expected.at(j));
}

void TestGridFilter::smoothRowsMatchesDefinition_data()
{
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<double>("smooth");

    QTest::newRow("line order, narrow") << false << 0.3;
    QTest::newRow("line order, wide") << false << 1.0;
    QTest::newRow("shuffled stations") << true << 0.7;
}

// Because values are written back as they go, the result depends on the order of stations.
// Matching the reference, which walks names by index, requires smoothRows to follow array order
// even when the positions are shuffled.
void TestGridFilter::smoothRowsMatchesDefinition()
{
    QFETCH(bool, shuffled);
    QFETCH(double, smooth);

    // Irregular spacing, a repeated station position and names given out of
    // order: the result must equal the plain all-pairs definition.
    QRandomGenerator rng(12345);
    QVector<double> names;
    double x = 1000;
    for (int i = 0; i < 150; ++i) {
        // At i == 40 the step is 0, so stations 39 and 40 share one position. Other gaps lie
        // between 1 and 21.
        x += (i == 40) ? 0.0 : 1 + rng.bounded(20.0);
        names.append(x);
    }
    if (shuffled)
        std::shuffle(names.begin(), names.end(), rng);
    // The first level, 12, is the largest, as the reference expects.
    const QVector<double> levels{12, 7, 2, -3, -8, -13, -18, -23, -28, -33, -38, -40};
    QVector<QVector<double> > m(levels.size());
    for (QVector<double> &row : m) {
        for (int i = 0; i < names.size(); ++i)
            row.append(1 + rng.bounded(1000.0));
    }
    QVector<QVector<double> > expected = m;
    referenceSmooth(expected, smooth, levels, names);

    Data_GridFilter filter;
    filter.smoothRows(m, smooth, levels, names);
    for (int j = 0; j < m.size(); ++j)
        VERIFY_NEAR_VEC(m.at(j), expected.at(j));
}

// Expected weights follow 0.5 + 0.5 cos(π |a − b| / width) within the width and 0 at or past it.
// Quarter way: d 2.5 over 10 gives cos(π/4).
void TestGridFilter::hannWeight_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("expected");

    QTest::newRow("own station") << 5.0 << 5.0 << 10.0 << 1.0;
    QTest::newRow("half way") << 0.0 << 5.0 << 10.0 << 0.5;
    QTest::newRow("symmetric") << 5.0 << 0.0 << 10.0 << 0.5;
    QTest::newRow("quarter way") << 100.0 << 102.5 << 10.0 << 0.5 + 0.5 * std::cos(M_PI / 4);
    QTest::newRow("at the edge") << 0.0 << 10.0 << 10.0 << 0.0;
    QTest::newRow("beyond the edge") << 0.0 << 10.5 << 10.0 << 0.0;
    // With zero width only an identical position weighs 1.
    QTest::newRow("zero width, own station") << 3.0 << 3.0 << 0.0 << 1.0;
    QTest::newRow("zero width, other station") << 3.0 << 4.0 << 0.0 << 0.0;
}

void TestGridFilter::hannWeight()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, width);
    QFETCH(double, expected);

    Data_GridFilter filter;
    const double w = filter.hannWeight(a, b, width);
    // An absolute tolerance of 1e-15 suits weights that lie in [0, 1].
    QVERIFY2(std::fabs(w - expected) <= 1e-15,
             qPrintable(QStringLiteral("%1 vs %2").arg(w, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestGridFilter)
#include "tst_gridfilter.moc"
