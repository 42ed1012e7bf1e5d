// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProcessingFeedback.h"

#include "InversionControl.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

// Runs compute(control) on a worker thread while the calling thread feeds the
// feedback (progress, cancel) from atomics the computation leaves, and keeps
// its events turning when it owns the feedback's thread. Shared by the line
// and survey runs; the caller sets the feedback's total first.
template <typename Result, typename Compute>
Result runPolled(ProcessingFeedback *feedback, InversionControl control, Compute compute)
{
    feedback->setProgress(0);
    std::atomic<int> progress{0};
    std::atomic<bool> cancel{feedback->isCanceled()};
    std::atomic<bool> finished{false};
    control.progress = [&progress](int step, double) { progress = step; };
    control.isCanceled = [&cancel]() { return cancel.load(); };
    Result result;
    std::thread work([&]() {
        result = compute(control);
        finished = true;
    });
    QCoreApplication *app = QCoreApplication::instance();
    const bool ownsEvents = app && QThread::currentThread() == feedback->thread();
    while (!finished.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ownsEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        feedback->setProgress(progress.load());
        if (feedback->isCanceled())
            cancel = true;
    }
    work.join();
    if (!result.canceled)
        feedback->setProgress(feedback->total());
    return result;
}
