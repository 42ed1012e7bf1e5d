// SPDX-License-Identifier: GPL-3.0-or-later
// Resistivity-depth inversions of Data_Calc: the single-station kernel for the
// three methods, the neighbourhood and line drivers with terrain correction
// and target-depth cut, and the key sort used for topography points.
#include "Data_Calc.h"
#include "Data_GridFilter.h"
#include "GridPattern.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

namespace {

// Relative tolerance for near and the VERIFY_NEAR macros. At 1e-12 only rounding-level differences
// pass, so closed-form expected values must follow the kernel's arithmetic closely.
const double kRel = 1e-12;

// Exact equality is tested first because equal infinities would otherwise fail: their difference
// is NaN. Equal zeros pass there too. Two NaNs count as equal, so rows that expect NaN can still
// be checked. Otherwise the gap must be within rel times the larger magnitude. Example: near(1.0,
// 1.0 + 1e-13) passes, since 1e-13 <= 1e-12 x 1.0000000000001.
bool near(double a, double b, double rel = kRel)
{
    if (a == b)
        return true;
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b));
}

// Prints every element with 17 significant digits, so a failure message shows a difference in the
// last place. Example: {1, 0.25} prints as [1, 0.25].
QString show(const QVector<double> &v)
{
    QStringList parts;
    for (double x : v)
        parts << QString::number(x, 'g', 17);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Sizes must match before any element is compared, and the loop stops at the first element outside
// tolerance. Both arguments are evaluated once into locals, so an expression is not recomputed for
// the message. The do/while(false) wrapper lets the macro stand as one statement after an if.
#define VERIFY_NEAR_VEC(actual, expected)                                                          \
    do {                                                                                           \
        const QVector<double> a_ = (actual);                                                       \
        const QVector<double> e_ = (expected);                                                     \
        bool ok_ = a_.size() == e_.size();                                                         \
        for (int i_ = 0; ok_ && i_ < a_.size(); ++i_)                                              \
            ok_ = near(a_.at(i_), e_.at(i_));                                                      \
        QVERIFY2(ok_, qPrintable(QStringLiteral("actual %1, expected %2").arg(show(a_), show(e_)))); \
    } while (false)

// Unlike the vector macro, each argument is evaluated twice: once for the check and once for the
// message. Arguments must therefore have no side effects.
#define VERIFY_NEAR(actual, expected)                                                              \
    QVERIFY2(near((actual), (expected)),                                                           \
             qPrintable(QStringLiteral("actual %1, expected %2")                                   \
                            .arg(QString::number((actual), 'g', 17),                               \
                                 QString::number((expected), 'g', 17))))

// Sets only the method, the constraint C and the base resistivity B. Every other field keeps
// InvParam's default. The method arrives as an int and is cast, so a row can pass a value outside
// the enumeration, such as 7.
InvParam params(int method, double c, double b)
{
    InvParam p;
    p.InvMethod = static_cast<TransformMethod>(method);
    p.ConstraintParam = c;
    p.BaseResistivity = b;
    return p;
}

// [channel][station] matrix from per-station curves.
QVector<QVector<double> > channelMatrix(const QVector<QVector<double> > &curves)
{
    // The first curve's length sets the number of channel rows, so no later curve may be longer
    // than the first. An empty list of curves gives an empty matrix.
    QVector<QVector<double> > m;
    if (curves.isEmpty())
        return m;
    m.resize(curves.first().size());
    // Appending station by station keeps station k at index k in every channel row. Example:
    // curves {{5, 1}, {8, 2}} give {{5, 8}, {1, 2}}.
    for (const QVector<double> &c : curves) {
        for (int j = 0; j < c.size(); ++j)
            m[j].append(c.at(j));
    }
    return m;
}

// Apparent-resistivity scale: t x rho of a channel is kApparent x I / V, so a
// method-0 depth is -2 C sqrt(kApparent I / V) whatever the channel time.
const double kApparent = 10.2 * 19.6 / 1000 * 0.000063219;

// Channel values whose method-0 depths (I = 1, C = 1) lie the given distances
// below the first channel.
QVector<double> valuesForDepths(const QVector<double> &below)
{
    // Inverts the relation stated above. With I = C = 1, a raw depth of -raw needs V = 4 kApparent
    // / raw^2. Example: d = 10 gives raw 11 and V = 4 kApparent / 121. The raw depth is then -2
    // sqrt(kApparent x 121 / (4 kApparent)) = -11, which is 10 below the first channel's -1.
    QVector<double> v;
    for (double d : below) {
        const double raw = 1 + d; // first raw depth at -1
        v.append(4 * kApparent / (raw * raw));
    }
    return v;
}

} // namespace

// QTEST_GUILESS_MAIN runs each private slot as a test function. A slot with a matching _data slot
// runs once per newRow, and QFETCH reads that row's columns.
class TestInversion : public QObject
{
    Q_OBJECT

private slots:
    void apparentResistivity_data();
    void apparentResistivity();
    void relaxation_data();
    void relaxation();
    void relaxationDropsFirstChannel();
    void tunnelFaceKernel_data();
    void tunnelFaceKernel();
    void shortCurves_data();
    void shortCurves();
    void neighbourhood();
    void terrainFactors_data();
    void terrainFactors();
    void degenerateTerrainIsSkipped_data();
    void degenerateTerrainIsSkipped();
    void targetDepthCut_data();
    void targetDepthCut();
    void lineWithoutTerrainReturnsDeepestDepth();
    void tunnelFaceLine_data();
    void tunnelFaceLine();
    void tunnelFaceLineOnTerrain();
    void sortPairsByKey_data();
    void sortPairsByKey();
    void malformedInput_data();
    void malformedInput();
};

// Method 0 rows. Together they show the rule that resistivity is rho squared when that exceeds 1,
// and 1.01 otherwise. Depths are expected sorted from shallow to deep and shifted so that the
// shallowest is 0.
void TestInversion::apparentResistivity_data()
{
    QTest::addColumn<QVector<double> >("values");
    QTest::addColumn<QVector<double> >("times");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("c");
    QTest::addColumn<QVector<double> >("resistivities");
    // Trace of the unsorted row: s = 2 x 1.5 x sqrt(kApparent x 1e5), about 3.373. The raw depths
    // -1.686, -3.373 and -6.746 sort to that order, and adding 1.686 gives 0, -1.686 and -5.059.
    // Channel 1 has rho = 1.264 / (4 x 2 ms) = 0.158, whose square is below 1, hence 1.01.
    QTest::addColumn<QVector<double> >("depths");

    // I = 1, V = 1, t = 1 ms: rho = 1.2639e-5, squared below 1 -> 1.01. The
    // second channel (t = 4 ms, V = 0.25) lies twice as deep, so the shifted
    // second depth is the first channel's raw depth -2 C sqrt(t rho).
    QTest::newRow("worked example") << QVector<double>{1, 0.25} << QVector<double>{1000, 4000}
                                    << 1.0 << 1.0 << QVector<double>{1.01, 1.01}
                                    << QVector<double>{0, -2 * std::sqrt(kApparent)};
    // Only C differs from the worked example. The depth gap triples from -2 to -6 sqrt(kApparent),
    // while the resistivities stay 1.01, because C enters only the depth.
    QTest::newRow("constraint scales depth")
        << QVector<double>{1, 0.25} << QVector<double>{1000, 4000} << 1.0 << 3.0
        << QVector<double>{1.01, 1.01} << QVector<double>{0, -6 * std::sqrt(kApparent)};
    // rho = kApparent x 1000 / (1e-3 x 1 ms), about 12.639. Its square, 159.74, exceeds 1, so it
    // is kept as the resistivity.
    QTest::newRow("rho squared above 1") << QVector<double>{1e-3} << QVector<double>{1000} << 1000.0
                                         << 1.0 << QVector<double>{159.7378114757566}
                                         << QVector<double>{0};
    // Raw depths -s, -s/2, -2s (s = 2 C sqrt(kApparent I)): not monotonic.
    // Depths come out sorted, resistivities stay in channel order.
    QTest::newRow("unsorted raw depths")
        << QVector<double>{1, 4, 0.25} << QVector<double>{1000, 2000, 3000} << 1e5 << 1.5
        << QVector<double>{1.5973781147575656, 1.01, 2.8397833151245613}
        << QVector<double>{0, -1.6863324280817233, -5.05899728424517};
}

// r and d are pre-filled with 99s of the wrong sizes. The comparison therefore shows that
// invertPoint replaces its output vectors rather than appending to them. B is fixed at 100 and no
// row varies it.
void TestInversion::apparentResistivity()
{
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, times);
    QFETCH(double, current);
    QFETCH(double, c);
    QFETCH(QVector<double>, resistivities);
    QFETCH(QVector<double>, depths);

    Data_Calc calc;
    QVector<double> r{99, 99};
    QVector<double> d{99};
    calc.invertPoint(values, times, current, r, d, params(0, c, 100));
    VERIFY_NEAR_VEC(r, resistivities);
    VERIFY_NEAR_VEC(d, depths);
}

// Method 2 rows. Each output comes from a pair of consecutive channels. The rows fit rho' = 0.5 B
// s^2 and rho = sqrt(rho' sqrt(V_prev / V_cur)). Example: flat pair gives s = 0, rho' = 50 and rho
// = sqrt(50 x 1).
void TestInversion::relaxation_data()
{
    QTest::addColumn<QVector<double> >("values");
    QTest::addColumn<QVector<double> >("times");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("b");
    QTest::addColumn<QVector<double> >("resistivities");
    QTest::addColumn<QVector<double> >("depths");

    // One decade in time; slope s = decades of decay.
    // s = 2, B = 100: rho' = 200, rho = sqrt(200 sqrt(1 / 0.01)).
    QTest::newRow("slope 2") << QVector<double>{1, 0.01} << QVector<double>{100, 1000} << 1.0 << 1.0
                             << 100.0 << QVector<double>{std::sqrt(2000.0)}
                             << QVector<double>{-7.416489383811266};
    // s = 0.5: rho' = 0.5 B s^2 = 12.5.
    QTest::newRow("slope 0.5") << QVector<double>{1, std::pow(10.0, -0.5)}
                               << QVector<double>{100, 1000} << 1.0 << 1.0 << 100.0
                               << QVector<double>{std::sqrt(12.5 * std::pow(10.0, 0.25))}
                               << QVector<double>{-1.6910320258464782};
    // Equal values, s = 0: rho' = 0.5 B.
    QTest::newRow("flat pair") << QVector<double>{1, 1} << QVector<double>{100, 1000} << 1.0 << 1.0
                               << 100.0 << QVector<double>{std::sqrt(50.0)}
                               << QVector<double>{-1.6269448158169966};
    QTest::newRow("four channels")
        << QVector<double>{5, 1, 0.2, 0.01} << QVector<double>{50, 100, 200, 400} << 2.0 << 1.2
        << 80.0 << QVector<double>{13.62916899854826, 20.380361251037183, 58.80087138733481}
        << QVector<double>{-1.6350504606684761, -3.30629554070753, -8.56516642917557};
}

// Outputs start empty here. Unlike the method 0 test, this one does not check replacement of old
// contents.
void TestInversion::relaxation()
{
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, times);
    QFETCH(double, current);
    QFETCH(double, c);
    QFETCH(double, b);
    QFETCH(QVector<double>, resistivities);
    QFETCH(QVector<double>, depths);

    Data_Calc calc;
    QVector<double> r;
    QVector<double> d;
    calc.invertPoint(values, times, current, r, d, params(2, c, b));
    VERIFY_NEAR_VEC(r, resistivities);
    VERIFY_NEAR_VEC(d, depths);
}

// Five channels must yield four pairs. Every kept depth must be strictly negative, which shows the
// first channel's shifted zero was dropped. B must not appear among the resistivities.
void TestInversion::relaxationDropsFirstChannel()
{
    // The first channel's resistivity is B and its depth becomes 0 after the
    // shift: neither is in the output.
    Data_Calc calc;
    QVector<double> r;
    QVector<double> d;
    const double b = 123.0;
    // Channel times double each step, so each pair spans the same ratio of times.
    calc.invertPoint({5, 1, 0.2, 0.01, 0.002}, {50, 100, 200, 400, 800}, 2.0, r, d,
                     params(2, 1.0, b));
    QCOMPARE(r.size(), 4);
    QCOMPARE(d.size(), 4);
    QVERIFY(!r.contains(b));
    for (double x : d)
        QVERIFY2(x < 0, qPrintable(show(d)));
}

// Method 1 rows. Only the three values change; the times, C and B are fixed in the test.
void TestInversion::tunnelFaceKernel_data()
{
    QTest::addColumn<QVector<double> >("values");
    QTest::addColumn<double>("factor"); // rho_2 / rho_1, NaN: reset to B with the top formula

    // Values in whole powers of ten keep the per-channel drops exact.
    QTest::newRow("both falling, steeper") << QVector<double>{1000, 100, 1} << 100.0;   // g = 1
    QTest::newRow("both falling, flatter") << QVector<double>{10000, 100, 10} << 0.125; // g = -1
    QTest::newRow("both falling, same") << QVector<double>{1000, 100, 10} << 1.0;
    // The rows with a rising step expect fixed factors, whatever the steepness: 0.3 when the last
    // step rises, and 1.5 when a rise is followed by a fall.
    QTest::newRow("falling then rising") << QVector<double>{1000, 100, 1000} << 0.3;
    QTest::newRow("rising twice") << QVector<double>{10, 100, 1000} << 0.3;
    QTest::newRow("rising then falling") << QVector<double>{10, 100, 10} << 1.5;
    // A step with equal values selects the NaN case, whether it is the first or the second step.
    QTest::newRow("flat first step") << QVector<double>{100, 100, 10}
                                     << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("flat second step") << QVector<double>{1000, 100, 100}
                                      << std::numeric_limits<double>::quiet_NaN();
}

void TestInversion::tunnelFaceKernel()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, factor);

    const double b = 40.0;
    const double c = 1.5;
    const QVector<double> times{100, 300, 700};
    Data_Calc calc;
    QVector<double> r;
    QVector<double> d;
    // Expected results are built from B and C alone. None of them depends on the channel values,
    // except through the factor chosen for channel 2.
    calc.invertPoint(values, times, 2.0, r, d, params(1, c, b));
    QCOMPARE(r.size(), 3);
    QCOMPARE(d.size(), 3);

    // Channels 0 and 1 start from B; channel 0 is replaced by 0.75 x channel 1.
    VERIFY_NEAR(r.at(1), b);
    VERIFY_NEAR(r.at(0), 0.75 * b);
    // Depths 0 and 1 use the top formula -6 C sqrt(t rho), with t in milliseconds and rho = B.
    // Channel 0 uses B here, not its own 0.75 B. With C = 1.5 and B = 40, channel 0 gives -9
    // sqrt(4) = -18.
    VERIFY_NEAR(d.at(0), -6 * c * std::sqrt(0.1 * b));
    VERIFY_NEAR(d.at(1), -6 * c * std::sqrt(0.3 * b));
    // In the NaN case channel 2 is handled like a fresh top: its resistivity is B and its depth
    // uses the top formula at 0.7 ms.
    if (std::isnan(factor)) {
        VERIFY_NEAR(r.at(2), b);
        VERIFY_NEAR(d.at(2), -6 * c * std::sqrt(0.7 * b));
    } else {
        // For factor 100: r2 = 4000. d1 = -9 sqrt(12), about -31.18, and d2 = d1 - 1.5 sqrt(4000 x
        // 0.4) = d1 - 60.
        VERIFY_NEAR(r.at(2), factor * b);
        // Channel order, not sorted: each depth builds on the previous one.
        VERIFY_NEAR(d.at(2), d.at(1) - c * std::sqrt(factor * b * (0.7 - 0.3)));
    }
}

// Expected output counts for degenerate curves. Method 2 needs a pair, so one channel yields
// nothing. An unknown method yields nothing even with three valid channels.
void TestInversion::shortCurves_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QVector<double> >("values");
    QTest::addColumn<int>("expected");

    QTest::newRow("method 0, empty") << 0 << QVector<double>{} << 0;
    QTest::newRow("method 1, empty") << 1 << QVector<double>{} << 0;
    QTest::newRow("method 2, empty") << 2 << QVector<double>{} << 0;
    QTest::newRow("method 0, one channel") << 0 << QVector<double>{1} << 1;
    QTest::newRow("method 1, one channel") << 1 << QVector<double>{1} << 1;
    QTest::newRow("method 2, one channel") << 2 << QVector<double>{1} << 0;
    QTest::newRow("unknown method") << 7 << QVector<double>{1, 0.5, 0.1} << 0;
    // Zero and negative values are not filtered out for method 2. Four values still give three
    // pair outputs.
    QTest::newRow("zero and negative values") << 2 << QVector<double>{0, -1, 1, 0} << 3;
}

void TestInversion::shortCurves()
{
    QFETCH(int, method);
    QFETCH(QVector<double>, values);
    QFETCH(int, expected);

    // Times grow by 100 per channel, so only the values and the method vary between rows.
    QVector<double> times;
    for (int i = 0; i < values.size(); ++i)
        times.append(100.0 * (i + 1));
    Data_Calc calc;
    // Five stale entries in each output show that invertPoint clears them even when it produces no
    // result at all.
    QVector<double> r{1, 2, 3, 4, 5};
    QVector<double> d{1, 2, 3, 4, 5};
    calc.invertPoint(values, times, 1.0, r, d, params(method, 1.0, 50.0));
    QCOMPARE(r.size(), expected);
    QCOMPARE(d.size(), expected);
    // A single channel under method 1 keeps B unscaled, not 0.75 B.
    if (method == 1 && expected == 1)
        QCOMPARE(r.at(0), 50.0); // no second channel to derive the first from
}

// invertNeighbourhood must match invertPoint exactly for every station (QCOMPARE, not a
// tolerance). It must also report each station's deepest depth as its bottom.
void TestInversion::neighbourhood()
{
    const QVector<double> times{50, 100, 200, 400};
    const QVector<QVector<double> > curves{{5, 1, 0.2, 0.01}, {8, 2, 0.1, 0.05}, {3, 1, 0.5, 0.2}};
    const QVector<double> names{100, 110, 120};
    InvParam param = params(2, 1.3, 60);
    // param is passed by reference and is changed by the call (CurOffTime). The copy taken first
    // keeps the settings the per-station kernel must see.
    const InvParam kernelParam = param;

    Data_Calc calc;
    QList<DataType_ResultData> results;
    // The seeded record must be replaced rather than kept, so that three records remain and not
    // four.
    results.append(DataType_ResultData{1, {1}, {1}});
    const QList<double> bottoms = calc.invertNeighbourhood(channelMatrix(curves), times, names,
                                                           2.0, results, param, {10, 20, 30});
    QCOMPARE(results.size(), 3);
    QCOMPARE(bottoms.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QVector<double> r;
        QVector<double> d;
        calc.invertPoint(curves.at(k), times, 2.0, r, d, kernelParam);
        QCOMPARE(results.at(k).pointName, names.at(k));
        QCOMPARE(results.at(k).resistivityList, r);
        QCOMPARE(results.at(k).depthList, d);
        // The bottom is the most negative depth, found with min_element. It is not taken to be the
        // last element.
        QCOMPARE(bottoms.at(k), *std::min_element(d.begin(), d.end()));
    }
    // In this test and in the line test, the stored turn-off time equals the last entry of the
    // list plus 5: 30 becomes 35 here, and 200 becomes 205 there.
    QCOMPARE(param.CurOffTime, 35.0);
    QCOMPARE(param.ConstraintParam, 1.3);
}

// Each row gives a station index, the elevation expected to be added to its depths, and the factor
// expected on C. The rows fit r = (elevation - mean) / (mean - lowest), with the factor 1 + r
// clamped to [0.8, 1.2].
void TestInversion::terrainFactors_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<double>("factor");

    // Topography (0, 80), (10, 120), (20, 100): mean 100, lowest 80.
    QTest::newRow("at mean, keeps C") << 0 << 100.0 << 1.0;
    // Mileage 15 interpolates to 110 between (10, 120) and (20, 100). Then r = (110 - 100) / (100
    // - 80) = 0.5, and 1 + r = 1.5 is capped at 1.2.
    QTest::newRow("r = 0.5, capped at 1.2") << 1 << 110.0 << 1.2;
    QTest::newRow("r = 0.1, 1 + r") << 2 << 102.0 << 1.1;
    QTest::newRow("r = -0.5, capped at 0.8") << 3 << 90.0 << 0.8;
    QTest::newRow("r = -0.1, 1 + r") << 4 << 98.0 << 0.9;
    // Stations outside the topography span, at mileages 30 and -5, take the mean elevation rather
    // than the nearest end point, so r = 0.
    QTest::newRow("beyond last mileage, mean") << 5 << 100.0 << 1.0;
    QTest::newRow("before first mileage, mean") << 6 << 100.0 << 1.0;
    // Mileage 10 sits on the point at 120, so r = (120 - 100) / 20 = 1 and the factor is capped at
    // 1.2.
    QTest::newRow("on a topography point") << 7 << 120.0 << 1.2;
}

// Station names double as mileages along the topography.
void TestInversion::terrainFactors()
{
    QFETCH(int, station);
    QFETCH(double, elevation);
    QFETCH(double, factor);

    // All stations in one call, so that a constraint not reset between
    // stations shows up in the later rows.
    const QVector<double> names{20, 15, 19, 2.5, 4.5, 30, -5, 10};
    const QVector<double> times{100, 200, 400, 800};
    const QVector<double> curve{2, 0.5, 0.1, 0.01};
    // Every station gets the same curve, so rows differ only in terrain. Any difference in output
    // comes from the elevation and the factor on C.
    const QVector<QVector<double> > curves(names.size(), curve);

    const double c0 = 1.7;
    InvParam param = params(0, c0, 100);
    // A target depth of 1e6 lies far below every kernel depth, so no channel is cut.
    param.MinTopo = 1e6;
    param.TopoUsed = true;
    param.TopoPoints = {{10, 120}, {0, 80}, {20, 100}}; // order of the file does not matter

    Data_Calc calc;
    QList<DataType_ResultData> results;
    // Zero turn-off times are passed for every station, so the turn-off time does not differ
    // between stations.
    const QList<double> bottoms = calc.invertLine(channelMatrix(curves), times, names, 1.0,
                                                  results, param,
                                                  QVector<double>(names.size(), 0.0));
    QCOMPARE(results.size(), names.size());

    QVector<double> r;
    QVector<double> d;
    // The expected result is the kernel run with C times the factor. Its depths are then raised by
    // the station's elevation, while the resistivities are left alone.
    calc.invertPoint(curve, times, 1.0, r, d, params(0, c0 * factor, 100));
    QVector<double> shifted;
    for (double x : d)
        shifted.append(x + elevation);

    const DataType_ResultData &rec = results.at(station);
    QCOMPARE(rec.pointName, names.at(station));
    VERIFY_NEAR_VEC(rec.resistivityList, r);
    VERIFY_NEAR_VEC(rec.depthList, shifted);
    // The bottom is the last shifted depth, which is the deepest for this curve.
    VERIFY_NEAR(bottoms.at(station), shifted.last());
}

// Topographies with fewer than two points, a repeated mileage or a non-finite mileage. For each,
// the test expects the terrain correction to be skipped entirely.
void TestInversion::degenerateTerrainIsSkipped_data()
{
    QTest::addColumn<QVector<QPointF> >("points");

    QTest::newRow("no point") << QVector<QPointF>{};
    QTest::newRow("one point") << QVector<QPointF>{{10, 50}};
    QTest::newRow("repeated mileage") << QVector<QPointF>{{0, 80}, {10, 120}, {10, 90}, {20, 100}};
    QTest::newRow("only repeated mileage") << QVector<QPointF>{{10, 80}, {10, 120}};
    QTest::newRow("non-finite mileage")
        << QVector<QPointF>{{0, 80}, {std::numeric_limits<double>::quiet_NaN(), 120}, {20, 100}};
}

// Output with TopoUsed must equal output without topography, exactly, for both the line and the
// tunnel-face drivers.
void TestInversion::degenerateTerrainIsSkipped()
{
    QFETCH(QVector<QPointF>, points);

    const QVector<double> names{5, 10, 15};
    const QVector<double> times{100, 200, 400, 800};
    const QVector<QVector<double> > curves{{2, 0.5, 0.1, 0.01}, {3, 0.4, 0.2, 0.02}, {1, 0.3, 0.1, 0.05}};
    // Turn-off times are the same for both runs, so only the topography setting differs.
    const QVector<double> offTimes{1, 2, 3};

    InvParam plain = params(2, 1.2, 100);
    plain.MinTopo = 1e6;
    InvParam withTopo = plain;
    withTopo.TopoUsed = true;
    withTopo.TopoPoints = points;

    Data_Calc calc;
    QList<DataType_ResultData> expected;
    // The run without topography gives the reference. It uses a separate results list, so the two
    // runs share no state.
    const QList<double> expectedBottoms =
        calc.invertLine(channelMatrix(curves), times, names, 1.0, expected, plain, offTimes);
    QList<DataType_ResultData> results;
    const QList<double> bottoms =
        calc.invertLine(channelMatrix(curves), times, names, 1.0, results, withTopo, offTimes);
    QCOMPARE(results.size(), expected.size());
    for (int k = 0; k < results.size(); ++k) {
        QCOMPARE(results.at(k).depthList, expected.at(k).depthList);
        QCOMPARE(results.at(k).resistivityList, expected.at(k).resistivityList);
    }
    QCOMPARE(bottoms, expectedBottoms);

    QList<DataType_ResultData> tf;
    // C is reset on both copies, so the tunnel-face runs start from the same constraint whatever
    // the earlier invertLine calls left in them.
    withTopo.ConstraintParam = 1.2;
    QList<DataType_ResultData> tfPlain;
    plain.ConstraintParam = 1.2;
    calc.invertLineTunnelFace(channelMatrix(curves), times, names, 1.0, tf, withTopo);
    calc.invertLineTunnelFace(channelMatrix(curves), times, names, 1.0, tfPlain, plain);
    QCOMPARE(tf.size(), tfPlain.size());
    for (int k = 0; k < tf.size(); ++k)
        QCOMPARE(tf.at(k).depthList, tfPlain.at(k).depthList);
}

// Depths are kept up to and including the first channel deeper than the target depth, with
// equality counting as within. Example: Td 50 keeps 0, -10 and -30, plus -55 as the first beyond,
// giving 4.
void TestInversion::targetDepthCut_data()
{
    QTest::addColumn<double>("td");
    QTest::addColumn<double>("elevation");
    QTest::addColumn<int>("kept");

    // Kernel depths 0, -10, -30, -55, -80.
    QTest::newRow("Td 50 keeps one deeper channel") << 50.0 << 0.0 << 4;
    QTest::newRow("Td 40") << 40.0 << 0.0 << 4;
    QTest::newRow("Td 60") << 60.0 << 0.0 << 5;
    QTest::newRow("Td beyond the curve") << 500.0 << 0.0 << 5;
    // At Td 5 and Td 0, depth 0 lies within and -10 is the first beyond, so 2 are kept.
    QTest::newRow("Td 5") << 5.0 << 0.0 << 2;
    QTest::newRow("Td 0") << 0.0 << 0.0 << 2;
    // The cut is judged on the kernel depth, not on the elevation-shifted one. A station at 250 m
    // keeps the same 4 channels.
    QTest::newRow("Td 50 on terrain") << 50.0 << 250.0 << 4;
}

// The curve comes from valuesForDepths, so the kernel depths are exact. The check on -55 confirms
// this before the line driver is tested.
void TestInversion::targetDepthCut()
{
    QFETCH(double, td);
    QFETCH(double, elevation);
    QFETCH(int, kept);

    const QVector<double> curve = valuesForDepths({0, 10, 30, 55, 80});
    const QVector<double> times{100, 200, 400, 800, 1600};
    InvParam param = params(0, 1.0, 100);
    param.MinTopo = td;
    // An elevation of 0 means that row uses no topography.
    if (elevation != 0) {
        // Flat terrain: every station at the same elevation, mean = lowest,
        // so the constraint stays.
        param.TopoUsed = true;
        param.TopoPoints = {{0, elevation}, {100, elevation}};
    }

    Data_Calc calc;
    QVector<double> r;
    QVector<double> d;
    calc.invertPoint(curve, times, 1.0, r, d, param);
    QCOMPARE(d.size(), 5);
    VERIFY_NEAR(d.at(3), -55.0);

    QList<DataType_ResultData> results;
    // A single station at mileage 50, inside the flat topography span, with turn-off time 0.
    const QList<double> bottoms =
        calc.invertLine(channelMatrix({curve}), times, {50}, 1.0, results, param, {0});
    QCOMPARE(results.size(), 1);
    const DataType_ResultData &rec = results.first();
    QCOMPARE(rec.depthList.size(), kept);
    // Resistivities are cut to the same count as the depths, in channel order.
    QCOMPARE(rec.resistivityList, r.mid(0, kept));
    for (int j = 0; j < kept; ++j)
        VERIFY_NEAR(rec.depthList.at(j), d.at(j) + elevation);
    // Everything but the last kept channel lies within the target depth; the
    // last one lies beyond it unless the whole curve fits.
    for (int j = 0; j + 1 < kept; ++j)
        QVERIFY(-d.at(j) <= td);
    if (kept < d.size())
        QVERIFY(-d.at(kept - 1) > td);
    // The bottom equals the last kept depth, including its elevation shift.
    QCOMPARE(bottoms.first(), rec.depthList.last());
}

// With no terrain and no cut, invertLine must return the plain kernel output, and the last depth
// as each station's bottom.
void TestInversion::lineWithoutTerrainReturnsDeepestDepth()
{
    const QVector<double> times{50, 100, 200, 400};
    const QVector<QVector<double> > curves{{5, 1, 0.2, 0.01}, {8, 2, 0.1, 0.05}};
    InvParam param = params(2, 1.3, 60);
    param.MinTopo = 1e6;
    // CurOffTime starts at -1, so the final check shows it is overwritten from the turn-off list.
    param.CurOffTime = -1;

    Data_Calc calc;
    QList<DataType_ResultData> results;
    // The empty seeded record must be replaced, leaving two records.
    results.append(DataType_ResultData{});
    const QList<double> bottoms = calc.invertLine(channelMatrix(curves), times, {3, 4}, 2.0,
                                                  results, param, {100, 200});
    QCOMPARE(results.size(), 2);
    for (int k = 0; k < 2; ++k) {
        QVector<double> r;
        QVector<double> d;
        // Fresh parameters are used for the reference, so MinTopo and CurOffTime do not alter the
        // kernel output.
        calc.invertPoint(curves.at(k), times, 2.0, r, d, params(2, 1.3, 60));
        QCOMPARE(results.at(k).depthList, d);
        QCOMPARE(results.at(k).resistivityList, r);
        QCOMPARE(bottoms.at(k), d.last());
    }
    QCOMPARE(param.CurOffTime, 205.0);
}

// Method 1 along a line. In every row, channel 0's shifted depth of -0.8935 is the same at both
// stations.
void TestInversion::tunnelFaceLine_data()
{
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("td");
    QTest::addColumn<QVector<double> >("depths0");
    QTest::addColumn<QVector<double> >("resistivities0");
    QTest::addColumn<QVector<double> >("depths1");
    QTest::addColumn<QVector<double> >("resistivities1");

    // Stations {10, 2, 0.5} and {8, 1, 0.3} at 100, 200, 400 us, I = 2.
    // Channel 0: rho1 of the station, depth without C; later channels use the
    // line mean of rho1. Depths sorted, shifted by the whole metres of the top
    // only; resistivities stay in channel order.
    const QVector<double> r0{0.021946418938952265, 0.05504476772808198, 0.04741298221015947};
    // Resistivities do not depend on C or Td. The same vectors serve every row, truncated where
    // the cut applies.
    const QVector<double> r1{0.025466563271207207, 0.07111947331523921, 0.041177359407930686};
    // Unshifted tops -1.2364 and -1.3601: shifted by 1.
    QTest::newRow("C 1.3") << 1.3 << 1000.0
                           << QVector<double>{-0.2364273919405655, -0.6311420745685874, -0.8934863487491955}
                           << r0
                           << QVector<double>{-0.3601099319879113, -0.7197679874340812, -0.8934863487491955}
                           << r1;
    // Channel 0 (-1.8935) becomes the top: shifted by 1.
    QTest::newRow("C 4.2") << 4.2 << 1000.0
                           << QVector<double>{-0.8934863487491955, -2.994611573961827, -4.269843625529282}
                           << r0
                           << QVector<double>{-0.8934863487491955, -3.3942013187301754, -4.556173497863955}
                           << r1;
    // Td 2 keeps -0.89, and also -2.99 as the first depth beyond the target. It cuts the third
    // channel.
    QTest::newRow("C 4.2, Td 2") << 4.2 << 2.0
                                 << QVector<double>{-0.8934863487491955, -2.994611573961827} << r0.mid(0, 2)
                                 << QVector<double>{-0.8934863487491955, -3.3942013187301754} << r1.mid(0, 2);
    // The top itself lies beyond the target depth: nothing is kept.
    QTest::newRow("C 4.2, Td 0.5") << 4.2 << 0.5 << QVector<double>{} << QVector<double>{}
                                   << QVector<double>{} << QVector<double>{};
}

void TestInversion::tunnelFaceLine()
{
    QFETCH(double, c);
    QFETCH(double, td);
    QFETCH(QVector<double>, depths0);
    QFETCH(QVector<double>, resistivities0);
    QFETCH(QVector<double>, depths1);
    QFETCH(QVector<double>, resistivities1);

    const QVector<double> times{100, 200, 400};
    const QVector<QVector<double> > curves{{10, 2, 0.5}, {8, 1, 0.3}};
    // MinTopo serves as the target depth Td.
    InvParam param = params(1, c, 999); // B is not used on a line
    param.MinTopo = td;

    Data_Calc calc;
    QList<DataType_ResultData> results;
    const QList<double> bottoms =
        calc.invertLineTunnelFace(channelMatrix(curves), times, {7, 8}, 2.0, results, param);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).pointName, 7.0);
    QCOMPARE(results.at(1).pointName, 8.0);
    VERIFY_NEAR_VEC(results.at(0).depthList, depths0);
    VERIFY_NEAR_VEC(results.at(0).resistivityList, resistivities0);
    VERIFY_NEAR_VEC(results.at(1).depthList, depths1);
    VERIFY_NEAR_VEC(results.at(1).resistivityList, resistivities1);
    QCOMPARE(bottoms.size(), 2);
    // An empty record reports a bottom of 0.
    VERIFY_NEAR(bottoms.at(0), depths0.isEmpty() ? 0.0 : depths0.last());
    VERIFY_NEAR(bottoms.at(1), depths1.isEmpty() ? 0.0 : depths1.last());
}

// Same curves as the C 4.2 row, with the expected depths raised by 35. B is 0 here.
void TestInversion::tunnelFaceLineOnTerrain()
{
    // Flat terrain at 35 m: every depth is raised by 35, the constraint stays.
    const QVector<double> times{100, 200, 400};
    const QVector<QVector<double> > curves{{10, 2, 0.5}, {8, 1, 0.3}};
    InvParam param = params(1, 4.2, 0);
    param.MinTopo = 1000;
    param.TopoUsed = true;
    // Two points at the same elevation make the mean equal to the lowest elevation.
    param.TopoPoints = {{0, 35}, {100, 35}};

    Data_Calc calc;
    QList<DataType_ResultData> results;
    const QList<double> bottoms =
        calc.invertLineTunnelFace(channelMatrix(curves), times, {7, 8}, 2.0, results, param);
    QCOMPARE(results.size(), 2);
    VERIFY_NEAR_VEC(results.at(0).depthList,
                    (QVector<double>{35 - 0.8934863487491955, 35 - 2.994611573961827, 35 - 4.269843625529282}));
    VERIFY_NEAR(bottoms.at(1), 35 - 4.556173497863955);
    // The driver must leave C as it was after the terrain step.
    QCOMPARE(param.ConstraintParam, 4.2);
}

// Keys are sorted ascending and values reordered with them.
void TestInversion::sortPairsByKey_data()
{
    QTest::addColumn<QVector<double> >("keys");
    QTest::addColumn<QVector<double> >("values");
    QTest::addColumn<QVector<double> >("sortedKeys");
    QTest::addColumn<QVector<double> >("sortedValues");

    QTest::newRow("already sorted") << QVector<double>{1, 2, 3} << QVector<double>{10, 20, 30}
                                    << QVector<double>{1, 2, 3} << QVector<double>{10, 20, 30};
    QTest::newRow("reversed") << QVector<double>{3, 2, 1} << QVector<double>{30, 20, 10}
                              << QVector<double>{1, 2, 3} << QVector<double>{10, 20, 30};
    QTest::newRow("shuffled") << QVector<double>{20, -5, 7.5, 0} << QVector<double>{1, 2, 3, 4}
                              << QVector<double>{-5, 0, 7.5, 20} << QVector<double>{2, 4, 3, 1};
    // Equal keys all take the value of the last input point with that key.
    QTest::newRow("repeated key") << QVector<double>{3, 1, 2, 1} << QVector<double>{30, 10, 20, 11}
                                  << QVector<double>{1, 1, 2, 3} << QVector<double>{11, 11, 20, 30};
    QTest::newRow("one point") << QVector<double>{4} << QVector<double>{40} << QVector<double>{4}
                               << QVector<double>{40};
}

// Keys are passed twice: k is sorted in place, while the second copy must come back unchanged. v
// is overwritten with the values in sorted-key order.
void TestInversion::sortPairsByKey()
{
    QFETCH(QVector<double>, keys);
    QFETCH(QVector<double>, values);
    QFETCH(QVector<double>, sortedKeys);
    QFETCH(QVector<double>, sortedValues);

    Data_Calc calc;
    QVector<double> k = keys;
    QVector<double> unsorted = keys;
    QVector<double> v = values;
    calc.sortPairsByKey(k.data(), unsorted.data(), v.data(), k.size());
    QCOMPARE(k, sortedKeys);
    QCOMPARE(v, sortedValues);
    QCOMPARE(unsorted, keys);
}

// Each row breaks one input. The test asserts only the shape of the output, never its values.
void TestInversion::malformedInput_data()
{
    QTest::addColumn<QVector<QVector<double> > >("matrix");
    QTest::addColumn<QVector<double> >("times");
    QTest::addColumn<QVector<double> >("names");
    QTest::addColumn<QVector<double> >("offTimes");
    QTest::addColumn<QVector<QPointF> >("topo");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Layout is [channel][station]: three channels for three stations.
    const QVector<QVector<double> > good{{5, 8, 3}, {1, 2, 1}, {0.2, 0.1, 0.5}};
    const QVector<double> t{50, 100, 200};
    const QVector<double> n{1, 2, 3};
    const QVector<QPointF> topo{{0, 10}, {5, 20}};

    QTest::newRow("ragged matrix") << QVector<QVector<double> >{{5, 8, 3}, {1}, {}} << t << n
                                   << QVector<double>{0, 0, 0} << topo;
    QTest::newRow("fewer rows than times") << good.mid(0, 1) << t << n << QVector<double>{0, 0, 0} << topo;
    // Turn-off times are missing for three stations.
    QTest::newRow("missing turn-off times") << good << t << n << QVector<double>{} << topo;
    QTest::newRow("zero, negative and NaN values")
        << QVector<QVector<double> >{{0, -8, nan}, {1, 0, inf}, {-0.2, 0.1, 0}} << t << n
        << QVector<double>{0, 0, 0} << topo;
    QTest::newRow("equal and falling times") << good << QVector<double>{100, 100, 50} << n
                                             << QVector<double>{0, 0, 0} << topo;
    QTest::newRow("no channels") << QVector<QVector<double> >{} << QVector<double>{} << n
                                 << QVector<double>{0, 0, 0} << topo;
    // There are no stations, yet each channel row still holds three values.
    QTest::newRow("no stations") << good << t << QVector<double>{} << QVector<double>{} << topo;
    QTest::newRow("NaN and repeated names") << good << t << QVector<double>{nan, 2, 2}
                                            << QVector<double>{0, 0, 0} << topo;
    QTest::newRow("NaN elevations") << good << t << n << QVector<double>{0, 0, 0}
                                    << QVector<QPointF>{{0, nan}, {5, 20}, {9, inf}};
}

void TestInversion::malformedInput()
{
    QFETCH(QVector<QVector<double> >, matrix);
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, names);
    QFETCH(QVector<double>, offTimes);
    QFETCH(QVector<QPointF>, topo);

    // Whatever comes in, every driver answers one record and one bottom per
    // station, and the section grid takes their output.
    Data_Calc calc;
    // Methods 0 and 2 go through invertLine and method 1 through invertLineTunnelFace. Every
    // method is then run through invertNeighbourhood and the section grid.
    for (int method : {0, 1, 2}) {
        InvParam param = params(method, 1.0, 100);
        param.MinTopo = 50;
        param.SmoothParam = 0.5;
        param.TopoUsed = true;
        param.TopoPoints = topo;
        QList<DataType_ResultData> results;
        // Drivers take the parameters by reference, so each one gets a fresh copy of param.
        InvParam copy = param;
        QList<double> bottoms = method == 1
            ? calc.invertLineTunnelFace(matrix, times, names, 1.0, results, copy)
            : calc.invertLine(matrix, times, names, 1.0, results, copy, offTimes);
        QCOMPARE(results.size(), names.size());
        QCOMPARE(bottoms.size(), names.size());
        // Within each record, the depth and resistivity lists must be the same length.
        for (const DataType_ResultData &r : qAsConst(results))
            QCOMPARE(r.depthList.size(), r.resistivityList.size());

        copy = param;
        bottoms = calc.invertNeighbourhood(matrix, times, names, 1.0, results, copy, offTimes);
        QCOMPARE(results.size(), names.size());
        QCOMPARE(bottoms.size(), names.size());

        Data_GridFilter filter;
        // The section is built with the original param, not the copies the drivers changed.
        const QList<DataType_ResultData> grid = filter.buildSection(results, param, RecursiveGrid, 1.5);
        // The grid may return fewer records than it was given, but never more.
        QVERIFY(grid.size() <= results.size());
    }
}

// Generates main with a core application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestInversion)
#include "tst_inversion.moc"
