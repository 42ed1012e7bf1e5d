// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUndoCommand>

class Form_Control;

// Renaming the shown station in the point control panel, undoable until the
// station is saved. The first redo is the rename itself.
class StationRenameCommand : public QUndoCommand
{
public:
    StationRenameCommand(Form_Control *control, double oldName, double newName);

    void undo() override;
    void redo() override;

private:
    Form_Control *m_control;
    double m_oldName;
    double m_newName;
    bool m_done = true;
};
