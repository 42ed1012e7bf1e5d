// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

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
};
