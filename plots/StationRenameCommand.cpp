// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationRenameCommand.h"

#include "Form_Control.h"

#include <QCoreApplication>

// Undoable rename of the shown station: undo writes the old name back and clears m_done. Redo
// applies the new name only after an undo, because m_done starts true and the first redo is
// skipped.
StationRenameCommand::StationRenameCommand(Form_Control *control, double oldName, double newName)
    : m_control(control)
    , m_oldName(oldName)
    , m_newName(newName)
{
    setText(QCoreApplication::translate("StationRenameCommand", "修改点号 %1 → %2")
                .arg(QString::number(oldName, 'g', 10), QString::number(newName, 'g', 10)));
}

void StationRenameCommand::undo()
{
    m_control->setStationName(m_oldName);
    m_done = false;
}

void StationRenameCommand::redo()
{
    if (m_done)
        return;
    m_control->setStationName(m_newName);
    m_done = true;
}
