// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReprocessStationCommand.h"

#include "Data_Calc.h"
#include "Data_Point.h"
#include "RecordingUseEdits.h"
#include "StationReprocessor.h"

ReprocessStationCommand::ReprocessStationCommand(RecordingUseEdits *edits, Data_Point *point,
                                                 const QMap<int, int> &sampleUse, Data_Calc *calc,
                                                 Data_CalcTimeWindow *timeWindow, const QString &text)
    : QUndoCommand(text)
    , m_edits(edits)
    , m_point(point)
    , m_sampleUse(sampleUse)
    , m_calc(calc)
    , m_timeWindow(timeWindow)
{
}

void ReprocessStationCommand::redo()
{
    // A null QPointer means the station is gone, so the command is made obsolete and does nothing.
    if (!m_point) {
        setObsolete(true);
        return;
    }
    // Every redo after the first replays the captured state and pending switches instead of
    // running the pipeline again.
    if (m_done) {
        restore(m_after, m_pendingAfter);
        return;
    }

    // Both snapshots are taken before the run, so undo can put back the channels and the pending
    // switches exactly as they were.
    m_before = StationChannelState::capture(m_point);
    m_pendingBefore = m_edits ? m_edits->pending() : QMap<int, bool>();

    StationReprocessReport report;
    report.pointId = m_point->id();
    report.stationName = m_point->name();
    StationReprocessor reprocessor(m_calc, m_timeWindow);
    // The calibration file as it is now, as a first open would read it.
    report.calibrationUnreadable =
        reprocessor.loadProjectCalibration(m_point->session()) == Data_Calc::CalibrationUnreadable;
    report.calibrateNo = reprocessor.calibrateNo();
    report.outcome = reprocessor.reprocess(m_point, m_sampleUse);
    // Any outcome but Processed makes the command obsolete; the report still goes out, and m_done
    // stays false, so undo has nothing to restore.
    if (report.outcome != PointProcessor::Processed) {
        setObsolete(true);
        if (m_edits)
            m_edits->reportReprocessed(report);
        return;
    }
    m_after = StationChannelState::capture(m_point);
    m_pendingAfter = m_pendingBefore;
    // The reprocessing wrote the switches named in m_sampleUse, so only those leave the pending
    // set. Example: pending {3: false, 7: true} with sampleUse keys {3} gives {7: true}.
    for (auto it = m_sampleUse.cbegin(); it != m_sampleUse.cend(); ++it)
        m_pendingAfter.remove(it.key());
    m_done = true;
    if (m_edits) {
        m_edits->reportReprocessed(report);
        // setPending emits changed(); channelsReplaced follows it, so readers see the new pending
        // set together with the new channels.
        m_edits->setPending(m_pendingAfter);
        m_edits->reportChannelsReplaced(m_point->id());
    }
}

void ReprocessStationCommand::undo()
{
    if (m_done)
        restore(m_before, m_pendingBefore);
}

void ReprocessStationCommand::restore(const StationChannelState &state, const QMap<int, bool> &pending)
{
    // Without the station there is nothing to write back, and the pending switches are left
    // untouched too.
    if (!m_point)
        return;
    state.restoreInto(m_point);
    if (m_edits) {
        m_edits->setPending(pending);
        m_edits->reportChannelsReplaced(m_point->id());
    }
}
