// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingUseEdits.h"

RecordingUseEdits::RecordingUseEdits(QObject *parent) : QObject(parent)
{
    // Registering the report type lets it travel through queued signal connections and QVariant.
    qRegisterMetaType<StationReprocessReport>();
}

void RecordingUseEdits::noteStored(int sampleId, bool used)
{
    m_stored[sampleId] = used;
    const auto pending = m_pending.constFind(sampleId);
    // Only a pending switch equal to the value now read from the file is dropped; a differing
    // switch stays pending against the new stored value.
    if (pending != m_pending.cend() && *pending == used)
        m_pending.remove(sampleId);
}

void RecordingUseEdits::setUsed(int sampleId, bool used)
{
    const auto stored = m_stored.constFind(sampleId);
    // Example: stored true, setUsed(id, false) leaves pending {id: false}, and setUsed(id, true)
    // removes it again; a recording with no stored entry always keeps its switch.
    if (stored != m_stored.cend() && *stored == used)
        m_pending.remove(sampleId);
    else
        m_pending[sampleId] = used;
    emit changed();
}

void RecordingUseEdits::setPending(const QMap<int, bool> &pending)
{
    m_pending = pending;
    emit changed();
}

void RecordingUseEdits::clear()
{
    m_pending.clear();
    m_stored.clear();
}
