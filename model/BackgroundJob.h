// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InversionControl.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>

template <typename T> class QFutureWatcher;

// Runs one long computation at a time on a worker thread of its own pool and
// reports it through queued signals: progressChanged() while it runs and
// finished() once it has returned, both delivered on the thread the job
// lives on. The computation gets an InversionControl with the requested
// number of threads, a progress callback and a cancel flag; it writes its
// result wherever its closure points, which the owner reads in finished().
// GUI-free; nothing here turns an event loop by hand or sleeps to poll.
class BackgroundJob : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void(const InversionControl &control)>;

    explicit BackgroundJob(QObject *parent = nullptr);
    // Cancels a running computation and waits for it: its closure may point
    // into the owner.
    ~BackgroundJob() override;

    // Starts work with control.threads = max(1, threads). False when a
    // computation of this job is still running.
    bool start(int threads, Work work);
    // From start() until finished() has been emitted.
    bool isRunning() const { return m_running; }
    bool isCanceled() const { return m_cancel.load(); }

    // Blocks the calling thread (no events) until the computation has
    // returned, then emits finished() at once; nothing is emitted later.
    void waitForFinished();
    // Runs a local event loop until finished(): for callers without a loop
    // of their own (the batch tool, tests) that want progressChanged()
    // delivered while they wait. Without a QCoreApplication it blocks.
    void waitWithEvents();

public slots:
    // Asks the computation to stop at its next check; finished() follows.
    void cancel();

signals:
    // The computation's step (iteration or stations done) and the chi it
    // reported with it.
    void progressChanged(int step, double chi);
    // The computation has returned; canceled when cancel() was asked.
    void finished(bool canceled);

private:
    void deliver(unsigned run);

    QThreadPool m_pool;
    QFuture<void> m_future;
    QFutureWatcher<void> *m_watcher = nullptr;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    unsigned m_run = 0;
};
