// SPDX-License-Identifier: GPL-3.0-or-later
// The windows of the stored channels: the midpoint rule of the processing,
// the first window from 80 us, the last to the last sample, and on the
// 1.6 us sample grid the intervals of the samples each window holds.
#include "ChannelWindows.h"
#include "TestSupport.h"

#include <QtTest>

class tst_ChannelWindows : public QObject
{
    Q_OBJECT

private slots:
    void nominalLimits();
    void sampledLimits_data();
    void sampledLimits();
    void unknownChannelIsAnInstant();
};

namespace {
const std::vector<double> kTable = {80, 100, 125.8925, 158.4893, 199.5262, 251.1886, 316.2278};
}

void tst_ChannelWindows::nominalLimits()
{
    // Last sample at 240 us: the table is cut after 199.5262.
    const std::vector<Gate> g = ChannelWindows::nominal(kTable, {80, 100, 199.5262}, 240.0);
    QCOMPARE(int(g.size()), 3);
    ORV_COMPARE_NEAR(g[0].startS, 80e-6, 1e-12);
    ORV_COMPARE_NEAR(g[0].endS, 90e-6, 1e-12);
    ORV_COMPARE_NEAR(g[1].startS, 90e-6, 1e-12);
    ORV_COMPARE_NEAR(g[1].endS, 0.5 * (100 + 125.8925) * 1e-6, 1e-12);
    ORV_COMPARE_NEAR(g[2].startS, 0.5 * (158.4893 + 199.5262) * 1e-6, 1e-12);
    ORV_COMPARE_NEAR(g[2].endS, 240e-6, 1e-12);
}

void tst_ChannelWindows::sampledLimits_data()
{
    QTest::addColumn<double>("channel");
    QTest::addColumn<double>("firstSample");
    QTest::addColumn<double>("lastSample");
    // 80 <= t < 90: samples 80.0 .. 89.6; 90 <= t < 112.94625: 91.2 .. 112.0.
    QTest::newRow("first window") << 80.0 << 80.0 << 89.6;
    QTest::newRow("second window") << 100.0 << 91.2 << 112.0;
    // The last selected entry (199.5262) takes every sample from 179.00775 to 240.
    QTest::newRow("last window") << 199.5262 << 179.2 << 240.0;
}

void tst_ChannelWindows::sampledLimits()
{
    QFETCH(double, channel);
    QFETCH(double, firstSample);
    QFETCH(double, lastSample);
    const std::vector<Gate> g = ChannelWindows::sampled(kTable, {channel}, 240.0);
    ORV_COMPARE_NEAR(g[0].startS, (firstSample - 0.8) * 1e-6, 1e-12);
    ORV_COMPARE_NEAR(g[0].endS, (lastSample + 0.8) * 1e-6, 1e-12);
}

void tst_ChannelWindows::unknownChannelIsAnInstant()
{
    const std::vector<Gate> g = ChannelWindows::sampled(kTable, {107.0, 251.1886}, 240.0);
    QCOMPARE(g[0].startS, 107e-6);
    QCOMPARE(g[0].endS, 107e-6);
    // Beyond the last sample the entry is not selected.
    QCOMPARE(g[1].startS, 251.1886e-6);
}

QTEST_GUILESS_MAIN(tst_ChannelWindows)
#include "tst_channelwindows.moc"
