// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationRenameCommand.h"

#include "StationState.h"

#include <QCoreApplication>

StationRenameCommand::StationRenameCommand(StationState *state, double oldName, double newName)
    : m_state(state), m_oldName(oldName), m_newName(newName)
{
    // Both names use up to 10 significant digits in 'g' format, so a name such as 1203.5 shows
    // without trailing zeros.
    setText(QCoreApplication::translate("StationRenameCommand", "修改点号 %1 → %2")
                .arg(QString::number(oldName, 'g', 10), QString::number(newName, 'g', 10)));
}

void StationRenameCommand::undo()
{
    m_state->setName(m_oldName);
    m_done = false;
}

void StationRenameCommand::redo()
{
    // m_done starts true because the rename is already applied when the command is pushed, so the
    // first redo does nothing; undo clears it so later redos rename again.
    if (m_done)
        return;
    m_state->setName(m_newName);
    m_done = true;
}
