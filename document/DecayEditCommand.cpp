// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecayEditCommand.h"

#include "DecayEdits.h"

namespace {
// Every decay edit command returns this id, so QUndoStack offers each new one to the previous one
// for merging.
constexpr int kDecayEditId = 0x16d1;
}

DecayEditCommand::DecayEditCommand(DecayEdits *edits, const QVector<double> &before, const QVector<double> &after,
                                   int drag, const QString &text)
    : QUndoCommand(text)
    , m_edits(edits)
    , m_before(before)
    , m_after(after)
    , m_drag(drag)
{
}

void DecayEditCommand::undo()
{
    m_edits->setValues(m_before);
}

void DecayEditCommand::redo()
{
    m_edits->setValues(m_after);
}

int DecayEditCommand::id() const
{
    return kDecayEditId;
}

bool DecayEditCommand::mergeWith(const QUndoCommand *other)
{
    // The cast holds because QUndoStack only calls mergeWith with a command of the same id().
    const auto *next = static_cast<const DecayEditCommand *>(other);
    // Only moves of the same drag on the same buffer merge.
    if (next->m_drag != m_drag || next->m_edits != m_edits)
        return false;
    // m_before stays, so undoing the merged command returns to the values before the drag's first
    // move.
    m_after = next->m_after;
    return true;
}
