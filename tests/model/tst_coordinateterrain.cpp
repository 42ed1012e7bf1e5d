// SPDX-License-Identifier: GPL-3.0-or-later
// The terrain of a line from its stations' imported elevations: the points
// are the elevations themselves, a station without one is interpolated
// linearly between its neighbours (held at the ends), and fewer than two
// elevations give no terrain.
#include "CoordinateTerrain.h"
#include "StationCoordinateStore.h"
#include "SurveyFixture.h"

#include <QtTest>

#include <cmath>

using Stations = QVector<CoordinateTerrain::Station>;
using Points = QVector<QPointF>;
// Declaring the metatype lets QTest data columns and QFETCH carry a vector of stations.
Q_DECLARE_METATYPE(Stations)

namespace
{
// A NaN elevation marks a station without one. Because NaN never compares equal, the value is only
// used as input, never in expected results.
const double kNone = std::nan("");
}

class TestCoordinateTerrain : public QObject
{
    Q_OBJECT

private slots:
    void fromStations_data();
    void fromStations();
    void refused_data();
    void refused();
    void fromTheProject();
};

void TestCoordinateTerrain::fromStations_data()
{
    QTest::addColumn<Stations>("stations");
    QTest::addColumn<Points>("expected");
    QTest::addColumn<int>("filled");

    // When every station has an elevation, the points are the input unchanged and the filled count
    // is 0.
    QTest::newRow("all given") << Stations{{100, 312.5}, {110, 310}, {120, 305.25}}
                               << Points{{100, 312.5}, {110, 310}, {120, 305.25}} << 0;
    // 100 + (105 - 100) / (120 - 100) * (140 - 100) = 110
    QTest::newRow("gap, uneven spacing")
        << Stations{{100, 100}, {105, kNone}, {120, 140}} << Points{{100, 100}, {105, 110}, {120, 140}} << 1;
    // Both gaps lie between 10 and 40 over 30 m of station, so station 10 gets 10 + 30 × 10/30 =
    // 20 and station 20 gets 30.
    QTest::newRow("two missing") << Stations{{0, 10}, {10, kNone}, {20, kNone}, {30, 40}}
                                 << Points{{0, 10}, {10, 20}, {20, 30}, {30, 40}} << 2;
    // The first and last stations take the nearest known elevations, 5 and 7, and both count as
    // filled.
    QTest::newRow("ends held") << Stations{{0, kNone}, {10, 5}, {20, 7}, {30, kNone}}
                               << Points{{0, 5}, {10, 5}, {20, 7}, {30, 7}} << 2;
    // The output is sorted by station. Station 10 lies halfway between 0 and 20, so it gets (1 +
    // 7) / 2 = 4.
    QTest::newRow("any order") << Stations{{20, 7}, {0, 1}, {10, kNone}} << Points{{0, 1}, {10, 4}, {20, 7}}
                               << 1;
    // A repeated station whose second entry has no elevation merges into one point and does not
    // count as filled.
    QTest::newRow("station twice, agreeing")
        << Stations{{0, 1}, {10, 3}, {10, kNone}, {20, 5}} << Points{{0, 1}, {10, 3}, {20, 5}} << 0;
}

void TestCoordinateTerrain::fromStations()
{
    QFETCH(Stations, stations);
    QFETCH(Points, expected);
    QFETCH(int, filled);
    Points points;
    // Starting at -1 proves that the call actually wrote the count.
    int filledCount = -1;
    QString error;
    QVERIFY2(CoordinateTerrain::fromStations(stations, &points, &filledCount, &error), qPrintable(error));
    QCOMPARE(points, expected);
    QCOMPARE(filledCount, filled);
}

void TestCoordinateTerrain::refused_data()
{
    QTest::addColumn<Stations>("stations");
    QTest::addColumn<QString>("reason");

    // Fewer than two elevations is refused, and the reason begins with the number that were found.
    QTest::newRow("none") << Stations{{0, kNone}, {10, kNone}} << QStringLiteral("只有 0 个测点");
    QTest::newRow("one") << Stations{{0, kNone}, {10, 3}, {20, kNone}} << QStringLiteral("只有 1 个测点");
    QTest::newRow("empty line") << Stations{} << QStringLiteral("只有 0 个测点");
    // Two different elevations at the same station are refused rather than averaged.
    QTest::newRow("two elevations at one station")
        << Stations{{0, 1}, {10, 3}, {10, 4}} << QStringLiteral("测点 10 有两个不同的高程");
}

void TestCoordinateTerrain::refused()
{
    QFETCH(Stations, stations);
    QFETCH(QString, reason);
    // The output is prefilled so the check below proves that a refusal clears it.
    Points points{{1, 1}};
    int filled = -1;
    QString error;
    QVERIFY(!CoordinateTerrain::fromStations(stations, &points, &filled, &error));
    QVERIFY2(error.startsWith(reason), qPrintable(error));
    QVERIFY(points.isEmpty());
}

// The stored elevations of one line, a station without a coordinate row
// interpolated; the other line's stations stay out.
void TestCoordinateTerrain::fromTheProject()
{
    SurveyFixture survey;
    QVERIFY(survey.isReady());
    const int line1 = survey.addLine(1);
    const int line2 = survey.addLine(2);
    const int a = survey.addPoint(line1, 100);
    survey.addPoint(line1, 110); // no coordinates at all
    const int c = survey.addPoint(line1, 130);
    // Station d gets a coordinate row whose elevation is NaN, a second way for a station to have
    // no elevation.
    const int d = survey.addPoint(line1, 140);
    const int e = survey.addPoint(line2, 100);
    StationCoordinate ca{a, 500000, 4100000, 312.4}, cc{c, 500030, 4100000, 300.1},
        cd{d, 500040, 4100000, kNone}, ce{e, 500000, 4100200, 50};
    QString error;
    QVERIFY2(StationCoordinateStore::replace(survey.db(), {ca, cc, cd, ce}, 32615, &error),
             qPrintable(error));

    Points points;
    int filled = -1;
    // The four points are station 100 with 312.4, station 110 with no row, station 130 with 300.1,
    // and station 140 with a NaN elevation.
    QVERIFY2(CoordinateTerrain::forLine(survey.db(), line1, &points, &filled, &error), qPrintable(error));
    QCOMPARE(points.size(), 4);
    QCOMPARE(points.at(0), QPointF(100, 312.4));
    QCOMPARE(points.at(1).x(), 110.0);
    // Station 110 lies a third of the way from 100 to 130, so its value is 312.4 − 12.3/3 = 308.3.
    // A tolerance is used because the result comes from floating-point arithmetic.
    QVERIFY(std::fabs(points.at(1).y() - (312.4 + (300.1 - 312.4) / 3)) < 1e-12);
    QCOMPARE(points.at(2), QPointF(130, 300.1));
    // Station 140 is last and has no elevation, so it is held at 300.1. The two filled stations
    // are 110 and 140.
    QCOMPARE(points.at(3), QPointF(140, 300.1));
    QCOMPARE(filled, 2);

    // Line 2 has a single elevation: no terrain, and a reason.
    QVERIFY(!CoordinateTerrain::forLine(survey.db(), line2, &points, &filled, &error));
    QVERIFY(error.contains(QStringLiteral("只有 1 个测点")));
}

QTEST_GUILESS_MAIN(TestCoordinateTerrain)
#include "tst_coordinateterrain.moc"
