// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationEdits.h"
#include "StationSaveResult.h"
#include "StationSelection.h"

#include <QObject>

#include <memory>

class ChannelMaskEdits;
class DecayEdits;
class DecayTransform;
class RecordingUseEdits;
class StationState;
class Data_Line;
class Data_Point;
class LibKIVO;
class LoadedSurvey;
class ShownModels;
class SurveyBrowser;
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
    // Forgets the project: the history, the mask edits, the selection and
    // the loaded survey.
    void closeProject();
    LibKIVO *session() const { return m_session; }
    KIVO_Collection<Data_Line> *lines() const { return m_lines; }

    // ---- the loaded survey and what a row of the index shows ----
    // The project as opened (SurveyOpening): the document keeps it, and its
    // lines become the document's lines, until closeProject().
    void openSurvey(LibKIVO *session, std::unique_ptr<LoadedSurvey> survey);
    LoadedSurvey *survey() const { return m_survey.get(); }
    // Shows stations and lines of the loaded survey.
    SurveyBrowser *browser() const { return m_browser; }
    // The layered-earth models of the shown line and station.
    ShownModels *shownModels() const { return m_shownModels.get(); }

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
    std::unique_ptr<LoadedSurvey> m_survey;
    SurveyBrowser *m_browser;
    std::unique_ptr<ShownModels> m_shownModels;
    DecayEdits *m_decayEdits;
    DecayTransform *m_decayTransform;
    RecordingUseEdits *m_recordingUse;
};
