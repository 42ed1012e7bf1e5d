// SPDX-License-Identifier: GPL-3.0-or-later
#include "PendingStationModels.h"

void PendingStationModels::reset(const StationModel &stored)
{
    m_stored = stored;
    m_computed.clear();
}

bool PendingStationModels::add(const StationModel &model)
{
    // A model without a fingerprint could never be found again, so it is refused.
    if (!model.isValid() || model.fingerprint.isEmpty())
        return false;
    // Without a stored model, a model of any station is accepted. The station and mode are checked
    // only against the stored model.
    if (m_stored.isValid() && (model.pointId != m_stored.pointId || model.mode != m_stored.mode))
        return false;
    // A model computed again from the same values replaces the earlier one under its fingerprint.
    m_computed.insert(model.fingerprint, model);
    return true;
}

StationModel PendingStationModels::modelFor(const QByteArray &fingerprint) const
{
    if (fingerprint.isEmpty())
        return StationModel();
    if (m_stored.isValid() && m_stored.fingerprint == fingerprint) {
        StationModel m = m_stored;
        m.stale = false;
        return m;
    }
    return m_computed.value(fingerprint);
}

bool PendingStationModels::takeForSave(const QByteArray &fingerprint, StationModel *model)
{
    if (fingerprint.isEmpty() || (m_stored.isValid() && m_stored.fingerprint == fingerprint))
        return false;
    const auto it = m_computed.constFind(fingerprint);
    if (it == m_computed.constEnd())
        return false;
    *model = it.value();
    // The entry stays in m_computed. Later lookups of this fingerprint are answered by the stored
    // branch of modelFor.
    m_stored = it.value();
    m_stored.stale = false;
    return true;
}
