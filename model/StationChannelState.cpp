// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationChannelState.h"

#include "Data_Point.h"
#include "Data_Sample.h"
#include "KIVO_Collection.h"

// Snapshots a Data_Point's nine channel arrays, its sampled and calibrated flags and each sample's
// USE, and writes them back later. The snapshot is kept by value. restoreInto() writes the nine
// channels back in the same order capture() read them and commits each changed sample before the
// point. A default or null-point capture is invalid and restores nothing.
StationChannelState StationChannelState::capture(Data_Point *point)
{
    StationChannelState state;
    // A null point gives the default state, whose m_valid is false, so restoreInto() refuses it.
    if (!point)
        return state;
    state.m_channels = {point->dataRecvOv18(),  point->dataRecvOv18Raw(),  point->dataTimeRecvOv18(),
                        point->dataRecvLog10(), point->dataRecvLog10Raw(), point->dataTimeRecvLog10(),
                        point->dataRecvLog20(), point->dataRecvLog20Raw(), point->dataTimeRecvLog20()};
    state.m_isSampled = point->isSampled();
    state.m_isCalibrated = point->isCalibrated();
    KIVO_Collection<Data_Sample> *samples = point->refDataSample();
    if (samples) {
        for (const Data_Sample *sample : *samples)
            state.m_sampleUse.insert(sample->id(), sample->use());
    }
    state.m_valid = true;
    return state;
}

bool StationChannelState::restoreInto(Data_Point *point) const
{
    // Exactly nine arrays are needed, because the setters below index them by the capture order.
    if (!point || !m_valid || m_channels.size() != 9)
        return false;
    bool written = true;
    KIVO_Collection<Data_Sample> *samples = point->refDataSample();
    if (samples) {
        for (Data_Sample *sample : *samples) {
            const auto use = m_sampleUse.constFind(sample->id());
            // Samples absent from the snapshot or already at the captured USE are neither set nor
            // committed.
            if (use == m_sampleUse.cend() || sample->use() == *use)
                continue;
            sample->setUse(*use);
            sample->commit();
            // The loop goes on after a failed commit, so every changed sample is still attempted;
            // one failure makes the result false.
            written = written && !sample->isModified();
        }
    }

    point->setDataRecvOv18(m_channels.at(0));
    point->setDataRecvOv18Raw(m_channels.at(1));
    point->setDataTimeRecvOv18(m_channels.at(2));
    point->setDataRecvLog10(m_channels.at(3));
    point->setDataRecvLog10Raw(m_channels.at(4));
    point->setDataTimeRecvLog10(m_channels.at(5));
    point->setDataRecvLog20(m_channels.at(6));
    point->setDataRecvLog20Raw(m_channels.at(7));
    point->setDataTimeRecvLog20(m_channels.at(8));
    point->setIsSampled(m_isSampled);
    point->setIsCalibrated(m_isCalibrated);
    point->commit();
    // The result is true only when every sample commit and the point's commit cleared the modified
    // state.
    return written && !point->isModified();
}
