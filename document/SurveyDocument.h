// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationEdits.h"
#include "StationSaveResult.h"
#include "StationSelection.h"

#include <QObject>

class ChannelMaskEdits;
class DecayEdits;
class DecayTransform;
class RecordingUseEdits;
class StationState;
class Data_Line;
class Data_Point;
class LibKIVO;
class QUndoStack;
template <class T> class KIVO_Collection;

// What the workstation has open and decides: the project's session and its
// lines (as the index tree loaded them, not owned), the one station
// selection, the shown station's channel mask as edited, the undo history of
// its edits, and the save that writes them. Views draw what it says and send
// intents back; it shows no dialog. GUI thread.
class SurveyDocument : public QObject
{
    Q_OBJECT

public:
    explicit SurveyDocument(QObject *parent = nullptr);
    ~SurveyDocument() override;

    // The open project; both null when it is closed.
    void setProject(LibKIVO *session, KIVO_Collection<Data_Line> *lines);
    // Forgets the project: the history, the mask edits and the selection.
    void closeProject();
    LibKIVO *session() const { return m_session; }
    KIVO_Collection<Data_Line> *lines() const { return m_lines; }

    const StationSelection &selection() const { return m_selection; }
    void select(const StationSelection &selection);
    // The selected line and station; null when the selection names none.
    Data_Line *selectedLine() const;
    Data_Point *selectedPoint() const;

    QUndoStack *undoStack() const { return m_undoStack; }
    ChannelMaskEdits *maskEdits() const { return m_maskEdits; }
    // The shown station's USE and name as edited.
    StationState *stationState() const { return m_state; }
    // The shown station's channel values as edited, what follows them (its
    // transform and its neighbourhood's section) and the recordings' USE
    // switches waiting for a reprocessing.
    DecayEdits *decayEdits() const { return m_decayEdits; }
    DecayTransform *decayTransform() const { return m_decayTransform; }
    RecordingUseEdits *recordingUse() const { return m_recordingUse; }
    // The edit buffer as saveStation writes it.
    StationEdits stationEdits() const;

    // Writes the edits of the selected station: its line's time-window table,
    // the channel values (the stored ones before edits.startTimeUs, then
    // the shown ones), USE and NAME, then the edited channel mask. A write
    // the file refused is reported in the result, and the edits stay
    // unsaved. Without a selected line nothing is written (saved).
    StationSaveResult saveStation(const StationEdits &edits);

signals:
    void selectionChanged(const StationSelection &selection);
    // The selected station was written under this name.
    void stationRenamed(int line, int point, double name);

private:
    LibKIVO *m_session = nullptr;
    KIVO_Collection<Data_Line> *m_lines = nullptr;
    StationSelection m_selection;
    QUndoStack *m_undoStack;
    ChannelMaskEdits *m_maskEdits;
    StationState *m_state;
    DecayEdits *m_decayEdits;
    DecayTransform *m_decayTransform;
    RecordingUseEdits *m_recordingUse;
};
