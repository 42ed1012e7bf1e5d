// SPDX-License-Identifier: GPL-3.0-or-later
#include "Graph_IsoLineData.h"

#include "GslErrorHandler.h"

#include <QDebug>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace {

bool isUsableStation(const DataType_ResultData &station)
{
    const QVector<double> &depths = station.depthList;
    const QVector<double> &values = station.resistivityList;
    if (depths.size() < 2 || depths.size() != values.size() || !std::isfinite(station.pointName))
        return false;
    for (int i = 0; i < depths.size(); ++i) {
        if (!std::isfinite(depths[i]) || !std::isfinite(values[i]))
            return false;
        // Depth lists run from the top down; equal or rising neighbours
        // cannot carry a spline.
        if (i >= 1 && depths[i] >= depths[i - 1])
            return false;
    }
    return true;
}

// One depth lookup accelerator per render thread, shared by all station
// splines: Qwt renders row by row, so one depth y is looked up for every
// pixel of a row, and neighbouring stations mostly share their depth nodes.
// GSL checks the remembered interval against the spline's own nodes and
// searches again when it does not hold y, so the result is always that of
// an unaided evaluation. Concurrent render threads share nothing.
thread_local gsl_interp_accel depthAccel{0, 0, 0};

// Last station bracket found on this thread: along a row x grows, so the
// next pixel lies mostly in the same bracket or the next one. It is only a
// guess, checked against the positions of the data at hand.
thread_local int bracketHint = 0;

// Each station's value at the depth of the row being drawn on this thread:
// every pixel of a row between two stations needs the same two values, so
// each station's spline is evaluated once per row instead of once per pixel.
struct RowValues {
    quint64 generation = 0;
    double y = std::numeric_limits<double>::quiet_NaN();
    std::vector<signed char> state; // -1 not evaluated, 0 outside the station's depths, 1 inside
    std::vector<double> value;
};
thread_local RowValues rowValues;

std::atomic<quint64> nextGeneration{1};

} // namespace

Graph_IsoLineData::Graph_IsoLineData(QObject *parent)
    : QObject(parent)
    , m_generation(nextGeneration++)
{
    GslErrorHandler::switchOff();
}

Graph_IsoLineData::~Graph_IsoLineData()
{
    clearSplines();
}

void Graph_IsoLineData::clearSplines()
{
    for (StationCurve &curve : m_curves) {
        if (curve.spline)
            gsl_spline_free(curve.spline);
    }
    m_curves.clear();
    m_positions.clear();
    m_positionOrder = 0;
}

void Graph_IsoLineData::setSectionData(const QList<DataType_ResultData> &data, InvParam param)
{
    m_generation = nextGeneration++;
    m_elevationEnabled = param.TopoUsed;
    m_stations.clear();
    for (const DataType_ResultData &station : data) {
        if (isUsableStation(station))
            m_stations.append(station);
    }

    // Splines always follow m_stations, so value() never pairs a station
    // with another station's curve.
    clearSplines();
    m_curves.reserve(m_stations.size());
    QList<DataType_ResultData> kept;
    for (const DataType_ResultData &station : qAsConst(m_stations)) {
        const int n = station.depthList.size();
        // Depths descend; GSL wants them ascending.
        QVector<double> depths(n), values(n);
        for (int i = 0; i < n; ++i) {
            depths[i] = station.depthList[n - 1 - i];
            values[i] = station.resistivityList[n - 1 - i];
        }
        const gsl_interp_type *type = n >= 3 ? gsl_interp_cspline : gsl_interp_linear;
        gsl_spline *spline = gsl_spline_alloc(type, static_cast<size_t>(n));
        if (!spline || gsl_spline_init(spline, depths.constData(), values.constData(), static_cast<size_t>(n)) != GSL_SUCCESS) {
            if (spline)
                gsl_spline_free(spline);
            qDebug() << "Graph_IsoLineData: station" << station.pointName << "has no usable depth curve";
            continue;
        }
        StationCurve curve;
        curve.spline = spline;
        curve.position = station.pointName;
        curve.top = station.depthList.first();
        curve.bottom = station.depthList.last();
        curve.topValue = station.resistivityList.first();
        curve.bottomValue = station.resistivityList.last();
        m_curves.append(curve);
        m_positions.append(curve.position);
        kept.append(station);
    }
    m_stations = kept;

    if (std::is_sorted(m_positions.cbegin(), m_positions.cend()))
        m_positionOrder = 1;
    else if (std::is_sorted(m_positions.cbegin(), m_positions.cend(), std::greater<double>()))
        m_positionOrder = -1;
    else
        m_positionOrder = 0;

    if (m_stations.isEmpty())
        return;

    double xMin = m_positions.first(), xMax = m_positions.first();
    double yMin = m_curves.first().bottom, yMax = m_curves.first().top;
    double zMin = m_stations.first().resistivityList.first(), zMax = zMin;
    for (int i = 0; i < m_curves.size(); ++i) {
        xMin = std::min(xMin, m_curves[i].position);
        xMax = std::max(xMax, m_curves[i].position);
        yMin = std::min(yMin, m_curves[i].bottom);
        yMax = std::max(yMax, m_curves[i].top);
        const QVector<double> &values = m_stations[i].resistivityList;
        const auto range = std::minmax_element(values.cbegin(), values.cend());
        zMin = std::min(zMin, *range.first);
        zMax = std::max(zMax, *range.second);
    }

    setInterval(Qt::XAxis, QwtInterval(xMin, xMax));
    // Published bottom to top so the image covers every station's depth range.
    setInterval(Qt::YAxis, QwtInterval(yMin, yMax));
    m_background = zMin - 1.0;
    setInterval(Qt::ZAxis, QwtInterval(m_background, zMax));

    if (m_elevationEnabled) {
        if (m_elevation.build(param.TopoPoints)) {
            m_elevationXMin = m_elevation.xMin();
            m_elevationXMax = m_elevation.xMax();
        } else {
            // No terrain line can be drawn through fewer than two points.
            qDebug() << "Graph_IsoLineData: topography unusable, terrain masking off";
            m_elevationEnabled = false;
        }
    }
}

// Finds the neighbouring pair P[left], P[left + 1] that holds x, ends
// included: a pixel exactly on a station belongs to a bracket too, and
// value() then gives it that station's own value.
bool Graph_IsoLineData::findBracket(double x, int &left) const
{
    const int n = m_positions.size();
    if (n < 2)
        return false;
    const double *begin = m_positions.constData();
    const double *end = begin + n;

    if (m_positionOrder > 0) {
        // In ascending positions only one pair has P[i-1] <= x < P[i]:
        // trying the remembered bracket and its neighbour first finds the
        // same pair as the binary search. x on the last station closes the
        // last pair.
        int &hint = bracketHint;
        for (int guess = hint; guess >= 0 && guess <= hint + 1 && guess + 1 < n; ++guess) {
            if (begin[guess] <= x && x < begin[guess + 1]) {
                left = hint = guess;
                return true;
            }
        }
        const int i = static_cast<int>(std::upper_bound(begin, end, x) - begin);
        if (i >= 1 && i < n) {
            left = hint = i - 1;
            return true;
        }
        if (i == n && begin[n - 1] == x) {
            left = hint = n - 2;
            return true;
        }
        return false;
    }
    if (m_positionOrder < 0) {
        const int i = static_cast<int>(std::partition_point(begin, end, [x](double p) { return p >= x; }) - begin);
        if (i >= 1 && i < n) {
            left = i - 1;
            return true;
        }
        if (i == n && begin[n - 1] == x) {
            left = n - 2;
            return true;
        }
        return false;
    }
    for (int i = 1; i < n; ++i) {
        if ((begin[i - 1] - x) * (begin[i] - x) <= 0.0) {
            left = i - 1;
            return true;
        }
    }
    return false;
}

bool Graph_IsoLineData::evalStation(int index, double y, double &v) const
{
    RowValues &row = rowValues;
    if (row.generation != m_generation || !(row.y == y)) {
        row.generation = m_generation;
        row.y = y;
        row.state.assign(size_t(m_curves.size()), -1);
        row.value.resize(size_t(m_curves.size()));
    }
    signed char &state = row.state[size_t(index)];
    if (state < 0)
        state = evalSpline(m_curves[index], y, row.value[size_t(index)]) ? 1 : 0;
    v = row.value[size_t(index)];
    return state == 1;
}

bool Graph_IsoLineData::evalSpline(const StationCurve &station, double y, double &v) const
{
    if (!(y >= station.bottom && y <= station.top))
        return false;
    gsl_interp_accel &accel = depthAccel;
    // An interval remembered from a spline with more nodes would lie outside
    // this one's.
    if (accel.cache + 1 >= station.spline->size)
        accel.cache = 0;
    return gsl_spline_eval_e(station.spline, y, &accel, &v) == GSL_SUCCESS && std::isfinite(v);
}

double Graph_IsoLineData::applyMask(double x, double y, double v) const
{
    if (!m_elevationEnabled)
        return v;
    if (x > m_elevationXMax || x < m_elevationXMin || y > m_elevation.elevation(x))
        return maskedValue;
    return v;
}

double Graph_IsoLineData::value(double x, double y) const
{
    const double b = m_background;
    const int n = m_curves.size();
    if (n == 0)
        return applyMask(x, y, b);
    if (n == 1)
        return b;

    int left = 0;
    if (!findBracket(x, left))
        return b;
    const StationCurve &L = m_curves[left];
    const StationCurve &R = m_curves[left + 1];
    const double P = L.position;
    const double Q = R.position;
    const double width = std::fabs(Q - P);

    // On a station: that station's own value, or the background where its
    // depth range does not reach y.
    if (x == P || x == Q) {
        double v = 0.0;
        if (!evalStation(x == P ? left : left + 1, y, v))
            return applyMask(x, y, b);
        return applyMask(x, y, std::isnan(v) ? b : std::max(v, b + 1.0));
    }

    double vL = 0.0, vR = 0.0;
    const bool inL = evalStation(left, y, vL);
    const bool inR = evalStation(left + 1, y, vR);

    double v = b;
    if (inL && inR) {
        v = (std::fabs(x - P) * vR + std::fabs(Q - x) * vL) / width;
    } else if (inR) {
        // Left station ends above or below y: interpolate towards the line
        // joining the end of the left station to the same end of the right.
        double m, l, h, g;
        const bool above = y > L.top;
        if (above) {
            m = L.top; l = L.topValue; h = R.top; g = R.topValue;
        } else {
            m = L.bottom; l = L.bottomValue; h = R.bottom; g = R.bottomValue;
        }
        const double S = m + std::fabs(x - P) * (h - m) / width;
        if ((above && y > S) || (!above && y < S))
            return b;
        const double xc = P + width * std::fabs(y - m) / std::fabs(h - m);
        const double M = std::hypot(xc - P, y - m);
        const double N = std::hypot(Q - P, h - m);
        const double u = l + M * (g - l) / N;
        const double span = std::fabs(Q - xc);
        v = span > 0.0 ? (std::fabs(x - xc) * vR + std::fabs(Q - x) * u) / span : vR;
    } else if (inL) {
        double d, f, e, c;
        const bool above = y > R.top;
        if (above) {
            d = R.top; f = R.topValue; e = L.top; c = L.topValue;
        } else {
            d = R.bottom; f = R.bottomValue; e = L.bottom; c = L.bottomValue;
        }
        const double S = e + std::fabs(x - P) * (d - e) / width;
        if ((above && y > S) || (!above && y < S))
            return b;
        const double xc = P + (Q - P) * std::fabs(y - e) / std::fabs(e - d);
        const double N = std::hypot(xc - P, y - e);
        const double O = std::hypot(Q - P, e - d);
        // Starts from the left station's own value at y.
        const double u = vL + N * (f - c) / O;
        const double span = std::fabs(xc - P);
        v = span > 0.0 ? (std::fabs(x - P) * u + std::fabs(xc - x) * vL) / span : vL;
    } else {
        return applyMask(x, y, b);
    }

    // A spline undershoot must not fall into the background colour.
    if (std::isnan(v))
        v = b;
    else
        v = std::max(v, b + 1.0);
    return applyMask(x, y, v);
}
