// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUndoCommand>
#include <QVector>

class DecayEdits;

// One drag of the shown station's channel values (a single channel, or in
// line-move mode every later channel with it), undoable until the station is
// saved. Holds the edit buffer and the values before and after; the moves of
// one drag merge into a single command. The views follow the buffer.
class DecayEditCommand : public QUndoCommand
{
public:
    DecayEditCommand(DecayEdits *edits, const QVector<double> &before, const QVector<double> &after, int drag,
                     const QString &text);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    const QVector<double> &before() const { return m_before; }
    const QVector<double> &after() const { return m_after; }

private:
    DecayEdits *m_edits;
    QVector<double> m_before;
    QVector<double> m_after;
    int m_drag;
};
