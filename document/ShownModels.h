// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InvParam.h"
#include "PendingStationModels.h"
#include "StationModel.h"
#include "StationSelection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointF>
#include <QString>
#include <QVector>

class Data_Line;
class Data_Point;
class SurveyDocument;

// The layered-earth models of the line and station the workstation shows:
// which line and station were double-clicked last (and the transform record
// of that line), the line's models as the file holds them (stale ones
// marked, in station order), the shown station's stored model with the
// models computed from its unsaved values (PendingStationModels), and the
// save of the model of saved values. The views draw what it returns; it
// shows nothing. Reads and writes through the document's session; GUI thread.
class ShownModels
{
    Q_DECLARE_TR_FUNCTIONS(ShownModels)

public:
    explicit ShownModels(const SurveyDocument *document);

    // Forgets everything: the project closes.
    void clear();

    // A line was inverted with param: its models are the ones shown.
    void lineShown(int line, const InvParam &param);
    // A station was shown; another line than the shown one takes its place
    // with param, and its models are to be loaded again.
    void stationShown(const StationSelection &selection, const InvParam &param);

    Data_Line *line() const;
    Data_Point *point() const;
    // The time-window table the models are of: the document's.
    int mode() const;
    const InvParam &lineParam() const { return m_lineParam; }
    // The terrain the line's section hangs from (empty without terrain).
    QVector<QPointF> terrain() const;

    // Reads the shown line's models from the file (none without a line).
    const QVector<StationModel> &loadLineModels();
    const QVector<StationModel> &lineModels() const { return m_lineModels; }
    void forgetLineModels() { m_lineModels.clear(); }
    // The models the shown station's neighbours have, for a re-inversion
    // after a drag: the loaded line's, else as the file holds them.
    QVector<StationModel> neighbourModels() const;

    // Reads the shown station's stored model (stale marked; invalid when it
    // has none) and starts its unsaved models afresh.
    StationModel loadStationModel();
    const PendingStationModels &pending() const { return m_pending; }

    // The values on screen have this fingerprint; their model when one is
    // known already (the stored one or one computed since), else invalid.
    StationModel showValues(const QByteArray &fingerprint);

    // A model was computed from edited values.
    struct Computed
    {
        bool kept = false;  // it belongs to the shown station
        bool show = false;  // it is of the values on screen
        bool store = false; // Save asked for it before it was ready: store toStore
        StationModel toStore;
    };
    Computed computed(const StationModel &model);

    // Save wrote the values on screen: true and *model when their model
    // waits to be written; when it is still being computed (stationRunning)
    // it is written once computed() has it.
    bool takeShownForSave(bool stationRunning, StationModel *model);

    // Writes a model into the file; on success it replaces the station's
    // model among the line's (*lineChanged). False with the reason; the
    // caller makes sure a project is open.
    bool store(const StationModel &model, bool *lineChanged, QString *error);

private:
    const SurveyDocument *m_document;
    int m_line = -1;  // line double-clicked last
    int m_point = -1; // station double-clicked last, in that line
    InvParam m_lineParam;
    QVector<StationModel> m_lineModels;
    PendingStationModels m_pending;
    QByteArray m_shownFingerprint;
    QByteArray m_saveWhenComputed;
};
