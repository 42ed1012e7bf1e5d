// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundJob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

BackgroundJob::BackgroundJob(QObject *parent) : QObject(parent)
{
    // One computation at a time; its own parallelism is control.threads.
    m_pool.setMaxThreadCount(1);
}

BackgroundJob::~BackgroundJob()
{
    m_cancel = true;
    m_future.waitForFinished();
}

bool BackgroundJob::start(int threads, Work work)
{
    if (m_running)
        return false;
    m_cancel = false;
    m_running = true;
    const unsigned run = ++m_run;
    InversionControl control;
    control.threads = std::max(1, threads);
    // Emitted on the worker thread: receivers on this object's thread get
    // the signal queued.
    control.progress = [this](int step, double chi) { emit progressChanged(step, chi); };
    control.isCanceled = [this]() { return m_cancel.load(); };
    if (m_watcher)
        m_watcher->deleteLater();
    m_watcher = new QFutureWatcher<void>(this);
    connect(m_watcher, &QFutureWatcher<void>::finished, this, [this, run]() { deliver(run); });
    m_future = QtConcurrent::run(&m_pool, [work = std::move(work), control]() {
        // Below the GUI thread, as a long computation should be.
        QThread::currentThread()->setPriority(QThread::LowPriority);
        work(control);
    });
    m_watcher->setFuture(m_future);
    return true;
}

void BackgroundJob::deliver(unsigned run)
{
    // A run already delivered by waitForFinished(), or an older one.
    if (!m_running || run != m_run)
        return;
    m_running = false;
    emit finished(m_cancel.load());
}

void BackgroundJob::cancel()
{
    if (m_running)
        m_cancel = true;
}

void BackgroundJob::waitForFinished()
{
    if (!m_running)
        return;
    m_future.waitForFinished();
    deliver(m_run);
}

void BackgroundJob::waitWithEvents()
{
    if (!m_running)
        return;
    if (!QCoreApplication::instance()) {
        waitForFinished();
        return;
    }
    QEventLoop loop;
    connect(this, &BackgroundJob::finished, &loop, &QEventLoop::quit);
    if (m_running)
        loop.exec();
}
