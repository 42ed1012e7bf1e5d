// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackgroundJob.h"

class ProcessingFeedback;

// Runs work as a BackgroundJob and waits for it, feeding the feedback (which
// lives on the calling thread) with the job's progress and passing its
// cancel on; the caller sets the feedback's total first. Shared by the line
// and survey runs of callers that wait (the batch tool, tests); the window
// starts a BackgroundJob of its own instead. Returns whether it was canceled.
bool runReportingTo(ProcessingFeedback *feedback, int threads, BackgroundJob::Work work);
