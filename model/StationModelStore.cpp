// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationModelStore.h"

#include "ArrayCodec.h"
#include "ChannelFingerprint.h"
#include "ChannelMaskStore.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_StationModel.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "StationSoundingBuilder.h"

#include <QSqlDatabase>

#include <algorithm>
#include <cmath>

namespace {

// Decodes a stored row into a model, leaving stale false. The ramp and turn-off source are taken
// only together, and only when the ramp is finite and not negative and the source lies in the
// range Settings..Recording. Otherwise rampUs stays 0 and the source stays Unknown. A row with
// ramp -1 therefore loses its source too.
StationModel fromRow(const Data_StationModel &row)
{
    StationModel m;
    m.pointId = row.dataPointId();
    m.lineId = row.dataLineId();
    m.mode = row.mode();
    m.stationName = row.stationName();
    m.settings = PhysicalInversionSettings::fromJson(row.settings());
    m.topsM = ArrayCodec::decode(row.layerTops());
    m.resistivityOhmM = ArrayCodec::decode(row.resistivities());
    m.doiM = row.doi();
    m.misfit = row.misfit();
    m.converged = row.converged() != 0;
    m.iterations = row.iterations();
    m.lateral = row.lateral() != 0;
    m.timesUs = ArrayCodec::decode(row.gateTimes());
    m.observed = ArrayCodec::decode(row.observed());
    m.predicted = ArrayCodec::decode(row.predicted());
    m.stdError = ArrayCodec::decode(row.stdError());
    // toRow writes this time in UTC with milliseconds, and this line reads that same format.
    m.computedAt = QDateTime::fromString(row.computedAt(), Qt::ISODateWithMs);
    m.fingerprint = row.fingerprint().toLatin1();
    const double ramp = row.rampUs();
    const int source = row.turnOffSource();
    if (std::isfinite(ramp) && ramp >= 0.0 && source >= int(TurnOffSource::Settings)
        && source <= int(TurnOffSource::Recording)) {
        m.rampUs = ramp;
        m.turnOffSource = TurnOffSource(source);
    }
    return m;
}

// Copies every field of the model into the row and encodes each array with ArrayCodec. The stale
// flag is not stored.
void toRow(const StationModel &m, Data_StationModel *row)
{
    row->setDataPointId(m.pointId);
    row->setDataLineId(m.lineId);
    row->setMode(m.mode);
    row->setStationName(m.stationName);
    row->setSettings(m.settings.toJson());
    row->setLayerTops(ArrayCodec::encode(m.topsM));
    row->setResistivities(ArrayCodec::encode(m.resistivityOhmM));
    row->setDoi(m.doiM);
    row->setMisfit(m.misfit);
    row->setConverged(m.converged ? 1 : 0);
    row->setIterations(m.iterations);
    row->setLateral(m.lateral ? 1 : 0);
    row->setGateTimes(ArrayCodec::encode(m.timesUs));
    row->setObserved(ArrayCodec::encode(m.observed));
    row->setPredicted(ArrayCodec::encode(m.predicted));
    row->setStdError(ArrayCodec::encode(m.stdError));
    row->setComputedAt(m.computedAt.toUTC().toString(Qt::ISODateWithMs));
    row->setFingerprint(QString::fromLatin1(m.fingerprint));
    // A non-finite ramp is stored as 0, the value that means a step.
    row->setRampUs(std::isfinite(m.rampUs) ? m.rampUs : 0.0);
    row->setTurnOffSource(int(m.turnOffSource));
}

} // namespace

StationModelStore::StationModelStore(LibKIVO *kivo)
    : m_kivo(kivo)
{
}

// Only a true result is cached, so after a false result every later call tries again. The table
// counts as ready only when it exists in the database and GetObject_ID succeeds on it.
bool StationModelStore::ensureTable()
{
    if (m_ready)
        return true;
    if (!m_kivo || !m_kivo->Database())
        return false;
    // Creates the table when missing, adds columns a newer program knows;
    // the registry entry is needed for the row objects either way.
    m_kivo->RegisterObject(Data_StationModel::staticMetaObject);
    QString table = QStringLiteral("Data_StationModel");
    m_ready = m_kivo->Database()->tables().contains(table, Qt::CaseInsensitive)
        && m_kivo->GetObject_ID(table, nullptr, nullptr);
    return m_ready;
}

bool StationModelStore::save(const QVector<StationModel> &models, QString *error)
{
    if (!ensureTable()) {
        if (error)
            *error = QStringLiteral("the project file cannot hold models");
        return false;
    }
    if (models.isEmpty())
        return true;
    QSqlDatabase *db = m_kivo->Database();
    // Inside a caller's transaction BEGIN fails; then the caller commits.
    const bool own = m_kivo->transaction();
    const auto fail = [&](const QString &text) {
        if (own)
            db->rollback();
        if (error)
            *error = text;
        return false;
    };
    for (const StationModel &m : models) {
        // One bad model aborts the whole save, so models written earlier in this call are undone
        // with the transaction.
        if (!m.isValid() || m.pointId < 0)
            return fail(QStringLiteral("station %1: no model to store").arg(m.stationName));
        // A station keeps one row per mode. The first row with this mode is overwritten, and a new
        // row is appended only when none has that mode.
        KIVO_Collection<Data_StationModel> rows(m_kivo, QStringLiteral("Data_PointID"), QString::number(m.pointId));
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&m](const Data_StationModel *r) { return r->mode() == m.mode; });
        Data_StationModel *row = found != rows.end() ? *found : nullptr;
        if (!row) {
            row = rows.append();
            // An appended row needs a positive ID, or it cannot be written.
            if (!row || row->id() <= 0)
                return fail(QStringLiteral("station %1: the model row cannot be added").arg(m.stationName));
        }
        toRow(m, row);
        row->commit();
        // A row that is still modified after commit was not written.
        if (row->isModified())
            return fail(QStringLiteral("station %1: the model cannot be written").arg(m.stationName));
    }
    if (own && !db->commit()) {
        db->rollback();
        if (error)
            *error = QStringLiteral("the models cannot be committed to the project file");
        return false;
    }
    return true;
}

// Rows of other modes are skipped. Rows whose layers do not decode into a valid model are also
// left out. When two rows share a point ID, the later one replaces the earlier.
QHash<int, StationModel> StationModelStore::loadLine(int lineId, int mode)
{
    QHash<int, StationModel> result;
    if (!ensureTable())
        return result;
    KIVO_Collection<Data_StationModel> rows(m_kivo, QStringLiteral("Data_LineID"), QString::number(lineId));
    for (const Data_StationModel *row : rows) {
        if (row->mode() != mode)
            continue;
        const StationModel m = fromRow(*row);
        if (m.isValid())
            result.insert(m.pointId, m);
    }
    return result;
}

// Returns the first row of the station with this mode, or a default model, which isValid rejects.
StationModel StationModelStore::loadStation(int pointId, int mode)
{
    if (!ensureTable())
        return StationModel();
    KIVO_Collection<Data_StationModel> rows(m_kivo, QStringLiteral("Data_PointID"), QString::number(pointId));
    const auto found =
        std::find_if(rows.begin(), rows.end(), [mode](const Data_StationModel *r) { return r->mode() == mode; });
    return found != rows.end() ? fromRow(**found) : StationModel();
}

// Recomputes each model's channel fingerprint from the data now stored. It reads the channels of
// the model's mode, drops the masked ones, and keeps the gates inside the model's start and end
// times. The model is stale when that fingerprint differs from the saved one. Models whose point
// is not on the line keep their flag unchanged.
void StationModelStore::markStale(QHash<int, StationModel> *models, Data_Line *line)
{
    KIVO_Collection<Data_Point> *points = line ? line->refDataPoint() : nullptr;
    if (!points)
        return;
    for (Data_Point *point : *points) {
        if (!models->contains(point->id()))
            continue;
        StationModel &m = (*models)[point->id()];
        QVector<double> values, times, raw, usedValues, usedTimes;
        point->GetChannelData(m.mode, values, times, raw, 0.0);
        StationSoundingBuilder::dropMasked(ChannelMaskStore(point->session()).load(point->id(), m.mode), &values,
                                           &times);
        StationSoundingBuilder::selectGates(values, times, m.settings.startTimeUs, m.settings.endTimeUs,
                                            &usedValues, &usedTimes);
        m.stale = ChannelFingerprint::of(m.mode, usedTimes, usedValues) != m.fingerprint;
    }
}
