// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShownModels.h"

#include "Data_Line.h"
#include "Data_Point.h"
#include "KIVO_Collection.h"
#include "StationModelStore.h"
#include "SurveyBrowser.h"
#include "SurveyDocument.h"

#include <QHash>

#include <algorithm>

ShownModels::ShownModels(const SurveyDocument *document)
    : m_document(document)
{
}

void ShownModels::clear()
{
    // Indices of -1 make line() and point() return null until something is shown again.
    m_line = -1;
    m_point = -1;
    m_lineModels.clear();
    m_pending.reset();
    m_shownFingerprint.clear();
    m_saveWhenComputed.clear();
}

void ShownModels::lineShown(int line, const InvParam &param)
{
    // The loaded line models are not cleared here; loadLineModels reads them afresh.
    m_line = line;
    m_lineParam = param;
}

void ShownModels::stationShown(const StationSelection &selection, const InvParam &param)
{
    m_point = selection.point;
    // Only a change of line replaces the parameters and drops the loaded models; another station
    // of the same line keeps both.
    if (selection.line != m_line) {
        m_line = selection.line;
        m_lineParam = param;
        m_lineModels.clear();
    }
}

Data_Line *ShownModels::line() const
{
    // Without a session there are no lines; a negative or out-of-range index gives null rather
    // than an out-of-bounds access.
    KIVO_Collection<Data_Line> *lines = m_document->session() ? m_document->lines() : nullptr;
    if (!lines || m_line < 0 || m_line >= lines->count())
        return nullptr;
    return lines->at(m_line);
}

Data_Point *ShownModels::point() const
{
    Data_Line *shownLine = line();
    KIVO_Collection<Data_Point> *points = shownLine ? shownLine->refDataPoint() : nullptr;
    if (!points || m_point < 0 || m_point >= points->count())
        return nullptr;
    return points->at(m_point);
}

int ShownModels::mode() const
{
    return int(m_document->browser()->mode());
}

QVector<QPointF> ShownModels::terrain() const
{
    return m_lineParam.TopoUsed ? m_lineParam.TopoPoints : QVector<QPointF>();
}

const QVector<StationModel> &ShownModels::loadLineModels()
{
    m_lineModels.clear();
    Data_Line *shownLine = line();
    if (shownLine && m_document->session()) {
        StationModelStore store(m_document->session());
        QHash<int, StationModel> models = store.loadLine(shownLine->id(), mode());
        // The store returns a hash, whose order is arbitrary, so after stale marking the models
        // are sorted by station name for the views.
        StationModelStore::markStale(&models, shownLine);
        m_lineModels = models.values().toVector();
        std::sort(m_lineModels.begin(), m_lineModels.end(),
                  [](const StationModel &a, const StationModel &b) { return a.stationName < b.stationName; });
    }
    return m_lineModels;
}

QVector<StationModel> ShownModels::neighbourModels() const
{
    // The loaded line models are used when there are any; otherwise the file is read without
    // keeping the result, as this is const. With no line or session the empty list comes back.
    if (!m_lineModels.isEmpty() || !line() || !m_document->session())
        return m_lineModels;
    return StationModelStore(m_document->session()).loadLine(line()->id(), mode()).values().toVector();
}

StationModel ShownModels::loadStationModel()
{
    Data_Point *shownPoint = point();
    StationModel model;
    if (shownPoint && m_document->session()) {
        StationModelStore store(m_document->session());
        model = store.loadStation(shownPoint->id(), mode());
        // markStale works on a hash, so the single model goes through a one-entry hash keyed by
        // its point ID and is taken back out.
        if (model.isValid()) {
            QHash<int, StationModel> one;
            one.insert(model.pointId, model);
            StationModelStore::markStale(&one, line());
            model = one.value(model.pointId);
        }
    }
    // The stored model (invalid when there is none) seeds the pending models, and both
    // fingerprints are cleared, so nothing shown or saved earlier carries over to this station.
    m_pending.reset(model);
    m_shownFingerprint.clear();
    m_saveWhenComputed.clear();
    return model;
}

StationModel ShownModels::showValues(const QByteArray &fingerprint)
{
    m_shownFingerprint = fingerprint;
    return m_pending.modelFor(fingerprint);
}

ShownModels::Computed ShownModels::computed(const StationModel &model)
{
    Computed result;
    // A model that add() refuses is reported with all flags false.
    if (!m_pending.add(model))
        return result;
    result.kept = true;
    Data_Point *shownPoint = point();
    // The model is shown only when it is of the shown station and of the values now on screen.
    result.show = shownPoint && shownPoint->id() == model.pointId && model.fingerprint == m_shownFingerprint;
    // A save postponed by takeShownForSave is fulfilled here once; clearing m_saveWhenComputed
    // keeps a later model with the same fingerprint from being stored again.
    if (!m_saveWhenComputed.isEmpty() && model.fingerprint == m_saveWhenComputed) {
        m_saveWhenComputed.clear();
        result.store = m_pending.takeForSave(model.fingerprint, &result.toStore);
    }
    return result;
}

bool ShownModels::takeShownForSave(bool stationRunning, StationModel *model)
{
    // No values have been shown since the station was loaded, so there is nothing to save.
    if (m_shownFingerprint.isEmpty())
        return false;
    if (m_pending.takeForSave(m_shownFingerprint, model))
        return true;
    // The save is postponed only when no model for these values is known yet and the station is
    // still being computed; otherwise it is simply dropped.
    if (!m_pending.has(m_shownFingerprint) && stationRunning)
        m_saveWhenComputed = m_shownFingerprint;
    return false;
}

bool ShownModels::store(const StationModel &model, bool *lineChanged, QString *error)
{
    *lineChanged = false;
    StationModelStore store(m_document->session());
    // The file is written first; the loaded line models are touched only on success, replacing the
    // first entry with the same point ID and mode.
    if (!store.save({model}, error))
        return false;
    for (StationModel &m : m_lineModels) {
        if (m.pointId == model.pointId && m.mode == model.mode) {
            m = model;
            *lineChanged = true;
            break;
        }
    }
    return true;
}
