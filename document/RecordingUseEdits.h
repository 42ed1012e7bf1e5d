// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

// How a reprocessing of a station went, for the window to report: the
// processing outcome (PointProcessor::Outcome) and whether the project's
// calibration file exists but could not be read (its number given).
struct StationReprocessReport {
    int pointId = -1;
    double stationName = 0.0;
    int outcome = -1;
    bool calibrationUnreadable = false;
    QString calibrateNo;
};

Q_DECLARE_METATYPE(StationReprocessReport)

// The recordings' USE switches that wait for the station to be reprocessed,
// part of the shown station's unsaved edit: sample ID -> USE as switched,
// against the USE the file holds for the recordings seen. Nothing is written
// until ReprocessStationCommand runs; both it and the switches
// (RecordingUseCommand) are undoable. It also carries the reprocessing's
// reports to the views and the window. GUI-free; GUI thread.
class RecordingUseEdits : public QObject
{
    Q_OBJECT

public:
    explicit RecordingUseEdits(QObject *parent = nullptr);

    const QMap<int, bool> &pending() const { return m_pending; }
    // Sample ID -> USE as the file holds it, for the recordings seen.
    const QMap<int, bool> &stored() const { return m_stored; }
    bool isPending(int sampleId) const { return m_pending.contains(sampleId); }
    // USE of the recording as switched, or as stored when not switched.
    bool used(int sampleId, bool stored) const { return m_pending.value(sampleId, stored); }

    // The file holds this USE for the recording: a pending switch to the
    // same value is pending no more. No signal (the caller is reading).
    void noteStored(int sampleId, bool used);
    // A switch or its undo; a switch back to what the file holds is no
    // longer pending, a switch of a recording not shown is remembered.
    void setUsed(int sampleId, bool used);
    // The pending switches as a reprocessing or its undo leaves them.
    void setPending(const QMap<int, bool> &pending);
    // Another project: sample IDs belong to one file. No signal.
    void clear();

    // Called by ReprocessStationCommand.
    void reportReprocessed(const StationReprocessReport &report) { emit reprocessed(report); }
    void reportChannelsReplaced(int pointId) { emit channelsReplaced(pointId); }

signals:
    void changed();
    // The first run of a reprocessing, whatever its outcome.
    void reprocessed(const StationReprocessReport &report);
    // The station's stored channels were replaced (a reprocessing, its undo
    // or redo): whoever shows them reads them again.
    void channelsReplaced(int pointId);

private:
    QMap<int, bool> m_pending;
    QMap<int, bool> m_stored;
};
