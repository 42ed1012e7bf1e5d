// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"

#include <vector>

// The averaging windows of stored channels, as the processing cuts them: of
// a time-window table (window centres in microseconds), the entries between
// 80 us and the last sample time are used; window k collects the samples t
// with m_{k-1} <= t < m_k, m_k the midpoint of entries k and k + 1, the first
// window from 80 us, the last up to the last sample. A channel is the mean of
// its samples. Times in, microseconds; gates out, seconds.
struct ChannelWindows
{
    static constexpr double kFirstChannelUs = 80.0;
    static constexpr double kSampleStepUs = 1.6;

    // The windows' nominal limits [m_{k-1}, m_k] for each channel time (an
    // entry of tableUs). A channel time not in the selected table gives the
    // instant gate {t, t}.
    static std::vector<Gate> nominal(const std::vector<double> &tableUs, const std::vector<double> &channelTimesUs,
                                     double lastSampleUs);

    // The same for samples on the uniform grid k * stepUs (the receiver's
    // 1.6 us clock): each sample stands for its own interval
    // [t - step/2, t + step/2], so a window's mean of samples is the mean of
    // the decay over the intervals of the samples it holds, from the first
    // grid time >= its lower limit to the last one below its upper limit
    // (up to the last sample for the last window). This is the window the
    // stored number averages exactly.
    static std::vector<Gate> sampled(const std::vector<double> &tableUs, const std::vector<double> &channelTimesUs,
                                     double lastSampleUs, double stepUs = kSampleStepUs);
};
