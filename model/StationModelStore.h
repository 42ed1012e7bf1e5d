// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QHash>
#include <QString>
#include <QVector>

class Data_Line;
class LibKIVO;

// Keeps the stations' layered-earth models in the project file, in the extra
// table Data_StationModel (one row per station and time-window table). The
// survey tables are never written. Saving a set of models is one transaction:
// every station's model is replaced whole, or nothing changes. Caller's
// thread only (the session's).
class StationModelStore
{
public:
    explicit StationModelStore(LibKIVO *kivo);

    // Creates the table when the file has none yet. False when the session
    // cannot hold it.
    bool ensureTable();

    // Stores the models (each replacing the station's model of its table).
    // False with a reason, and the file unchanged, when any write fails.
    bool save(const QVector<StationModel> &models, QString *error = nullptr);

    // The models of a line for one table, keyed by point ID. The stale flag
    // is not set here (see markStale).
    QHash<int, StationModel> loadLine(int lineId, int mode);
    // The model of one station for one table; an invalid model when none.
    StationModel loadStation(int pointId, int mode);

    // Sets each model's stale flag from its station's stored channels today
    // (the points of the line, matched by ID). Reads channel arrays only.
    static void markStale(QHash<int, StationModel> *models, Data_Line *line);

private:
    LibKIVO *m_kivo;
    bool m_ready = false;
};
