// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QUndoCommand>

class RecordingUseEdits;

// Switching one recording's USE. The switch is pending (the project file is
// not touched) until the station is reprocessed; undo switches it back. The
// recording is named by its sample ID, so the command stays right while
// another station is shown.
class RecordingUseCommand : public QUndoCommand
{
public:
    RecordingUseCommand(RecordingUseEdits *edits, int sampleId, bool used, const QString &text);

    void redo() override;
    void undo() override;

private:
    QPointer<RecordingUseEdits> m_edits;
    int m_sampleId;
    bool m_used;
};
