// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationUseCommand.h"

#include "Form_Control.h"

#include <QCoreApplication>

// Undoable switch of the station's use flag: undo sets the opposite of m_used and clears m_done.
// Redo sets m_used only after an undo, because m_done starts true, so the first redo after the
// click changes nothing.
StationUseCommand::StationUseCommand(Form_Control *control, bool used, double stationName)
    : m_control(control)
    , m_used(used)
{
    const QString name = QString::number(stationName, 'g', 10);
    setText(used ? QCoreApplication::translate("StationUseCommand", "启用测点 %1").arg(name)
                 : QCoreApplication::translate("StationUseCommand", "停用测点 %1").arg(name));
}

void StationUseCommand::undo()
{
    m_control->setPointUsed(!m_used);
    m_done = false;
}

void StationUseCommand::redo()
{
    if (m_done)
        return;
    m_control->setPointUsed(m_used);
    m_done = true;
}
