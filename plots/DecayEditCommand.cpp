// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecayEditCommand.h"

#include "Form_1DGraph.h"

namespace {
constexpr int kDecayEditId = 0x16d1;
}

DecayEditCommand::DecayEditCommand(Form_1DGraph *view, const QVector<QPointF> &before,
                                   const QVector<QPointF> &after, int drag, const QString &text)
    : QUndoCommand(text)
    , m_view(view)
    , m_before(before)
    , m_after(after)
    , m_drag(drag)
{
}

void DecayEditCommand::undo()
{
    m_view->restoreDecayPoints(m_before);
    // m_done is cleared so that the next redo applies m_after again.
    m_done = false;
}

void DecayEditCommand::redo()
{
    // Pushed while the chart already shows the drag.
    if (m_done)
        return;
    m_view->restoreDecayPoints(m_after);
    m_done = true;
}

int DecayEditCommand::id() const
{
    // QUndoStack offers mergeWith only to commands with the same id, which is what makes the
    // static_cast in mergeWith valid.
    return kDecayEditId;
}

bool DecayEditCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const DecayEditCommand *>(other);
    if (next->m_drag != m_drag || next->m_view != m_view)
        return false;
    m_after = next->m_after;
    return true;
}
