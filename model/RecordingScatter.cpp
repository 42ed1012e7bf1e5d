// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingScatter.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"

#include <cmath>

// Each usable record is copied, prepared and resampled onto the window table of the mode. Its
// value at each requested channel time is then collected, and the spread of those values per
// channel gives the standard errors.
RecordingScatter::Result RecordingScatter::compute(const QList<SampleRecord> &records, double offTimeUs, int mode,
                                                   const QVector<double> &channelTimesUs)
{
    Result result;
    // This is sized before any return, so the result has one entry per channel, with 0 meaning
    // unknown.
    result.stdErrors.fill(0.0, channelTimesUs.size());
    if (records.isEmpty())
        return result;

    const Data_Calc calc;
    const Data_CalcTimeWindow windows;

    // The stack keeps the first record's times: its last sample after the
    // cut closes the last channel window.
    {
        QVector<double> times = records.first().times;
        QVector<double> values = records.first().values;
        calc.cutAtOffTime(times, values, offTimeUs);
        if (!times.isEmpty() && std::isfinite(times.last()))
            result.lastSampleUs = times.last();
    }

    const int channels = channelTimesUs.size();
    QVector<QVector<double>> perChannel(channels);
    for (const SampleRecord &record : records) {
        QVector<double> values = record.values;
        QVector<double> times = record.times;
        // A record with fewer times than values cannot give every value a time, so it is skipped.
        // Extra times are dropped.
        if (values.isEmpty() || times.size() < values.size())
            continue;
        times.resize(values.size());
        calc.prepareDecay(values, times, offTimeUs);
        switch (mode) {
        case 0: windows.sampleOV18(times, values); break;
        case 1: windows.sampleLog10(times, values); break;
        case 2: windows.sampleLog20(times, values); break;
        default: return result;
        }
        ++result.recordings;
        int j = 0;
        for (int c = 0; c < channels; ++c) {
            const double t = channelTimesUs.at(c);
            // j only moves forward, so the channel times are matched in ascending order. The 1e-9
            // slack stops a window time that lies a rounding error below t from being stepped
            // over: for t = 100, a time of 99.99999995 still matches.
            while (j < times.size() && times.at(j) < t * (1 - 1e-9))
                ++j;
            if (j < times.size() && std::fabs(times.at(j) - t) <= 1e-6 * t && std::isfinite(values.at(j))) {
                perChannel[c].append(values.at(j));
            }
        }
    }
    for (int c = 0; c < channels; ++c) {
        const QVector<double> &v = perChannel.at(c);
        const int n = v.size();
        if (n < 2)
            continue;
        // Two passes: the scatter is small against the values.
        double mean = 0.0;
        for (double x : v)
            mean += x;
        mean /= n;
        double squares = 0.0;
        for (double x : v)
            squares += (x - mean) * (x - mean);
        // This is the sample variance with n - 1. For example, the values 1, 2 and 3 give mean 2,
        // squares 2, variance 1 and a standard error of sqrt(1/3), about 0.58.
        const double variance = squares / (n - 1);
        const double se = std::sqrt(variance / n);
        if (std::isfinite(se))
            result.stdErrors[c] = se;
    }
    return result;
}
