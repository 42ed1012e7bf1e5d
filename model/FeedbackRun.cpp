// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeedbackRun.h"

#include "ProcessingFeedback.h"

bool runReportingTo(ProcessingFeedback *feedback, int threads, BackgroundJob::Work work)
{
    feedback->setProgress(0);
    BackgroundJob job;
    QObject::connect(&job, &BackgroundJob::progressChanged, feedback,
                     [feedback](int step, double) { feedback->setProgress(step); });
    QObject::connect(feedback, &ProcessingFeedback::canceled, &job, &BackgroundJob::cancel);
    job.start(threads, std::move(work));
    // A cancel made before this call emits no further canceled signal, so the flag is checked once
    // after the start as well.
    if (feedback->isCanceled())
        job.cancel();
    job.waitWithEvents();
    // The job's own flag covers both ways a cancel can reach it.
    return job.isCanceled();
}
