// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelMaskCommand.h"

#include "ChannelMaskEdits.h"

ChannelMaskCommand::ChannelMaskCommand(ChannelMaskEdits *edits, int pointId, double timeUs, bool masked,
                                       const QString &text)
    : QUndoCommand(text)
    , m_edits(edits)
    , m_pointId(pointId)
    , m_timeUs(timeUs)
    , m_masked(masked)
{
}

void ChannelMaskCommand::undo()
{
    // Undo writes the opposite of the new state, so the channel must have held that opposite state
    // when the command was made.
    m_edits->setMasked(m_pointId, m_timeUs, !m_masked);
}

void ChannelMaskCommand::redo()
{
    // Redo applies the new state; QUndoStack calls it when the command is pushed.
    m_edits->setMasked(m_pointId, m_timeUs, m_masked);
}
