// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelGateWindows.h"

#include "Data_CalcTimeWindow.h"
#include "WindowTable.h"

#include <cmath>

QVector<double> ChannelGateWindows::table(int mode)
{
    // The tables are built once, on the first call, and shared by all later calls.
    static const Data_CalcTimeWindow tables;
    WindowTable which;
    // A mode that maps to no table gives an empty table, so windows() then returns only invalid
    // gates.
    if (!windowTableFromStored(mode, &which))
        return QVector<double>();
    switch (which) {
    case WindowTable::OV18: return tables.windowsOV18();
    case WindowTable::Log10: return tables.windowsLog10();
    case WindowTable::Log20: return tables.windowsLog20();
    }
    return QVector<double>();
}

QVector<Gate> ChannelGateWindows::windows(int mode, const QVector<double> &channelTimesUs, double lastSampleUs)
{
    const QVector<double> centres = table(mode);
    // Only the table entries up to the last sample take part in the
    // reduction, so the last of them is open up to that sample.
    int last = centres.size() - 1;
    if (lastSampleUs > 0.0) {
        // After this loop, last is the index of the last centre not above lastSampleUs; it is -1
        // when every centre lies above it.
        while (last >= 0 && centres.at(last) > lastSampleUs)
            --last;
    }
    QVector<Gate> result;
    result.reserve(channelTimesUs.size());
    for (double t : channelTimesUs) {
        int k = -1;
        for (int i = 0; i <= last; ++i) {
            // Times match to a millionth of the table entry, so small rounding in stored channel
            // times still finds the entry.
            if (std::fabs(centres.at(i) - t) <= 1e-6 * centres.at(i)) {
                k = i;
                break;
            }
        }
        // A time with no match at or below last keeps the default Gate, which the header calls
        // invalid.
        Gate w;
        if (k >= 0) {
            const double startUs =
                k == 0 ? Data_CalcTimeWindow::MinChannelTime : (centres.at(k - 1) + centres.at(k)) / 2;
            double endUs;
            if (k < last)
                endUs = (centres.at(k) + centres.at(k + 1)) / 2;
            else if (lastSampleUs > 0.0)
                endUs = lastSampleUs;
            else
                endUs = 2 * centres.at(k) - startUs;
            w = Gate{startUs * 1e-6, endUs * 1e-6};
        }
        result.append(w);
    }
    return result;
}
