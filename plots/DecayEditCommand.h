// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QUndoCommand>
#include <QVector>

class Form_1DGraph;

// One drag of the decay chart's channel values (a single channel, or in
// line-move mode every later channel with it), undoable until the station
// is saved. The moves of one drag merge into a single command; the first
// redo is the drag itself, already on screen.
class DecayEditCommand : public QUndoCommand
{
public:
    DecayEditCommand(Form_1DGraph *view, const QVector<QPointF> &before, const QVector<QPointF> &after,
                     int drag, const QString &text);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    const QVector<QPointF> &before() const { return m_before; }
    const QVector<QPointF> &after() const { return m_after; }

private:
    Form_1DGraph *m_view;
    QVector<QPointF> m_before;
    QVector<QPointF> m_after;
    int m_drag;
    bool m_done = true;
};
