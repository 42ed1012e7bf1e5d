// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyMap.h"

#include "LibKIVO.h"
#include "StationCoordinateStore.h"
#include "StationModelStore.h"
#include "SurveyStations.h"
#include "WindowTable.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

// Cleared before anything is read, so a load that fails or finds no coordinates leaves no stations
// from an earlier load and an EPSG of 0.
bool SurveyMap::load(LibKIVO *kivo, QString *error)
{
    m_stations.clear();
    m_epsg = 0;
    if (!kivo || !kivo->Database()) {
        *error = QCoreApplication::translate("SurveyMap", "没有打开的项目");
        return false;
    }
    QHash<int, StationCoordinate> coordinates;
    if (!StationCoordinateStore::load(*kivo->Database(), &coordinates, &m_epsg, error))
        return false;
    // With no coordinates no station could be placed, so the survey tables are not read at all and
    // the map is simply empty.
    if (coordinates.isEmpty())
        return true;
    SurveyStations survey;
    if (!survey.read(*kivo->Database(), error))
        return false;
    StationModelStore store(kivo);
    for (const SurveyStations::Line &line : survey.lines()) {
        // The newest model of each station over the three tables.
        QHash<int, StationModel> models;
        // For each station, a model from a later table replaces the one already held only when its
        // computedAt is later. On equal times the table met first keeps it. Example: computedAt 5
        // in the first table and 7 in the second gives the second table's model.
        for (const WindowTable windowTable : kWindowTables) {
            const QHash<int, StationModel> table = store.loadLine(line.lineId, storedValue(windowTable));
            for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
                const auto have = models.constFind(it.key());
                if (have == models.constEnd() || have->computedAt < it->computedAt)
                    models.insert(it.key(), it.value());
            }
        }
        // Stations without coordinates are skipped. The stations keep the survey's order: line
        // after line, each line's stations in turn.
        for (const SurveyStations::Station &s : line.stations) {
            const auto c = coordinates.constFind(s.pointId);
            if (c == coordinates.constEnd())
                continue;
            Station st;
            st.pointId = s.pointId;
            st.lineId = line.lineId;
            st.lineName = line.name;
            st.stationName = s.name;
            st.eastingM = c->eastingM;
            st.northingM = c->northingM;
            st.elevationM = c->elevationM;
            // A station with no stored model gets a default StationModel.
            st.model = models.value(s.pointId);
            m_stations.append(st);
        }
    }
    return true;
}

double SurveyMap::sliceValue(const StationModel &model, SliceKind kind, double level, double groundElevationM)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!model.isValid() || !std::isfinite(level))
        return nan;
    // On a depth slice the level is the depth itself.
    double depth = level;
    if (kind == Elevation) {
        if (!std::isfinite(groundElevationM))
            return nan;
        // Example: ground at 120 m and level 100 m give a depth of 20 m; level 130 m gives -10 m,
        // which is above the ground and so NaN.
        depth = groundElevationM - level;
    }
    // Above the ground there is no earth; below the DOI the data do not
    // control the model (the section fades it; the map leaves it out).
    if (!(depth >= 0.0) || depth > model.doiM)
        return nan;
    // A non-positive or non-finite resistivity gives NaN instead of a logarithm; 100 ohm-m gives
    // 2.
    const double rho = model.resistivityAt(depth);
    return rho > 0.0 && std::isfinite(rho) ? std::log10(rho) : nan;
}

QVector<double> SurveyMap::sliceValues(SliceKind kind, double level) const
{
    // One value per station, at the same index as in m_stations.
    QVector<double> values;
    values.reserve(m_stations.size());
    for (const Station &s : m_stations)
        values.append(sliceValue(s.model, kind, level, s.elevationM));
    return values;
}

bool SurveyMap::levelRange(SliceKind kind, double *from, double *to) const
{
    // deepest starts at 0, so the depth range needs at least one DOI above 0. The infinite starts
    // leave high below low when no valid model has a finite elevation.
    double deepest = 0.0, low = INFINITY, high = -INFINITY;
    for (const Station &s : m_stations) {
        if (!s.model.isValid())
            continue;
        deepest = std::max(deepest, s.model.doiM);
        if (std::isfinite(s.elevationM)) {
            // Each station's own ground minus its own DOI; e.g. ground 50 m and DOI 200 m give
            // -150 m.
            low = std::min(low, s.elevationM - s.model.doiM);
            high = std::max(high, s.elevationM);
        }
    }
    if (kind == DepthBelowSurface) {
        *from = 0.0;
        *to = deepest;
        return deepest > 0.0;
    }
    // Also false when every station's elevation is missing, since low and high then keep their
    // infinite starts.
    if (!(high >= low))
        return false;
    *from = low;
    *to = high;
    return true;
}

bool SurveyMap::resistivityRange(double *minOhmM, double *maxOhmM) const
{
    double lo = INFINITY, hi = -INFINITY;
    for (const Station &s : m_stations) {
        // Layers are read top down and the scan stops at the first layer whose top lies below the
        // DOI. A layer whose top equals the DOI, or that reaches across it, still counts.
        for (int k = 0; k < s.model.layerCount(); ++k) {
            if (s.model.topsM.at(k) > s.model.doiM)
                break;
            lo = std::min(lo, s.model.resistivityOhmM.at(k));
            hi = std::max(hi, s.model.resistivityOhmM.at(k));
        }
    }
    // Refused when no layer was seen, or when the lowest resistivity is not above 0.
    if (!(hi >= lo) || !(lo > 0.0))
        return false;
    *minOhmM = lo;
    *maxOhmM = hi;
    return true;
}
