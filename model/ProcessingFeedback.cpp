// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessingFeedback.h"

#include <QtGlobal>

ProcessingFeedback::ProcessingFeedback(QObject *parent)
    : QObject(parent)
{
}

void ProcessingFeedback::setTotal(int total)
{
    // A negative total becomes 0, and progress is pulled down so it never exceeds the new total;
    // the signal fires even when neither value changed, so listeners always see the total.
    m_total = qMax(0, total);
    m_progress = qMin(m_progress, m_total);
    emit progressChanged(m_progress, m_total);
}

void ProcessingFeedback::setProgress(int progress)
{
    const int clamped = qBound(0, progress, m_total);
    // Repeated polls with the same count emit nothing.
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    emit progressChanged(m_progress, m_total);
}

void ProcessingFeedback::cancel()
{
    // Only the first call emits canceled().
    if (m_canceled)
        return;
    m_canceled = true;
    emit canceled();
}
