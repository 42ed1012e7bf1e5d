// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUndoCommand>

class Form_Control;

// Switching the shown station's USE in the point control panel, undoable
// until the station is saved. The first redo is the click itself.
class StationUseCommand : public QUndoCommand
{
public:
    StationUseCommand(Form_Control *control, bool used, double stationName);

    void undo() override;
    void redo() override;

private:
    Form_Control *m_control;
    bool m_used;
    bool m_done = true;
};
