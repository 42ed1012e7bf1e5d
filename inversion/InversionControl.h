// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Progress, cancel and threads of one inversion run; GUI-free. The window or
// the batch command turns progress into its own display. Both callbacks are
// called from the thread that called run(), between iterations, never from a
// worker thread.
struct InversionControl
{
    // Called after each iteration with its number (1, 2, ...) and the chi of
    // the model kept so far (RMS of error-normalised residuals). May be empty.
    std::function<void(int iteration, double chi)> progress;
    // Polled between iterations; true stops the run, which then returns its
    // best consistent state flagged canceled. May be empty.
    std::function<bool()> isCanceled;
    // Worker threads for the forward/Jacobian calls of a line (>= 1).
    int threads = 2;

    bool canceled() const { return isCanceled && isCanceled(); }
    void report(int iteration, double chi) const
    {
        if (progress)
            progress(iteration, chi);
    }
};
