// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingOutliers.h"

#include "StationRecordings.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

double median(QVector<double> x)
{
    // Sorts its own copy; an even count averages the two middle values, e.g. {1, 2, 3, 4} gives
    // 2.5.
    const int n = x.size();
    std::sort(x.begin(), x.end());
    return n % 2 ? x.at(n / 2) : 0.5 * (x.at(n / 2 - 1) + x.at(n / 2));
}

} // namespace

QVector<RecordingOutliers::Assessment> RecordingOutliers::assess(const StationRecordings &recordings, int mode)
{
    const int count = recordings.count();
    QVector<Assessment> result(count);

    // Gate time -> (recording, log10 amplitude) of every recording reaching it
    // with a positive, finite value.
    QMap<double, QVector<QPair<int, double>>> gates;
    for (int r = 0; r < count; ++r) {
        QVector<double> times, values;
        recordings.channels(r, mode, times, values);
        for (int j = 0; j < times.size() && j < values.size(); ++j) {
            const double v = values.at(j);
            if (v > 0.0 && std::isfinite(v))
                gates[times.at(j)].append(qMakePair(r, std::log10(v)));
        }
    }

    QVector<double> logs;
    QVector<double> deviations;
    for (auto gate = gates.cbegin(); gate != gates.cend(); ++gate) {
        const QVector<QPair<int, double>> &at = gate.value();
        // Too few recordings give no reference: such a gate adds to no recording's gate count.
        if (at.size() < kMinRecordingsAtGate)
            continue;
        logs.clear();
        for (const auto &entry : at)
            logs.append(entry.second);
        const double centre = median(logs);
        deviations.clear();
        for (double l : qAsConst(logs))
            deviations.append(std::fabs(l - centre));
        // The floor keeps near-identical recordings (deviation median 0) from turning a tiny
        // difference into a huge distance.
        const double scale = std::max(median(deviations), kMadFloorDecades);
        for (const auto &entry : at) {
            Assessment &a = result[entry.first];
            // Distance in log10 decades over the scale: centre 2.0, value 2.3 and scale 0.05 give
            // 6.
            const double mads = std::fabs(entry.second - centre) / scale;
            ++a.gates;
            if (mads > kThresholdMads)
                ++a.departing;
            a.largestMads = std::max(a.largestMads, mads);
        }
    }
    for (Assessment &a : result)
        a.outlier = a.gates > 0 && a.fraction() > kGateFraction;
    return result;
}
