// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingUseCommand.h"

#include "RecordingUseEdits.h"

RecordingUseCommand::RecordingUseCommand(RecordingUseEdits *edits, int sampleId, bool used, const QString &text)
    : QUndoCommand(text)
    , m_edits(edits)
    , m_sampleId(sampleId)
    , m_used(used)
{
}

void RecordingUseCommand::redo()
{
    // m_edits is a QPointer, so once the edits object is destroyed redo does nothing instead of
    // reaching a dangling pointer.
    if (m_edits)
        m_edits->setUsed(m_sampleId, m_used);
}

void RecordingUseCommand::undo()
{
    // Undo writes the opposite of m_used, and setUsed then drops the switch when that equals the
    // USE the file holds.
    if (m_edits)
        m_edits->setUsed(m_sampleId, !m_used);
}
