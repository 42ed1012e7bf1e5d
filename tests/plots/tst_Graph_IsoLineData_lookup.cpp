// SPDX-License-Identifier: GPL-3.0-or-later
// The section raster remembers, per render thread, the last station bracket
// and depth interval it found, and each station's value at the row drawn. These tests compare rasters rendered in row
// order, in other orders, on several threads and with two sections
// interleaved against values computed from scratch.
#include "Graph_IsoLineData.h"

#include <QtTest/QtTest>

#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Stations with their own top (so neighbours differ in the first depth
// node), common deeper nodes, and a bottom that varies so the slanted
// boundaries are crossed too.
QList<DataType_ResultData> section(int stations, double shift)
{
    QList<DataType_ResultData> list;
    for (int s = 0; s < stations; ++s) {
        DataType_ResultData r;
        r.pointName = 100.0 + 20.0 * s;
        const double top = -0.05 - 0.01 * ((s * 7) % 5);
        const double bottom = -200.0 - 10.0 * (s % 3);
        r.depthList << top;
        for (double d = -5.0; d > bottom; d -= 5.0)
            r.depthList << d;
        r.depthList << bottom;
        for (int i = 0; i < r.depthList.size(); ++i)
            r.resistivityList << 50.0 + shift + 30.0 * std::sin(0.3 * s + 0.05 * i) + 0.2 * i;
        list << r;
    }
    return list;
}

struct Pixel {
    double x;
    double y;
};

QVector<Pixel> pixels(const Graph_IsoLineData &data, int columns, int rows)
{
    const QwtInterval xi = data.interval(Qt::XAxis);
    const QwtInterval yi = data.interval(Qt::YAxis);
    QVector<Pixel> out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            out.append({xi.minValue() + (c + 0.5) * xi.width() / columns,
                        yi.maxValue() - (r + 0.5) * (yi.maxValue() - yi.minValue()) / rows});
        }
    }
    return out;
}

QVector<double> render(const Graph_IsoLineData &data, const QVector<Pixel> &px, bool reversed)
{
    QVector<double> v(px.size());
    for (int k = 0; k < px.size(); ++k) {
        const int i = reversed ? px.size() - 1 - k : k;
        v[i] = data.value(px[i].x, px[i].y);
    }
    return v;
}

// The value of a pixel between two stations whose depth ranges both hold y,
// from splines of its own evaluated without any lookup help: the weighted
// mean of the two station values, raised to the background + 1. NaN for
// pixels outside that case.
double reference(const QList<DataType_ResultData> &stations, double background, const Pixel &p)
{
    for (int i = 1; i < stations.size(); ++i) {
        const DataType_ResultData &l = stations[i - 1];
        const DataType_ResultData &r = stations[i];
        const double P = l.pointName;
        const double Q = r.pointName;
        if (!((P - p.x) * (Q - p.x) < 0.0))
            continue;
        double v[2];
        const DataType_ResultData *pair[2] = {&l, &r};
        for (int k = 0; k < 2; ++k) {
            const int n = pair[k]->depthList.size();
            if (!(p.y >= pair[k]->depthList.last() && p.y <= pair[k]->depthList.first()))
                return std::nan("");
            std::vector<double> x(static_cast<size_t>(n));
            std::vector<double> y(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) {
                x[size_t(j)] = pair[k]->depthList[n - 1 - j];
                y[size_t(j)] = pair[k]->resistivityList[n - 1 - j];
            }
            gsl_spline *spline = gsl_spline_alloc(gsl_interp_cspline, size_t(n));
            gsl_spline_init(spline, x.data(), y.data(), size_t(n));
            v[k] = gsl_spline_eval(spline, p.y, nullptr);
            gsl_spline_free(spline);
        }
        const double value = (std::fabs(p.x - P) * v[1] + std::fabs(Q - p.x) * v[0]) / std::fabs(Q - P);
        return std::max(value, background + 1.0);
    }
    return std::nan("");
}

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

class tst_Graph_IsoLineData_lookup : public QObject
{
    Q_OBJECT

private slots:
    void rowOrderMatchesColdLookups();
    void threadsAndOrdersAgree();
    void interleavedSectionsDoNotMix();
};

void tst_Graph_IsoLineData_lookup::rowOrderMatchesColdLookups()
{
    const QList<DataType_ResultData> stations = section(40, 0.0);
    Graph_IsoLineData data;
    data.setSectionData(stations, InvParam());
    const QVector<Pixel> px = pixels(data, 120, 60);
    const QVector<double> warm = render(data, px, false);
    int compared = 0;
    for (int i = 0; i < px.size(); ++i) {
        const double expected = reference(stations, data.background(), px[i]);
        if (std::isnan(expected))
            continue;
        QVERIFY2(warm[i] == expected,
                 qPrintable(QStringLiteral("pixel %1 at (%2, %3)").arg(i).arg(px[i].x).arg(px[i].y)));
        ++compared;
    }
    // Most of the image lies between stations that both hold the depth.
    QVERIFY(compared > px.size() / 2);
}

void tst_Graph_IsoLineData_lookup::threadsAndOrdersAgree()
{
    Graph_IsoLineData data;
    data.setSectionData(section(40, 0.0), InvParam());
    const QVector<Pixel> px = pixels(data, 150, 80);
    const QVector<double> serial = render(data, px, false);

    std::vector<QVector<double>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&data, &px, &results, t] { results[size_t(t)] = render(data, px, t % 2 == 1); });
    for (std::thread &thread : threads)
        thread.join();
    for (const QVector<double> &v : results) {
        for (int i = 0; i < v.size(); ++i)
            QVERIFY2(same(v[i], serial[i]), qPrintable(QStringLiteral("pixel %1").arg(i)));
    }
}

void tst_Graph_IsoLineData_lookup::interleavedSectionsDoNotMix()
{
    // Same positions and nodes, other values: a lookup remembered from one
    // object must not leak into the other's results.
    const QList<DataType_ResultData> a = section(30, 0.0);
    const QList<DataType_ResultData> b = section(30, 100.0);
    Graph_IsoLineData da;
    Graph_IsoLineData db;
    da.setSectionData(a, InvParam());
    db.setSectionData(b, InvParam());
    const QVector<Pixel> px = pixels(da, 90, 30);
    for (const Pixel &p : px) {
        const double va = da.value(p.x, p.y);
        const double vb = db.value(p.x, p.y);
        const double ea = reference(a, da.background(), p);
        const double eb = reference(b, db.background(), p);
        QVERIFY(std::isnan(ea) || va == ea);
        QVERIFY(std::isnan(eb) || vb == eb);
    }
    // Rebuilding an object replaces what it remembered, even in the middle
    // of a row (the same depth asked again).
    for (int i = 0; i < px.size(); i += 7) {
        const Pixel &p = px[i];
        da.setSectionData(a, InvParam());
        const double ea = reference(a, da.background(), p);
        const double before = da.value(p.x, p.y);
        QVERIFY(std::isnan(ea) || before == ea);
        da.setSectionData(b, InvParam());
        const double eb = reference(b, da.background(), p);
        QVERIFY2(std::isnan(eb) || da.value(p.x, p.y) == eb, qPrintable(QStringLiteral("pixel %1").arg(i)));
    }
}

QTEST_MAIN(tst_Graph_IsoLineData_lookup)
#include "tst_Graph_IsoLineData_lookup.moc"
