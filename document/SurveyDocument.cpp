// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyDocument.h"

#include "ChannelMaskEdits.h"
#include "ChannelMaskStore.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "DecayEdits.h"
#include "DecayTransform.h"
#include "KIVO_Collection.h"
#include "LoadedSurvey.h"
#include "RecordingUseEdits.h"
#include "ShownModels.h"
#include "StationState.h"
#include "SurveyBrowser.h"

#include <QDebug>
#include <QUndoStack>

namespace
{

// The channels kept in the file start here (microseconds); the edited
// values replace those from the view's start time on.
constexpr double kStoredChannelMinTime = 80.0;

// The stored channel column of each time-window table.
const char *const kChannelColumns[] = {"DATA_RECV_OV18", "DATA_RECV_LOG10", "DATA_RECV_LOG20"};

} // namespace

// The undo stack, mask edits, station state, browser, decay edits, decay transform and
// recording-use edits are QObject children of the document, so Qt deletes them with it. Only the
// shown models and the loaded survey are held by unique_ptr. The decay transform is built after
// the decay edits because it takes that pointer, and m_decayEdits is declared before
// m_decayTransform, so the initialisation order matches.
SurveyDocument::SurveyDocument(QObject *parent)
    : QObject(parent), m_undoStack(new QUndoStack(this)), m_maskEdits(new ChannelMaskEdits(this)),
      m_state(new StationState(this)), m_browser(new SurveyBrowser(this)),
      m_shownModels(std::make_unique<ShownModels>(this)), m_decayEdits(new DecayEdits(this)),
      m_decayTransform(new DecayTransform(m_decayEdits, this)), m_recordingUse(new RecordingUseEdits(this))
{
    // Registering StationSelection with the meta-type system lets selectionChanged carry it over
    // queued connections.
    qRegisterMetaType<StationSelection>();
}

// Defaulted here, where ShownModels and LoadedSurvey are complete types, so the unique_ptr members
// can delete them.
SurveyDocument::~SurveyDocument() = default;

// Only stores the two borrowed pointers; no edits, selection or history are reset here, which is
// closeProject's job.
void SurveyDocument::setProject(LibKIVO *session, KIVO_Collection<Data_Line> *lines)
{
    m_session = session;
    m_lines = lines;
}

// The edit state is dropped first, then the pointers, selection, browser and shown models. The
// loaded survey is released last, since m_lines may point into it (openSurvey takes the lines from
// m_survey).
void SurveyDocument::closeProject()
{
    m_undoStack->clear();
    m_maskEdits->reset();
    m_decayEdits->reset();
    m_recordingUse->clear();
    m_session = nullptr;
    m_lines = nullptr;
    // The selection points into collections that are gone now.
    select(StationSelection());
    m_browser->setSurvey(nullptr, nullptr);
    m_shownModels->clear();
    m_survey.reset();
}

// With a null survey the lines become null as well, leaving a session with no lines. The
// previously held survey is destroyed by the move assignment.
void SurveyDocument::openSurvey(LibKIVO *session, std::unique_ptr<LoadedSurvey> survey)
{
    m_survey = std::move(survey);
    setProject(session, m_survey ? m_survey->lines() : nullptr);
    m_browser->setSurvey(session, m_survey.get());
}

// Equal selections are ignored, so selectionChanged fires only on a real change. A repeated empty
// selection from closeProject emits nothing.
void SurveyDocument::select(const StationSelection &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged(m_selection);
}

// Both ends are checked, so a default or stale selection yields null rather than an out-of-range
// at(). For example, with 2 lines, index 2 or -1 gives null.
Data_Line *SurveyDocument::selectedLine() const
{
    if (!m_lines || m_selection.line < 0 || m_selection.line >= m_lines->count())
        return nullptr;
    return m_lines->at(m_selection.line);
}

// Null propagates here: no line, a line without a point collection, or a point index outside that
// collection all give null.
Data_Point *SurveyDocument::selectedPoint() const
{
    Data_Line *line = selectedLine();
    KIVO_Collection<Data_Point> *points = line ? line->refDataPoint() : nullptr;
    if (!points || m_selection.point < 0 || m_selection.point >= points->count())
        return nullptr;
    return points->at(m_selection.point);
}

// The brace order follows StationEdits: shown values, start time, USE and name, which are the four
// fields saveStation reads.
StationEdits SurveyDocument::stationEdits() const
{
    return {m_decayEdits->values(), m_decayEdits->startTimeUs(), m_state->used(), m_state->name()};
}

StationSaveResult SurveyDocument::saveStation(const StationEdits &edits)
{
    StationSaveResult result;
    Data_Line *line = selectedLine();
    if (!line)
        return result;
    // The mode is written to the line as SampleMode, chooses the stored channel family and indexes
    // kChannelColumns, so it must be 0, 1 or 2.
    const int mode = m_selection.mode;

    bool lineWritten = true;
    line->db_ref();
    line->setSampleMode(mode);
    line->dataChange(QStringLiteral("SampleMode"));
    line->commit();
    // A failed commit leaves the object marked modified.
    if (line->isModified()) {
        // A refused line write does not stop the point from being written. It is reported only
        // after the point's own commit, so a refused point write takes precedence in the result.
        lineWritten = false;
        qDebug() << "SurveyDocument::saveStation"
                 << "SampleMode" << false;
    }
    // The message is built before the point is looked up, so both the no-point return and the
    // final return can use it.
    const QString lineRefused =
        tr("保存失败：无法写入测线 %1 的数据，修改仍保留在屏幕上。").arg(line->name());

    Data_Point *point = selectedPoint();
    // With no selected point, the save counts as a success unless the line write was refused.
    if (!point) {
        if (!lineWritten)
            result = {false, lineRefused};
        return result;
    }

    // Without a drawn decay curve there is nothing edited to write, and
    // writing only the early channels would cut the stored values short.
    if (!edits.shownValues.isEmpty()) {
        // This builds the values from the stored channels at or after 80 us that precede the
        // view's start, followed by the shown ones. Example: stored times 80, 100, 150, 200 with
        // startTimeUs 150 keep the values at 80 and 100, then append edits.shownValues.
        QVector<double> storedValues, storedTimes, storedRaw;
        point->GetChannelData(mode, storedValues, storedTimes, storedRaw, kStoredChannelMinTime);
        QVector<double> newValues;
        for (int i = 0; i < storedValues.size() && i < storedTimes.size(); ++i) {
            if (storedTimes.at(i) < edits.startTimeUs)
                newValues.append(storedValues.at(i));
        }
        newValues += edits.shownValues;
        // The column is flagged as changed only when the point accepted the new values.
        if (point->SetEditedChannelValues(mode, newValues))
            point->dataChange(QString::fromLatin1(kChannelColumns[mode]));
    }

    // USE is stored as 1 or 0.
    point->setUse(edits.used ? 1 : 0);
    point->dataChange(QStringLiteral("USE"));
    point->setName(edits.name);
    point->dataChange(QStringLiteral("NAME"));
    point->commit();
    // When the point is refused, the function returns before the rename signal and the mask save,
    // so the mask edits stay modified.
    if (point->isModified()) {
        qDebug() << "SurveyDocument::saveStation"
                 << "Data_Point" << point->id() << false;
        return {false, tr("保存失败：无法写入测点 %1 的数据，修改仍保留在屏幕上。").arg(edits.name)};
    }
    // This is emitted once the point is written, even if the line's SampleMode was refused.
    emit stationRenamed(m_selection.line, m_selection.point, edits.name);
    if (!lineWritten)
        return {false, lineRefused};

    // The mask is stored only after both writes succeeded and only while a session is open.
    // markSaved runs only on success, so a refused store leaves the edits modified.
    if (m_maskEdits->isModified() && m_session) {
        QString error;
        if (!ChannelMaskStore(m_session).save(m_maskEdits->pointId(), m_maskEdits->mode(),
                                              m_maskEdits->masked(), &error))
            return {false, tr("无法保存屏蔽的通道：%1").arg(error)};
        m_maskEdits->markSaved();
    }
    return result;
}
