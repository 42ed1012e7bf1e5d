// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Data_Point.h"
#include "StationChannelState.h"

#include <QMap>
#include <QPointer>
#include <QUndoCommand>

class Data_Calc;
class Data_CalcTimeWindow;
class Form_Recordings;

// Reprocessing a station from the recordings chosen in the list. The first
// redo runs the pipeline (StationReprocessor) and keeps the station's state
// before and after; undo writes the state before back (channel arrays, RAW
// included, processing states and the samples' USE flags) and restores the
// pending switches of the list, a later redo writes the state after. A run
// that leaves the station unprocessed makes the command obsolete.
class ReprocessStationCommand : public QUndoCommand
{
public:
    ReprocessStationCommand(Form_Recordings *panel, Data_Point *point, const QMap<int, int> &sampleUse,
                            Data_Calc *calc, Data_CalcTimeWindow *timeWindow, const QString &text);

    void redo() override;
    void undo() override;

    // The outcome of the first run (PointProcessor::Outcome).
    int outcome() const { return m_outcome; }

private:
    void restore(const StationChannelState &state, const QMap<int, bool> &pending);

    QPointer<Form_Recordings> m_panel;
    QPointer<Data_Point> m_point;
    QMap<int, int> m_sampleUse;
    Data_Calc *m_calc;
    Data_CalcTimeWindow *m_timeWindow;
    bool m_done = false;
    int m_outcome = -1;
    StationChannelState m_before;
    StationChannelState m_after;
    QMap<int, bool> m_pendingBefore;
    QMap<int, bool> m_pendingAfter;
};
