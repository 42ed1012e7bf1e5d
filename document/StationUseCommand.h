// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUndoCommand>

class StationState;

// Switching the shown station's USE, undoable until the station is saved.
// It edits the station's state only; the views follow its signals. The
// first redo is the click itself, already applied.
class StationUseCommand : public QUndoCommand
{
public:
    StationUseCommand(StationState *state, bool used, double stationName);

    void undo() override;
    void redo() override;

private:
    StationState *m_state;
    bool m_used;
    bool m_done = true;
};
