// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelMaskEdits.h"

#include "ChannelMaskStore.h"

#include <algorithm>

ChannelMaskEdits::ChannelMaskEdits(QObject *parent)
    : QObject(parent)
{
}

void ChannelMaskEdits::reset(int pointId, int mode, const QVector<double> &stored)
{
    m_pointId = pointId;
    m_mode = mode;
    m_stored = stored;
    // Sorting here makes the edited copy start equal to the stored mask, so isModified() compares
    // two sorted vectors.
    std::sort(m_stored.begin(), m_stored.end());
    m_masked = m_stored;
}

bool ChannelMaskEdits::isMasked(double timeUs) const
{
    return ChannelMaskStore::contains(m_masked, timeUs);
}

bool ChannelMaskEdits::isModified() const
{
    return m_masked != m_stored;
}

void ChannelMaskEdits::setMasked(int pointId, double timeUs, bool masked)
{
    // Nothing happens for another station, for pointId -1 (no station shown), or when the channel
    // already has the requested state, so changed() marks only real changes.
    if (pointId != m_pointId || pointId < 0 || isMasked(timeUs) == masked)
        return;
    if (masked) {
        m_masked.append(timeUs);
        std::sort(m_masked.begin(), m_masked.end());
    } else {
        // This drops every entry within contains()' tolerance of timeUs, so near-duplicates go too
        // and the vector stays sorted.
        m_masked.erase(std::remove_if(m_masked.begin(), m_masked.end(),
                                      [timeUs](double t) { return ChannelMaskStore::contains({t}, timeUs); }),
                       m_masked.end());
    }
    emit changed();
}
