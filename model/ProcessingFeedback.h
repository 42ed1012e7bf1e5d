// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

// Progress and cancel channel between a long computation and whoever shows
// it. The computation sets the total, advances the count and polls
// isCanceled() between units of work; the GUI side listens to
// progressChanged() and calls cancel(). GUI-free, single-threaded.
class ProcessingFeedback : public QObject
{
    Q_OBJECT

public:
    explicit ProcessingFeedback(QObject *parent = nullptr);

    int total() const { return m_total; }
    int progress() const { return m_progress; }
    bool isCanceled() const { return m_canceled; }

    // Number of units the computation expects to work through.
    void setTotal(int total);
    // Units finished so far, clamped to 0..total().
    void setProgress(int progress);

    // The computation asks mayCommit() right before it makes its work
    // durable; false rolls the work back and leaves the file as it was. The
    // caller decides there, for example after waiting for a backup copy that
    // must be complete first. Without a gate every commit may go ahead.
    using CommitGate = std::function<bool()>;
    void setCommitGate(CommitGate gate) { m_gate = std::move(gate); }
    bool mayCommit() const { return !m_gate || m_gate(); }

    // Runs the final commit: in place by default; a caller with a window
    // runs it on another thread and keeps the window painted meanwhile.
    using Commit = std::function<bool()>;
    using CommitRunner = std::function<bool(const Commit &)>;
    void setCommitRunner(CommitRunner runner) { m_runner = std::move(runner); }
    bool runCommit(const Commit &commit) const { return m_runner ? m_runner(commit) : commit(); }

public slots:
    // Asks the computation to stop after the unit it is working on.
    void cancel();

signals:
    void progressChanged(int progress, int total);
    void canceled();

private:
    int m_total = 0;
    int m_progress = 0;
    bool m_canceled = false;
    CommitGate m_gate;
    CommitRunner m_runner;
};
