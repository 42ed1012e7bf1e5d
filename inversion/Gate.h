// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The averaging window of one gate, in seconds after turn-off (0 < startS <= endS).
// A gate's datum is the mean of the decay over the window; startS == endS
// asks for the value at that instant.
struct Gate
{
    double startS = 0, endS = 0;

    // A default Gate (0, 0) is the "no window" value.
    bool isValid() const { return startS > 0 && endS >= startS; }
};
