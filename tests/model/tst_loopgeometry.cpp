// SPDX-License-Identifier: GPL-3.0-or-later
// The loop geometry a project holds for all its stations: what the physical
// inversion's settings dialog shows before the user edits it.
#include "LoopGeometryLookup.h"
#include "SurveyFixture.h"

#include <QtTest>

class TestLoopGeometry : public QObject
{
    Q_OBJECT

private slots:
    void projectGeometry_data();
    void projectGeometry();
};

void TestLoopGeometry::projectGeometry_data()
{
    QTest::addColumn<int>("workSets");
    QTest::addColumn<bool>("projectRow");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("len");
    QTest::addColumn<QString>("source");
    // The first work set wins over the second and over the project row.
    QTest::newRow("work sets and project") << 2 << true << true << 100.0 << QStringLiteral("work set 1");
    QTest::newRow("project row only") << 0 << true << true << 40.0 << QStringLiteral("project row");
    QTest::newRow("neither") << 0 << false << false << 0.0 << QString();
}

void TestLoopGeometry::projectGeometry()
{
    QFETCH(int, workSets);
    QFETCH(bool, projectRow);
    QFETCH(bool, found);
    QFETCH(double, len);
    QFETCH(QString, source);

    SurveyFixture f;
    QVERIFY(f.isReady());
    const QStringList columns{QStringLiteral("SendCoil_Len"), QStringLiteral("SendCoil_Width"),
                              QStringLiteral("SendCoil_Turns"), QStringLiteral("RecvCoil_Size"),
                              QStringLiteral("RecvCoil_Gain")};
    for (int i = 0; i < workSets; ++i)
        QVERIFY(f.insert(QStringLiteral("Data_WorkSet"), columns, {100.0 + i, 90.0 + i, 2.0, 50.0, 10.0}) > 0);
    if (projectRow)
        QVERIFY(f.insert(QStringLiteral("Data_Project"), columns, {40.0, 30.0, 1.0, 20.0, 4.0}) > 0);

    LoopGeometryLookup::Row row;
    QString named;
    QCOMPARE(LoopGeometryLookup(f.kivo(), PhysicalInversionSettings()).projectGeometry(&row, &named), found);
    if (!found)
        return;
    QCOMPARE(row.len, len);
    QCOMPARE(row.width, len - 10.0); // every row above is 10 m narrower than long
    QCOMPARE(named, source);
}

QTEST_GUILESS_MAIN(TestLoopGeometry)
#include "tst_loopgeometry.moc"
