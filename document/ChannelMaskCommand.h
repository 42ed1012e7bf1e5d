// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUndoCommand>

class ChannelMaskEdits;

// Masks or unmasks one channel of the station on screen (left out of the
// physical inversion, drawn hollow), undoable until the station is saved.
// Holds the edit buffer, the station, the channel time and the old and new
// state; the views follow the buffer.
class ChannelMaskCommand : public QUndoCommand
{
public:
    ChannelMaskCommand(ChannelMaskEdits *edits, int pointId, double timeUs, bool masked, const QString &text);

    void undo() override;
    void redo() override;

private:
    ChannelMaskEdits *m_edits;
    int m_pointId;
    double m_timeUs;
    bool m_masked;
};
