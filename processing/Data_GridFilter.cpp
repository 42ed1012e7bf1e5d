// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_GridFilter.h"

#include "GridPattern.h"
#include "GslErrorHandler.h"

#include <QDebug>

#include <libalglib/interpolation.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// A target depth of absurd size must not exhaust memory: no section needs
// more levels than this.
constexpr int kMaxLevels = 100000;

// Largest value ignoring NaNs; NaN when there is none.
double largestOf(const QVector<double> &v)
{
    double m = std::numeric_limits<double>::quiet_NaN();
    for (double x : v) {
        if (x > m || std::isnan(m))
            m = x;
    }
    return m;
}

// Common levels from trunc(top) down to bottom, whole units apart.
QVector<double> sectionLevels(double top, double bottom, int pattern, double length)
{
    QVector<double> levels;
    double level = std::trunc(top);
    int stepsTaken = 0;
    while (level >= bottom && levels.size() < kMaxLevels) {
        levels.append(level);
        double step = length;
        if (pattern == RecursiveGrid) {
            step = std::pow(length, stepsTaken);
            if (!(step < 5))
                step = 5;
            if (!(step >= 1)) // a base below 1 would never leave the top
                step = 1;
        }
        ++stepsTaken;
        double next = std::trunc(level - step);
        if (!(next < level)) // a step below one unit truncates back onto the level
            next = level - 1;
        level = next;
    }
    if (!levels.contains(bottom))
        levels.append(bottom);
    return levels;
}

// Piecewise-linear interpolant through the nodes. When the nodes as given are
// not usable (coincident depths that the nudge did not separate, non-finite
// values), the non-finite nodes are dropped and of equal depths the first in
// list order is kept (a record node before the anchor); false when fewer than
// two nodes remain.
bool buildInterpolant(const std::vector<double> &x, const std::vector<double> &y,
                      alglib::spline1dinterpolant &spline)
{
    const int n = static_cast<int>(x.size());
    try {
        alglib::real_1d_array ax;
        alglib::real_1d_array ay;
        ax.setcontent(n, x.data());
        ay.setcontent(n, y.data());
        alglib::spline1dbuildlinear(ax, ay, n, spline);
        return true;
    } catch (const alglib::ap_error &e) {
        qDebug() << "Data_GridFilter: interpolation nodes rejected:" << e.msg.c_str();
    }

    std::vector<int> order;
    order.reserve(x.size());
    for (int i = 0; i < n; ++i) {
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&x](int a, int b) { return x[a] < x[b]; });
    if (order.size() < 2)
        return false;
    // Depths that the interpolation cannot tell apart on the scale of the
    // whole node range count as one node.
    const double lo = x[order.front()];
    const double span = x[order.back()] - lo;
    const auto scaled = [lo, span](double v) { return (v - lo) / span + 1; };
    std::vector<double> ux;
    std::vector<double> uy;
    for (int i : order) {
        if (!ux.empty() && (ux.back() == x[i] || scaled(ux.back()) == scaled(x[i])))
            continue;
        ux.push_back(x[i]);
        uy.push_back(y[i]);
    }
    const int m = static_cast<int>(ux.size());
    if (m < 2)
        return false;
    try {
        alglib::real_1d_array ax;
        alglib::real_1d_array ay;
        ax.setcontent(m, ux.data());
        ay.setcontent(m, uy.data());
        alglib::spline1dbuildlinear(ax, ay, m, spline);
        return true;
    } catch (const alglib::ap_error &e) {
        qDebug() << "Data_GridFilter: interpolation failed:" << e.msg.c_str();
    }
    return false;
}

} // namespace

Data_GridFilter::Data_GridFilter(QObject *parent)
    : QObject(parent)
{
    GslErrorHandler::switchOff();
}

void Data_GridFilter::regridResults(QList<DataType_ResultData> results, const InvParam &param,
                                    int pattern, double length)
{
    m_gridResults.clear();
    m_sourceIndex.clear();

    double top = std::numeric_limits<double>::quiet_NaN();
    double rMax = std::numeric_limits<double>::quiet_NaN();
    for (const DataType_ResultData &rec : qAsConst(results)) {
        const double d = largestOf(rec.depthList);
        const double r = largestOf(rec.resistivityList);
        if (d > top || std::isnan(top))
            top = d;
        if (r > rMax || std::isnan(rMax))
            rMax = r;
    }
    const double td = param.MinTopo;
    const double bottom = top - td;
    if (!std::isfinite(top) || !std::isfinite(bottom)) {
        qDebug() << "Data_GridFilter: no usable section top or target depth";
        return;
    }
    const QVector<double> levels = sectionLevels(top, bottom, pattern, length);
    const double anchorDepth = top - td - 20;

    // Topography points by mileage, for the exact station-name match.
    std::vector<std::pair<double, double> > topo;
    if (param.TopoUsed) {
        for (const QPointF &p : param.TopoPoints) {
            if (!std::isnan(p.x()))
                topo.emplace_back(p.x(), p.y());
        }
        std::stable_sort(topo.begin(), topo.end(),
                         [](const std::pair<double, double> &a,
                            const std::pair<double, double> &b) { return a.first < b.first; });
    }

    m_gridResults.reserve(results.size());
    m_sourceIndex.reserve(results.size());
    for (int r = 0; r < results.size(); ++r) {
        const DataType_ResultData &rec = results.at(r);
        const int n = std::min(rec.depthList.size(), rec.resistivityList.size());
        std::vector<double> x(static_cast<size_t>(n) + 1);
        std::vector<double> y(static_cast<size_t>(n) + 1);
        for (int i = 0; i < n; ++i) {
            x[i] = rec.depthList.at(i);
            if (i > 0 && std::fabs(x[i] - x[i - 1]) < 0.0001)
                x[i] = 1.01 * x[i];
            y[i] = rec.resistivityList.at(i);
        }
        // Anchor below the section bottom so that deep levels interpolate
        // towards the section's highest resistivity.
        x[n] = anchorDepth;
        y[n] = rMax;

        alglib::spline1dinterpolant spline;
        if (!buildInterpolant(x, y, spline)) {
            qDebug() << "Data_GridFilter: station" << rec.pointName << "left out of the grid";
            continue;
        }

        DataType_ResultData out;
        out.pointName = rec.pointName;
        out.depthList = levels;
        out.resistivityList.resize(levels.size());
        try {
            for (int j = 0; j < levels.size(); ++j)
                out.resistivityList[j] = alglib::spline1dcalc(spline, levels.at(j));
        } catch (const alglib::ap_error &e) {
            qDebug() << "Data_GridFilter: station" << rec.pointName
                     << "left out of the grid:" << e.msg.c_str();
            continue;
        }

        // Cells above the terrain point of this station hold 0.
        auto range = std::equal_range(
            topo.begin(), topo.end(), std::make_pair(rec.pointName, 0.0),
            [](const std::pair<double, double> &a, const std::pair<double, double> &b) {
                return a.first < b.first;
            });
        for (auto it = range.first; it != range.second; ++it) {
            for (int j = 0; j < levels.size(); ++j) {
                if (levels.at(j) > it->second)
                    out.resistivityList[j] = 0;
            }
        }

        m_gridResults.append(out);
        m_sourceIndex.append(r);
    }
}

QList<DataType_ResultData> Data_GridFilter::buildSection(const QList<DataType_ResultData> &results,
                                                         const InvParam &param, int pattern,
                                                         double length)
{
    regridResults(results, param, pattern, length);

    const int u = m_gridResults.size();
    if (u == 0)
        return m_gridResults;
    const QVector<double> levels = m_gridResults.first().depthList;
    const int v = levels.size();

    QVector<QVector<double> > matrix(v, QVector<double>(u));
    QVector<double> names(u);
    for (int i = 0; i < u; ++i) {
        const DataType_ResultData &rec = m_gridResults.at(i);
        names[i] = rec.pointName;
        for (int j = 0; j < v; ++j)
            matrix[j][i] = rec.resistivityList.at(j);
    }

    smoothRows(matrix, param.SmoothParam, levels, names);

    // Clip at every station's own top; the deepest level keeps its gridded value.
    for (int i = 0; i < u; ++i) {
        const DataType_ResultData &in = results.at(m_sourceIndex.at(i));
        const double stationTop = largestOf(in.depthList);
        const double shallowest = in.resistivityList.isEmpty()
                                      ? std::numeric_limits<double>::quiet_NaN()
                                      : in.resistivityList.first();
        DataType_ResultData &rec = m_gridResults[i];
        for (int j = 0; j + 1 < v; ++j) {
            if (stationTop >= levels.at(j)) {
                rec.resistivityList[j] = matrix.at(j).at(i);
            } else if (stationTop >= levels.at(j + 1)) {
                rec.depthList[j] = stationTop;
                rec.resistivityList[j] = shallowest;
            } else {
                rec.resistivityList[j] = NoDataValue;
            }
        }
    }
    return m_gridResults;
}

void Data_GridFilter::smoothRows(QVector<QVector<double> > &matrix, double smoothParam,
                                 const QVector<double> &levels,
                                 const QVector<double> &names) const
{
    const int v = std::min(matrix.size(), levels.size());
    if (v < 2 || names.isEmpty())
        return;
    const double maxLevel = largestOf(levels);

    // Stations by position, so that each window is a range found by binary
    // search instead of a pass over the whole line.
    const int stations = names.size();
    bool finiteNames = true;
    for (double x : names)
        finiteNames = finiteNames && std::isfinite(x);
    std::vector<int> order(static_cast<size_t>(stations));
    std::iota(order.begin(), order.end(), 0);
    bool inOrder = true;
    std::vector<double> sortedNames;
    if (finiteNames) {
        std::stable_sort(order.begin(), order.end(),
                         [&names](int a, int b) { return names.at(a) < names.at(b); });
        sortedNames.reserve(order.size());
        for (size_t p = 0; p < order.size(); ++p) {
            sortedNames.push_back(names.at(order[p]));
            inOrder = inOrder && order[p] == static_cast<int>(p);
        }
    }

    std::vector<int> window;
    for (int j = 1; j < v; ++j) {
        const double width = 2 * smoothParam * (maxLevel - levels.at(j));
        if (!(width > 0))
            continue; // zero window: a station's own weight is undefined
        QVector<double> &row = matrix[j];
        const int u = std::min(stations, row.size());

        bool finiteRow = true;
        for (int i = 0; i < u && finiteRow; ++i)
            finiteRow = std::isfinite(row.at(i));

        // Stations outside the window weigh exactly 0 and, with finite values,
        // add exactly 0 to both sums: leaving them out changes no digit. The
        // sums still run in station order.
        const bool windowed = finiteNames && finiteRow && std::isfinite(width) && u == stations;

        for (int i = 0; i < u; ++i) {
            const double a = names.at(i);
            double num = 0.0;
            double den = 0.0;
            if (!windowed) {
                for (int r = 0; r < u; ++r) {
                    const double w = hannWeight(a, names.at(r), width);
                    num += w * row.at(r);
                    den += w;
                }
            } else {
                // Margin so that rounding never leaves out a station inside
                // the window; hannWeight gives 0 to any extra one.
                const double margin = width + (std::fabs(a) + width) * 1e-12;
                const auto lo = std::lower_bound(sortedNames.begin(), sortedNames.end(), a - margin);
                const auto hi = std::upper_bound(lo, sortedNames.end(), a + margin);
                const size_t first = static_cast<size_t>(lo - sortedNames.begin());
                const size_t last = static_cast<size_t>(hi - sortedNames.begin());
                if (inOrder) {
                    for (size_t r = first; r < last; ++r) {
                        const double w = hannWeight(a, names.at(int(r)), width);
                        num += w * row.at(int(r));
                        den += w;
                    }
                } else {
                    window.assign(order.begin() + first, order.begin() + last);
                    std::sort(window.begin(), window.end());
                    for (int r : window) {
                        const double w = hannWeight(a, names.at(r), width);
                        num += w * row.at(r);
                        den += w;
                    }
                }
            }
            row[i] = num / den;
        }
    }
}

double Data_GridFilter::hannWeight(double a, double b, double width) const
{
    const double d = std::fabs(a - b);
    if (d > width)
        return 0;
    if (d == 0)
        return 1; // a station's own weight, also for a zero-width window
    return 0.5 + 0.5 * std::cos(M_PI * d / width);
}
