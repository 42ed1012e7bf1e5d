// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationUseCommand.h"

#include "StationState.h"

#include <QCoreApplication>

StationUseCommand::StationUseCommand(StationState *state, bool used, double stationName)
    : m_state(state), m_used(used)
{
    // The station name uses up to 10 significant digits in 'g' format, as in the rename command's
    // text.
    const QString name = QString::number(stationName, 'g', 10);
    setText(used ? QCoreApplication::translate("StationUseCommand", "启用测点 %1").arg(name)
                 : QCoreApplication::translate("StationUseCommand", "停用测点 %1").arg(name));
}

void StationUseCommand::undo()
{
    // Undo writes the opposite of m_used and clears m_done, so the next redo writes m_used again.
    m_state->setUsed(!m_used);
    m_done = false;
}

void StationUseCommand::redo()
{
    // The first redo, run when the command is pushed, is skipped because the click already changed
    // the state.
    if (m_done)
        return;
    m_state->setUsed(m_used);
    m_done = true;
}
