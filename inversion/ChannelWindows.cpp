// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelWindows.h"

#include <cmath>

namespace {

// The window of one channel, in microseconds; found stays false when the channel time matches no
// selected entry, and the caller then falls back to an instant gate.
struct Limits
{
    bool found = false;
    double lower = 0, upper = 0; // us; upper is the last sample for the last window
    // Set for the last selected entry, whose upper limit is the last sample rather than a
    // midpoint; sampled() then counts a sample lying on that limit.
    bool last = false;
};

Limits limitsOf(const std::vector<double> &table, double channel, double lastSample)
{
    // Neighbours and midpoints come from this filtered list in table order, so entries before 80
    // us or after the last sample never shift a window's limits.
    std::vector<double> selected;
    for (double t : table) {
        if (ChannelWindows::kFirstChannelUs <= t && t <= lastSample)
            selected.push_back(t);
    }
    Limits l;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        // Relative tolerance of 1e-9 (absolute below 1 us); the first matching entry wins.
        if (std::fabs(selected[k] - channel) > 1e-9 * std::max(1.0, std::fabs(channel)))
            continue;
        l.found = true;
        // Example: selected {80, 100, 125}, channel 100 gives lower 90 and upper 112.5; channel
        // 125 gives lower 112.5 and upper the last sample.
        l.lower = k == 0 ? ChannelWindows::kFirstChannelUs : 0.5 * (selected[k - 1] + selected[k]);
        l.last = k + 1 == selected.size();
        l.upper = l.last ? lastSample : 0.5 * (selected[k] + selected[k + 1]);
        break;
    }
    return l;
}

} // namespace

std::vector<Gate> ChannelWindows::nominal(const std::vector<double> &tableUs, const std::vector<double> &channelTimesUs,
                                          double lastSampleUs)
{
    std::vector<Gate> gates;
    for (double t : channelTimesUs) {
        const Limits l = limitsOf(tableUs, t, lastSampleUs);
        // The factor 1e-6 turns microseconds into seconds.
        gates.push_back(l.found ? Gate{l.lower * 1e-6, l.upper * 1e-6} : Gate{t * 1e-6, t * 1e-6});
    }
    return gates;
}

std::vector<Gate> ChannelWindows::sampled(const std::vector<double> &tableUs, const std::vector<double> &channelTimesUs,
                                          double lastSampleUs, double stepUs)
{
    std::vector<Gate> gates;
    for (double t : channelTimesUs) {
        const Limits l = limitsOf(tableUs, t, lastSampleUs);
        // A zero, negative or NaN step also yields the instant gate.
        if (!l.found || !(stepUs > 0)) {
            gates.push_back({t * 1e-6, t * 1e-6});
            continue;
        }
        // First grid time >= lower, last grid time < upper (<= the last sample for the last window).
        const double first = std::ceil(l.lower / stepUs - 1e-9) * stepUs;
        const double lastIn = l.last ? std::floor(l.upper / stepUs + 1e-9) * stepUs
                                     : (std::ceil(l.upper / stepUs - 1e-9) - 1.0) * stepUs;
        if (lastIn < first) { // no sample in the window: the nominal limits
            gates.push_back({l.lower * 1e-6, l.upper * 1e-6});
            continue;
        }
        // Each sample spans half a step either side, so the example gives the gate [90.4, 112.8]
        // us.
        gates.push_back({(first - 0.5 * stepUs) * 1e-6, (lastIn + 0.5 * stepUs) * 1e-6});
    }
    return gates;
}
