// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReprocessStationCommand.h"

#include "Data_Point.h"
#include "Form_Recordings.h"
#include "LibKIVO.h"
#include "StationReprocessor.h"
#include "UserInteraction.h"

#include "Data_Calc.h"

ReprocessStationCommand::ReprocessStationCommand(Form_Recordings *panel, Data_Point *point,
                                                 const QMap<int, int> &sampleUse, Data_Calc *calc,
                                                 Data_CalcTimeWindow *timeWindow, const QString &text)
    : QUndoCommand(text)
    , m_panel(panel)
    , m_point(point)
    , m_sampleUse(sampleUse)
    , m_calc(calc)
    , m_timeWindow(timeWindow)
{
}

void ReprocessStationCommand::redo()
{
    // If the station has been deleted, the command is made obsolete so the undo stack drops it.
    if (!m_point) {
        setObsolete(true);
        return;
    }
    // After a successful first run, redo does not run the pipeline again. It writes back the state
    // captured after that run.
    if (m_done) {
        restore(m_after, m_pendingAfter);
        return;
    }

    // The station's state and the list's pending switches are captured before the run, for undo.
    m_before = StationChannelState::capture(m_point);
    m_pendingBefore = m_panel ? m_panel->pendingUse() : QMap<int, bool>();

    StationReprocessor reprocessor(m_calc, m_timeWindow);
    // The calibration file as it is now, as a first open would read it.
    if (reprocessor.loadProjectCalibration(m_point->session()) == Data_Calc::CalibrationUnreadable) {
        // An unreadable calibration file is only reported to the user, and the run still goes on.
        UserInteraction::instance()->information(m_panel, QString(),
                                                 Data_Calc::calibrationUnreadableMessage(reprocessor.calibrateNo()));
    }
    // The panel receives the outcome even when the run fails.
    m_outcome = reprocessor.reprocess(m_point, m_sampleUse);
    if (m_panel)
        m_panel->m_lastOutcome = m_outcome;
    // Any outcome other than Processed leaves m_done false, so undo does nothing before the
    // command is dropped.
    if (m_outcome != PointProcessor::Processed) {
        setObsolete(true);
        return;
    }
    m_after = StationChannelState::capture(m_point);
    // The switches just applied stop being pending, and the others stay. For example, pending {3:
    // true, 7: false} with sampleUse keys {3} leaves {7: false}.
    m_pendingAfter = m_pendingBefore;
    for (auto it = m_sampleUse.cbegin(); it != m_sampleUse.cend(); ++it)
        m_pendingAfter.remove(it.key());
    m_done = true;
    if (m_panel) {
        m_panel->setPendingUse(m_pendingAfter);
        m_panel->reload();
        emit m_panel->stationChannelsChanged(m_point);
    }
}

void ReprocessStationCommand::undo()
{
    // Undo is a no-op unless a run succeeded.
    if (m_done)
        restore(m_before, m_pendingBefore);
}

void ReprocessStationCommand::restore(const StationChannelState &state, const QMap<int, bool> &pending)
{
    if (!m_point)
        return;
    // The channels are written first and the pending switches set next, so reload() shows the
    // restored flags before listeners are told.
    state.restoreInto(m_point);
    if (m_panel) {
        m_panel->setPendingUse(pending);
        m_panel->reload();
        emit m_panel->stationChannelsChanged(m_point);
    }
}
