// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingUseCommand.h"

#include "Form_Recordings.h"

RecordingUseCommand::RecordingUseCommand(Form_Recordings *panel, int sampleId, bool used, const QString &text)
    : QUndoCommand(text)
    , m_panel(panel)
    , m_sampleId(sampleId)
    , m_used(used)
{
}

// Redo applies m_used to the sample's pending switch and undo applies its opposite.
void RecordingUseCommand::redo()
{
    // Without a panel, both steps do nothing.
    if (m_panel)
        m_panel->applyPendingUse(m_sampleId, m_used);
}

void RecordingUseCommand::undo()
{
    if (m_panel)
        m_panel->applyPendingUse(m_sampleId, !m_used);
}
