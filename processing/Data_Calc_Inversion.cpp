// SPDX-License-Identifier: GPL-3.0-or-later
// Closed-form resistivity-depth inversions of Data_Calc: the single-station
// kernel and the neighbourhood and line drivers with terrain correction and
// target-depth cut.
#include "Data_Calc.h"

#include "GslErrorHandler.h"

#include <QDebug>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_interp.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Strict weak order on doubles with NaN below everything, so sorting never
// misbehaves on non-finite depths and NaNs end up at the deep end once the
// depths are reversed.
bool lessNanFirst(double a, double b)
{
    if (std::isnan(a))
        return !std::isnan(b);
    return !std::isnan(b) && a < b;
}

// Ascending stable sort, then reversed: shallowest (largest) depth first.
void sortShallowFirst(QVector<double> &depths)
{
    std::stable_sort(depths.begin(), depths.end(), lessNanFirst);
    std::reverse(depths.begin(), depths.end());
}

// Smallest value ignoring NaNs (NaN only when every value is NaN);
// fallback when there is no value at all.
double smallestOf(const QVector<double> &v, double fallback)
{
    if (v.isEmpty())
        return fallback;
    double m = v.first();
    for (double x : v) {
        if (x < m || std::isnan(m))
            m = x;
    }
    return m;
}

// One value array per station from a [channel][station] matrix. A channel row
// too short for a station gives that station a NaN there, so every station
// keeps one value per channel time.
QVector<QVector<double> > transpose(const QVector<QVector<double> > &matrix, int channels,
                                    int stations)
{
    QVector<QVector<double> > out(stations, QVector<double>(channels, kNaN));
    for (int c = 0; c < channels && c < matrix.size(); ++c) {
        const QVector<double> &row = matrix.at(c);
        const int n = std::min(stations, row.size());
        for (int k = 0; k < n; ++k)
            out[k][c] = row.at(k);
    }
    return out;
}

// Terrain model of one line driver call: mean and lowest elevation of the
// topography points and a linear interpolation of elevation over mileage.
// Inactive (elevation 0, constraint unchanged) without topography or when the
// points cannot define an interpolation (fewer than two, repeated or
// non-finite mileages).
class TerrainModel
{
public:
    TerrainModel(const Data_Calc &calc, const InvParam &param)
    {
        if (!param.TopoUsed)
            return;
        const int m = param.TopoPoints.size();
        if (m < 2) {
            qDebug() << "Data_Calc: fewer than two topography points, terrain correction skipped";
            return;
        }
        std::vector<double> x(m), y(m);
        for (int i = 0; i < m; ++i) {
            x[i] = param.TopoPoints.at(i).x();
            y[i] = param.TopoPoints.at(i).y();
        }
        double sum = 0.0;
        double ymin = y[0];
        double xmin = x[0];
        double xmax = x[0];
        for (int i = 0; i < m; ++i) {
            sum += y[i];
            if (y[i] < ymin)
                ymin = y[i];
            if (x[i] < xmin)
                xmin = x[i];
            if (x[i] > xmax)
                xmax = x[i];
        }
        const double mean = sum / m;
        qDebug() << "平均值：" << mean;
        qDebug() << "最小值：" << ymin;

        std::vector<double> sortedX = x;
        calc.sortPairsByKey(sortedX.data(), x.data(), y.data(), m);
        for (int i = 0; i < m; ++i) {
            if (!std::isfinite(sortedX[i]) || (i > 0 && !(sortedX[i - 1] < sortedX[i]))) {
                qDebug() << "Data_Calc: repeated or invalid topography mileage,"
                            " terrain correction skipped";
                return;
            }
        }

        GslErrorHandler::switchOff();
        m_spline = gsl_spline_alloc(gsl_interp_linear, static_cast<size_t>(m));
        m_accel = gsl_interp_accel_alloc();
        if (!m_spline || !m_accel
            || gsl_spline_init(m_spline, sortedX.data(), y.data(), static_cast<size_t>(m))
                   != GSL_SUCCESS) {
            qDebug() << "Data_Calc: terrain interpolation failed, terrain correction skipped";
            release();
            return;
        }
        m_active = true;
        m_mean = mean;
        m_ymin = ymin;
        m_xmin = xmin;
        m_xmax = xmax;
    }

    ~TerrainModel() { release(); }

    TerrainModel(const TerrainModel &) = delete;
    TerrainModel &operator=(const TerrainModel &) = delete;

    double elevation(double x) const
    {
        if (!m_active)
            return 0.0;
        // Written as "inside" so that a NaN mileage also takes the mean.
        if (!(x >= m_xmin && x <= m_xmax)) {
            qDebug() << " avrage topo used ";
            return m_mean;
        }
        double h = 0.0;
        if (gsl_spline_eval_e(m_spline, x, m_accel, &h) != GSL_SUCCESS) {
            qDebug() << " avrage topo used ";
            return m_mean;
        }
        qDebug() << " normal topo interp ";
        return h;
    }

    // Depth scale of a station at elevation h: larger above the mean terrain,
    // smaller below it, limited to +-20 %.
    double constraint(double c0, double h) const
    {
        if (m_mean != 0.0 && m_ymin != m_mean) {
            const double r = (h - m_mean) / (m_mean - m_ymin);
            if (r > 0.2)
                return c0 * 1.2;
            if (r < -0.2)
                return c0 * 0.8;
            return c0 * (1 + r);
        }
        return c0;
    }

private:
    void release()
    {
        if (m_spline)
            gsl_spline_free(m_spline);
        if (m_accel)
            gsl_interp_accel_free(m_accel);
        m_spline = nullptr;
        m_accel = nullptr;
    }

    bool m_active = false;
    double m_mean = 0.0;
    double m_ymin = 0.0;
    double m_xmin = 0.0;
    double m_xmax = 0.0;
    gsl_spline *m_spline = nullptr;
    gsl_interp_accel *m_accel = nullptr;
};

// Keeps the channels down to the target depth td plus the first one beyond
// it, shifts their depths by the station elevation h and appends the record.
// The returned list gets the smallest kept elevation (h when nothing is kept).
void appendCutRecord(double name, const QVector<double> &res, const QVector<double> &dep,
                     double h, double td, QList<DataType_ResultData> &results,
                     QList<double> &bottoms)
{
    DataType_ResultData rec;
    rec.pointName = name;
    const int m = std::min(res.size(), dep.size());
    for (int j = 0; j < m; ++j) {
        const bool within = -dep.at(j) <= td;
        const bool firstBeyond = j >= 1 && -dep.at(j) > td && -dep.at(j - 1) <= td;
        if (within || firstBeyond) {
            rec.depthList.append(dep.at(j) + h);
            rec.resistivityList.append(res.at(j));
        }
    }
    bottoms.append(smallestOf(rec.depthList, h));
    results.append(rec);
}

} // namespace

void Data_Calc::invertPoint(const QVector<double> &values, const QVector<double> &times,
                            double current, QVector<double> &resistivities,
                            QVector<double> &depths, const InvParam &param) const
{
    resistivities.clear();
    depths.clear();
    const int n = std::min(values.size(), times.size());
    const double C = param.ConstraintParam;
    const double B = param.BaseResistivity;
    resistivities.reserve(n);
    depths.reserve(n);

    switch (param.InvMethod) {
    case TransformMethod::ApparentResistivity:
        for (int i = 0; i < n; ++i) {
            const double t = 0.001 * times.at(i);
            const double rho = (1 / t) * (current * 10.2 * 19.6 / (1000 * values.at(i)))
                               * 0.000063219;
            depths.append(-2 * C * std::sqrt(t * rho));
            const double rho2 = rho * rho;
            resistivities.append(rho2 < 1 ? 1.01 : rho2);
        }
        sortShallowFirst(depths);
        if (!depths.isEmpty()) {
            const double first = depths.first();
            for (double &d : depths)
                d = d - first;
        }
        break;

    case TransformMethod::TunnelFace: { // single station: every channel builds on the one before
        for (int i = 0; i < n; ++i) {
            const double t = 0.001 * times.at(i);
            if (i < 2) {
                resistivities.append(B);
                depths.append(-6 * C * std::sqrt(t * B));
                continue;
            }
            const double s1 = std::log10(values.at(i - 2)) - std::log10(values.at(i - 1));
            const double s2 = std::log10(values.at(i - 1)) - std::log10(values.at(i));
            const double rPrev = resistivities.at(i - 1);
            const double dPrev = depths.at(i - 1);
            if (s1 == 0 || s2 == 0) {
                resistivities.append(B);
                depths.append(-6 * C * std::sqrt(t * B));
                continue;
            }
            double rho = kNaN; // slopes that are NaN fit no case
            if (s1 > 0 && s2 > 0) {
                const double g = s2 - s1;
                if (g == 0)
                    rho = rPrev;
                else if (g > 0)
                    rho = std::pow(100.0, g) * rPrev;
                else if (g < 0)
                    rho = std::pow(8.0, g) * rPrev;
            } else if (s1 > 0 && s2 < 0) {
                rho = 0.3 * rPrev;
            } else if (s1 < 0 && s2 < 0) {
                rho = 0.3 * rPrev;
            } else if (s1 < 0 && s2 > 0) {
                rho = 1.5 * rPrev;
            }
            const double tPrev = 0.001 * times.at(i - 1);
            resistivities.append(rho);
            depths.append(dPrev - C * std::sqrt(rho * (t - tPrev)));
        }
        // A curve of one channel has no second resistivity to derive the first from.
        if (n >= 2)
            resistivities[0] = 0.75 * resistivities.at(1);
        break;
    }

    case TransformMethod::TransientRelaxation:
        if (n == 0)
            break;
        resistivities.append(B);
        depths.append(-0.55 * std::pow(current * 10.2 * B / values.at(0), 0.2));
        for (int i = 1; i < n; ++i) {
            const double s = (std::log10(values.at(i - 1)) - std::log10(values.at(i)))
                             / (std::log10(times.at(i)) - std::log10(times.at(i - 1)));
            double rhoP;
            if (s >= 1)
                rhoP = s * B;
            else if (s == 0)
                rhoP = 0.5 * B;
            else
                rhoP = 0.5 * B * (s * s);
            const double rho = std::sqrt(rhoP * std::sqrt(1 / values.at(i)));
            const double e = 0.55 * std::pow(current * 10.2 * B / values.at(i), 0.2);
            const double t = 0.001 * times.at(i);
            resistivities.append(rho);
            depths.append((std::sqrt(t * rho) + e) * (-0.35 * 1.5) * 1.5 * C);
        }
        resistivities.removeFirst();
        sortShallowFirst(depths);
        {
            const double first = depths.first();
            for (double &d : depths)
                d = d - first;
        }
        depths.removeFirst();
        break;

    default: // unknown method: no result
        break;
    }
}

QList<double> Data_Calc::invertNeighbourhood(const QVector<QVector<double> > &matrix,
                                             const QVector<double> &times,
                                             const QVector<double> &names, double current,
                                             QList<DataType_ResultData> &results,
                                             InvParam &param,
                                             const QVector<double> &offTimes) const
{
    results.clear();
    QList<double> bottoms;
    const int stations = names.size();
    const QVector<QVector<double> > curves = transpose(matrix, times.size(), stations);
    results.reserve(stations);
    bottoms.reserve(stations);
    for (int k = 0; k < stations; ++k) {
        if (k < offTimes.size())
            param.CurOffTime = offTimes.at(k) + 5;
        DataType_ResultData rec;
        rec.pointName = names.at(k);
        invertPoint(curves.at(k), times, current, rec.resistivityList, rec.depthList, param);
        bottoms.append(smallestOf(rec.depthList, 0.0));
        results.append(rec);
    }
    return bottoms;
}

QList<double> Data_Calc::invertLine(const QVector<QVector<double> > &matrix,
                                    const QVector<double> &times, const QVector<double> &names,
                                    double current, QList<DataType_ResultData> &results,
                                    InvParam &param, const QVector<double> &offTimes) const
{
    results.clear();
    QList<double> bottoms;
    const int stations = names.size();
    const QVector<QVector<double> > curves = transpose(matrix, times.size(), stations);
    const TerrainModel terrain(*this, param);
    const double c0 = param.ConstraintParam;
    const double td = param.MinTopo;
    results.reserve(stations);
    bottoms.reserve(stations);

    QVector<double> res;
    QVector<double> dep;
    for (int k = 0; k < stations; ++k) {
        const double name = names.at(k);
        param.ConstraintParam = c0;
        const double h = terrain.elevation(name);
        param.ConstraintParam = terrain.constraint(c0, h);
        if (k < offTimes.size())
            param.CurOffTime = offTimes.at(k) + 5;
        invertPoint(curves.at(k), times, current, res, dep, param);
        appendCutRecord(name, res, dep, h, td, results, bottoms);
    }
    return bottoms;
}

QList<double> Data_Calc::invertLineTunnelFace(const QVector<QVector<double> > &matrix,
                                              const QVector<double> &times,
                                              const QVector<double> &names, double current,
                                              QList<DataType_ResultData> &results,
                                              InvParam &param) const
{
    results.clear();
    QList<double> bottoms;
    const int stations = names.size();
    const int n = times.size();
    QVector<QVector<double> > curves = transpose(matrix, n, stations);

    // First-layer resistivity of every station from its first channel.
    const double K = std::pow(current * 1.96 * 1.65, 0.66667);
    const double t0 = n > 0 ? 0.001 * times.at(0) : kNaN;
    QVector<double> rho1(stations, kNaN);
    double sum = 0.0;
    for (int k = 0; k < stations; ++k) {
        const double v0 = n > 0 ? curves.at(k).at(0) : kNaN;
        rho1[k] = K * 0.1 * std::pow(1 / v0, 2.0 / 3.0) * std::pow(1 / t0, 5.0 / 3.0) * 0.0063219;
        qDebug() << "第一层电阻率：" << rho1.at(k);
        sum += rho1.at(k);
    }
    const double rhoMean = sum / stations;
    qDebug() << " 平均电阻率" << rhoMean;

    // Every curve relative to its own first value, which becomes 0.001.
    for (QVector<double> &v : curves) {
        if (v.isEmpty())
            continue;
        const double v0 = v.first();
        for (double &x : v)
            x = x / v0 * 0.001;
    }

    const TerrainModel terrain(*this, param);
    const double c0 = param.ConstraintParam;
    const double td = param.MinTopo;
    results.reserve(stations);
    bottoms.reserve(stations);

    QVector<double> res;
    QVector<double> dep;
    for (int k = 0; k < stations; ++k) {
        const double name = names.at(k);
        param.ConstraintParam = c0;
        const double h = terrain.elevation(name);
        param.ConstraintParam = terrain.constraint(c0, h);
        const double C = param.ConstraintParam;
        const QVector<double> &v = curves.at(k);

        res.clear();
        dep.clear();
        for (int j = 0; j < n; ++j) {
            if (j == 0) {
                res.append(rho1.at(k));
                dep.append(-0.55 * std::pow(rhoMean * 10.2 * current / v.at(0), 0.2));
                continue;
            }
            const double s = (std::log10(v.at(j - 1)) - std::log10(v.at(j)))
                             / (std::log10(times.at(j)) - std::log10(times.at(j - 1)));
            double rho;
            if (s >= 1)
                rho = s * rhoMean;
            else if (s == 0)
                rho = 0.5 * rhoMean;
            else
                rho = 0.5 * rhoMean * (s * s);
            const double e = 0.55 * std::pow(current * 10.2 * rhoMean / v.at(j), 0.2);
            const double t = 0.001 * times.at(j);
            res.append(rho);
            dep.append((std::sqrt(t * rho) + e) * (-0.35) * C);
        }
        sortShallowFirst(dep);
        if (!dep.isEmpty()) {
            // Only the whole metres of the top are removed: the first depth
            // keeps its fraction.
            const double whole = std::trunc(dep.first());
            for (double &d : dep)
                d = d - whole;
        }
        appendCutRecord(name, res, dep, h, td, results, bottoms);
        qDebug() << "点号：" << name << "反演完成";
    }
    return bottoms;
}

void Data_Calc::sortPairsByKey(double *keys, double *unsortedKeys, double *values,
                               int count) const
{
    if (count <= 0 || !keys || !unsortedKeys || !values)
        return;
    const std::vector<double> original(values, values + count);

    // Input points ordered by key; among equal keys the later input point
    // comes last, and it is the one whose value a sorted key takes.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [unsortedKeys](int a, int b) {
        return lessNanFirst(unsortedKeys[a], unsortedKeys[b]);
    });

    std::stable_sort(keys, keys + count, lessNanFirst);
    for (int i = 0; i < count; ++i) {
        const double key = keys[i];
        if (std::isnan(key))
            continue; // equal to nothing: keeps its value
        const auto hi = std::upper_bound(order.begin(), order.end(), key,
                                         [unsortedKeys](double k, int idx) {
                                             return lessNanFirst(k, unsortedKeys[idx]);
                                         });
        if (hi == order.begin())
            continue;
        const int last = *(hi - 1);
        if (unsortedKeys[last] == key)
            values[i] = original[static_cast<size_t>(last)];
    }
}
