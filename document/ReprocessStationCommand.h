// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Data_Point.h"
#include "StationChannelState.h"

#include <QMap>
#include <QPointer>
#include <QUndoCommand>

class Data_Calc;
class Data_CalcTimeWindow;
class RecordingUseEdits;

// Reprocessing a station from the recordings chosen. The first redo runs the
// pipeline (StationReprocessor) with the project's calibration file as it is
// now, reports how it went (RecordingUseEdits::reprocessed) and keeps the
// station's state before and after; undo writes the state before back
// (channel arrays, RAW included, processing states and the samples' USE
// flags) and restores the pending switches, a later redo writes the state
// after. A run that leaves the station unprocessed makes the command
// obsolete. Shows nothing; whoever shows the station follows
// RecordingUseEdits::channelsReplaced.
class ReprocessStationCommand : public QUndoCommand
{
public:
    ReprocessStationCommand(RecordingUseEdits *edits, Data_Point *point, const QMap<int, int> &sampleUse,
                            Data_Calc *calc, Data_CalcTimeWindow *timeWindow, const QString &text);

    void redo() override;
    void undo() override;

private:
    void restore(const StationChannelState &state, const QMap<int, bool> &pending);

    QPointer<RecordingUseEdits> m_edits;
    QPointer<Data_Point> m_point;
    QMap<int, int> m_sampleUse;
    Data_Calc *m_calc;
    Data_CalcTimeWindow *m_timeWindow;
    bool m_done = false;
    StationChannelState m_before;
    StationChannelState m_after;
    QMap<int, bool> m_pendingBefore;
    QMap<int, bool> m_pendingAfter;
};
