// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// The station the point view shows: its line's and its own row in the
// document's lines (tree order) and the time-window table its channels come
// from (TEMSampleMODES). No station: line and point -1.
struct StationSelection {
    int line = -1;
    int point = -1;
    int mode = 0;

    bool hasStation() const { return line >= 0; }
    bool operator==(const StationSelection &o) const
    {
        return line == o.line && point == o.point && mode == o.mode;
    }
    bool operator!=(const StationSelection &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(StationSelection)
