// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapStations.h"

#include "LibKIVO.h"
#include "StationCoordinateStore.h"
#include "StationModelStore.h"
#include "SurveyStations.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <algorithm>

bool MapStations::load(LibKIVO *kivo, int mode, QString *error)
{
    // Cleared first, so after a failed load the object is empty and epsg is 0.
    m_stations.clear();
    m_epsg = 0;
    if (!kivo || !kivo->Database()) {
        if (error)
            *error = QCoreApplication::translate("MapStations", "项目文件未打开");
        return false;
    }
    const QSqlDatabase db = *kivo->Database();
    QHash<int, StationCoordinate> coordinates;
    SurveyStations survey;
    // Either read failing stops the load, with its message left in error.
    if (!StationCoordinateStore::load(db, &coordinates, &m_epsg, error) || !survey.read(db, error))
        return false;
    // No coordinates at all gives an empty result that still counts as success.
    if (coordinates.isEmpty())
        return true;
    StationModelStore models(kivo);
    for (const SurveyStations::Line &line : survey.lines()) {
        QHash<int, StationModel> lineModels;
        bool loaded = false;
        for (const SurveyStations::Station &s : line.stations) {
            // Stations without coordinates are skipped; the rest keep the survey's order of lines
            // and stations.
            const auto c = coordinates.constFind(s.pointId);
            if (c == coordinates.constEnd())
                continue;
            if (!loaded) {
                // A line's models are read only once the line proves to have a station with
                // coordinates, and at most once per line.
                lineModels = models.loadLine(line.lineId, mode);
                loaded = true;
            }
            Station station;
            station.pointId = s.pointId;
            station.lineId = line.lineId;
            station.lineName = line.name;
            station.stationName = s.name;
            station.coordinate = *c;
            // A station without a stored model of this table gets a default StationModel.
            station.model = lineModels.value(s.pointId);
            m_stations.append(station);
        }
    }
    return true;
}

int MapStations::modelCount() const
{
    return int(std::count_if(m_stations.cbegin(), m_stations.cend(),
                             [](const Station &s) { return s.model.isValid(); }));
}

bool MapStations::allHaveElevation() const
{
    // An empty set counts as not all having an elevation.
    return !m_stations.isEmpty() && std::all_of(m_stations.cbegin(), m_stations.cend(),
                                                [](const Station &s) { return s.coordinate.hasElevation(); });
}

bool MapStations::anyHasElevation() const
{
    return std::any_of(m_stations.cbegin(), m_stations.cend(),
                       [](const Station &s) { return s.coordinate.hasElevation(); });
}
