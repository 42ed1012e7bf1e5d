// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelGateWindows.h"

#include "Data_CalcTimeWindow.h"

#include <cmath>

QVector<double> ChannelGateWindows::table(int mode)
{
    static const Data_CalcTimeWindow tables;
    switch (mode) {
    case 0: return tables.windowsOV18();
    case 1: return tables.windowsLog10();
    case 2: return tables.windowsLog20();
    default: return QVector<double>();
    }
}

QVector<ChannelGateWindows::Window> ChannelGateWindows::windows(int mode, const QVector<double> &channelTimesUs,
                                                                double lastSampleUs)
{
    const QVector<double> centres = table(mode);
    // Only the table entries up to the last sample take part in the
    // reduction, so the last of them is open up to that sample.
    int last = centres.size() - 1;
    if (lastSampleUs > 0.0) {
        while (last >= 0 && centres.at(last) > lastSampleUs)
            --last;
    }
    QVector<Window> result;
    result.reserve(channelTimesUs.size());
    for (double t : channelTimesUs) {
        int k = -1;
        for (int i = 0; i <= last; ++i) {
            if (std::fabs(centres.at(i) - t) <= 1e-6 * centres.at(i)) {
                k = i;
                break;
            }
        }
        Window w;
        if (k >= 0) {
            w.startUs = k == 0 ? Data_CalcTimeWindow::MinChannelTime : (centres.at(k - 1) + centres.at(k)) / 2;
            if (k < last)
                w.endUs = (centres.at(k) + centres.at(k + 1)) / 2;
            else if (lastSampleUs > 0.0)
                w.endUs = lastSampleUs;
            else
                w.endUs = 2 * centres.at(k) - w.startUs;
        }
        result.append(w);
    }
    return result;
}
