// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_CalcTimeWindow.h"

#include <algorithm>

// Window centre times in microseconds, each rounded to seven significant
// digits; the rounded values are the tables.
//  OV18: 10^(2 - 2/24), 10^(2 - 1/24), 100 * 10^(k/19) k = 0..18,
//        1000 * 10^(k/15) k = 0..14, 10000 * 10^(k/10) k = 0..20.
//  Log10: 80, then 100 * 10^(k/10) k = 0..40.
//  Log20: 80, 10^(2 - 1/20), then 100 * 10^(k/20) k = 0..80.
namespace {

const double kWindowsOV18[] = {
    82.54042, 90.85176, 100, 112.8838, 127.4275, 143.845, 162.3777, 183.2981, 206.9138,
    233.5721, 263.6651, 297.6351, 335.9818, 379.269, 428.1332, 483.293, 545.5595, 615.8482,
    695.1928, 784.76, 885.8668, 1000, 1165.914, 1359.356, 1584.893, 1847.85, 2154.435, 2511.886,
    2928.645, 3414.549, 3981.072, 4641.589, 5411.695, 6309.573, 7356.423, 8576.959, 10000,
    12589.25, 15848.93, 19952.62, 25118.86, 31622.78, 39810.72, 50118.72, 63095.73, 79432.82,
    100000, 125892.5, 158489.3, 199526.2, 251188.6, 316227.8, 398107.2, 501187.2, 630957.3,
    794328.2, 1000000
};

const double kWindowsLog10[] = {
    80, 100, 125.8925, 158.4893, 199.5262, 251.1886, 316.2278, 398.1072, 501.1872, 630.9573,
    794.3282, 1000, 1258.925, 1584.893, 1995.262, 2511.886, 3162.278, 3981.072, 5011.872,
    6309.573, 7943.282, 10000, 12589.25, 15848.93, 19952.62, 25118.86, 31622.78, 39810.72,
    50118.72, 63095.73, 79432.82, 100000, 125892.5, 158489.3, 199526.2, 251188.6, 316227.8,
    398107.2, 501187.2, 630957.3, 794328.2, 1000000
};

const double kWindowsLog20[] = {
    80, 89.12509, 100, 112.2018, 125.8925, 141.2538, 158.4893, 177.8279, 199.5262, 223.8721,
    251.1886, 281.8383, 316.2278, 354.8134, 398.1072, 446.6836, 501.1872, 562.3413, 630.9573,
    707.9458, 794.3282, 891.2509, 1000, 1122.018, 1258.925, 1412.538, 1584.893, 1778.279,
    1995.262, 2238.721, 2511.886, 2818.383, 3162.278, 3548.134, 3981.072, 4466.836, 5011.872,
    5623.413, 6309.573, 7079.458, 7943.282, 8912.509, 10000, 11220.18, 12589.25, 14125.38,
    15848.93, 17782.79, 19952.62, 22387.21, 25118.86, 28183.83, 31622.78, 35481.34, 39810.72,
    44668.36, 50118.72, 56234.13, 63095.73, 70794.58, 79432.82, 89125.09, 100000, 112201.8,
    125892.5, 141253.8, 158489.3, 177827.9, 199526.2, 223872.1, 251188.6, 281838.3, 316227.8,
    354813.4, 398107.2, 446683.6, 501187.2, 562341.3, 630957.3, 707945.8, 794328.2, 891250.9,
    1000000
};

template <std::size_t N>
QVector<double> toVector(const double (&table)[N])
{
    return QVector<double>(std::begin(table), std::end(table));
}

} // namespace

Data_CalcTimeWindow::Data_CalcTimeWindow(QObject *parent)
    : QObject(parent)
    , m_windowsOV18(toVector(kWindowsOV18))
    , m_windowsLog10(toVector(kWindowsLog10))
    , m_windowsLog20(toVector(kWindowsLog20))
{
}

QVector<double> Data_CalcTimeWindow::selectWindows(double lower, double upper,
                                                   const QVector<double> &table) const
{
    QVector<double> selected;
    for (double t : table) {
        if (lower <= t && t <= upper)
            selected.append(t);
    }
    return selected;
}

void Data_CalcTimeWindow::sampleOV18(QVector<double> &times, QVector<double> &values) const
{
    average(times, values, m_windowsOV18, false);
}

void Data_CalcTimeWindow::sampleLog10(QVector<double> &times, QVector<double> &values) const
{
    average(times, values, m_windowsLog10, true);
}

void Data_CalcTimeWindow::sampleLog20(QVector<double> &times, QVector<double> &values) const
{
    average(times, values, m_windowsLog20, true);
}

// Window k collects the samples t >= 80 with mid[k-1] <= t < mid[k], mid[k]
// being the midpoint of entries k and k+1; the first window is open downwards
// (to 80), the last upwards. With an inclusive upper bound a sample exactly on
// mid[k] (k >= 1) also counts in window k. Samples are visited once, in index
// order, so every window sums its samples in the same order as a per-window
// scan would; for ascending times the window cursor only moves forward.
void Data_CalcTimeWindow::average(QVector<double> &times, QVector<double> &values,
                                  const QVector<double> &table, bool upperBoundInclusive) const
{
    const int sampleCount = std::min(times.size(), values.size());

    double tMax = 0.0;
    bool haveMax = false;
    for (int i = 0; i < sampleCount; ++i) {
        const double t = times.at(i);
        if (!haveMax || t > tMax) {
            if (t == t) { // skip NaN
                tMax = t;
                haveMax = true;
            }
        }
    }

    QVector<double> windowTimes;
    QVector<double> channelValues;
    const QVector<double> windows =
        haveMax ? selectWindows(MinChannelTime, tMax, table) : QVector<double>();
    const int n = windows.size();

    if (n > 0) {
        QVector<double> mid(n - 1);
        for (int k = 0; k + 1 < n; ++k)
            mid[k] = (windows.at(k) + windows.at(k + 1)) / 2;

        QVector<double> sums(n, 0.0);
        QVector<int> counts(n, 0);
        int k = 0;
        for (int i = 0; i < sampleCount; ++i) {
            const double t = times.at(i);
            if (!(t >= MinChannelTime))
                continue;
            // Window index = number of midpoints <= t.
            if (k > 0 && t < mid.at(k - 1)) {
                k = int(std::upper_bound(mid.cbegin(), mid.cend(), t) - mid.cbegin());
            } else {
                while (k < n - 1 && t >= mid.at(k))
                    ++k;
            }
            sums[k] += values.at(i);
            ++counts[k];
            // On a midpoint shared with a middle window below: count it there too.
            if (upperBoundInclusive && k >= 2 && t == mid.at(k - 1)) {
                sums[k - 1] += values.at(i);
                ++counts[k - 1];
            }
        }

        for (int w = 0; w < n; ++w) {
            if (counts.at(w) > 0) {
                windowTimes.append(windows.at(w));
                channelValues.append(sums.at(w) / counts.at(w));
            }
        }
    }

    times = windowTimes;
    values = channelValues;
}
