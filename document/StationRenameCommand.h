// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUndoCommand>

class StationState;

// Renaming the shown station, undoable until the station is saved. It edits
// the station's state only; the views follow its signals. The first redo is
// the rename itself, already applied.
class StationRenameCommand : public QUndoCommand
{
public:
    StationRenameCommand(StationState *state, double oldName, double newName);

    void undo() override;
    void redo() override;

private:
    StationState *m_state;
    double m_oldName;
    double m_newName;
    bool m_done = true;
};
