// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

// The shown station's edit buffer as Save writes it: the channel values on
// screen (those at and after startTimeUs, in channel order; empty when no
// decay is drawn), the station's USE and its name.
struct StationEdits {
    QVector<double> shownValues;
    double startTimeUs = 0.0;
    bool used = true;
    double name = 0.0;
};
