// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

class StationRecordings;

// Finds the recordings of a station whose prepared decay departs from the
// station's others: at each gate (channel of one window table) the recordings'
// log10 amplitudes are compared with their median, in units of their median
// absolute deviation (MAD); a recording that departs by more than
// kThresholdMads at more than kGateFraction of the gates it reaches is an
// outlier. The robust scale follows Hampel (1974), the MAD about the median;
// a floor keeps recordings that agree to a few per cent from being flagged
// because the others agree even better. Only marks; removes nothing.
class RecordingOutliers
{
public:
    static constexpr double kThresholdMads = 4.0;
    static constexpr double kGateFraction = 0.25;
    // Smallest MAD used, in decades (about 1.2 %).
    static constexpr double kMadFloorDecades = 0.005;
    // A gate is judged only when at least this many recordings reach it.
    static constexpr int kMinRecordingsAtGate = 3;

    struct Assessment {
        bool outlier = false;
        int gates = 0;           // gates judged for this recording
        int departing = 0;       // of them, departing by more than the threshold
        double largestMads = 0;  // largest departure, in MADs
        double fraction() const { return gates > 0 ? double(departing) / gates : 0.0; }
    };

    // One assessment per recording of the station (used or not), in order,
    // with the window table of mode (0, 1, 2).
    static QVector<Assessment> assess(const StationRecordings &recordings, int mode);
};
