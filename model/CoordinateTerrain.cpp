// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoordinateTerrain.h"

#include "StationCoordinateStore.h"
#include "SurveyStations.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

// The stations are taken by value, so the erase and the sort below change only this copy.
bool CoordinateTerrain::fromStations(QVector<Station> stations, QVector<QPointF> *points, int *filled,
                                     QString *error)
{
    // The outputs are reset first, so every false return leaves points empty and *filled at 0.
    points->clear();
    *filled = 0;
    // A station whose mileage is NaN or infinite cannot be ordered or placed on the section, so it
    // is dropped.
    stations.erase(std::remove_if(stations.begin(), stations.end(),
                                  [](const Station &s) { return !std::isfinite(s.mileage); }),
                   stations.end());
    // The stable sort keeps input order among equal mileages, so the conflict message names the
    // two elevations in the order they were listed.
    std::stable_sort(stations.begin(), stations.end(),
                     [](const Station &a, const Station &b) { return a.mileage < b.mileage; });

    // One point per mileage: a station listed twice (a rename can do that)
    // counts once when its elevations agree or only one of them is given.
    QVector<Station> unique;
    for (const Station &s : stations) {
        // Duplicates are adjacent after the sort. For two entries at mileage 100 with NaN and
        // 52.3, one point at 52.3 is kept. With 52.3 and 52.4 the call fails.
        if (!unique.isEmpty() && unique.last().mileage == s.mileage) {
            Station &kept = unique.last();
            if (std::isfinite(kept.elevationM) && std::isfinite(s.elevationM) &&
                kept.elevationM != s.elevationM) {
                *error = QCoreApplication::translate("CoordinateTerrain",
                                                     "测点 %1 有两个不同的高程（%2 和 %3 米）")
                             .arg(s.mileage)
                             .arg(kept.elevationM)
                             .arg(s.elevationM);
                return false;
            }
            if (!std::isfinite(kept.elevationM))
                kept.elevationM = s.elevationM;
            continue;
        }
        unique.append(s);
    }

    QVector<int> known;
    for (int i = 0; i < unique.size(); ++i) {
        if (std::isfinite(unique.at(i).elevationM))
            known.append(i);
    }
    // Points stay empty on this path, because nothing has been appended yet.
    if (known.size() < 2) {
        *error = QCoreApplication::translate("CoordinateTerrain",
                                             "只有 %1 个测点有坐标高程，至少需要两个：不做地形校正")
                     .arg(known.size());
        return false;
    }

    points->reserve(unique.size());
    int next = 0; // index into known of the first elevated station at or after i
    for (int i = 0; i < unique.size(); ++i) {
        const Station &s = unique.at(i);
        // next only moves forward, so the whole fill costs one pass over unique plus one over
        // known.
        while (next < known.size() && known.at(next) < i)
            ++next;
        double h = s.elevationM;
        if (!std::isfinite(h)) {
            ++*filled;
            // next == 0 means no elevated station lies at or before i, so the first elevation is
            // copied backwards. next == known.size() means none lies at or after i, so the last
            // one is copied forwards.
            if (next == 0) {
                h = unique.at(known.first()).elevationM;
            } else if (next == known.size()) {
                h = unique.at(known.last()).elevationM;
            } else {
                // Linear in mileage between the neighbours with an elevation.
                const Station &a = unique.at(known.at(next - 1));
                const Station &b = unique.at(known.at(next));
                // Mileages in unique are strictly increasing, so b.mileage > a.mileage and the
                // division is never by zero. With a at 100 m mileage and 50 m elevation, b at 140
                // and 58, s at 110: t = 0.25 and h = 52.
                const double t = (s.mileage - a.mileage) / (b.mileage - a.mileage);
                h = a.elevationM + t * (b.elevationM - a.elevationM);
            }
        }
        points->append(QPointF(s.mileage, h));
    }
    return true;
}

bool CoordinateTerrain::forLine(const QSqlDatabase &db, int lineId, QVector<QPointF> *points, int *filled,
                                QString *error)
{
    points->clear();
    *filled = 0;
    SurveyStations survey;
    QHash<int, StationCoordinate> coordinates;
    int epsg = 0;
    // Short-circuit evaluation: when the survey cannot be read, the coordinate store is not
    // loaded.
    if (!survey.read(db, error) || !StationCoordinateStore::load(db, &coordinates, &epsg, error))
        return false;
    for (const SurveyStations::Line &line : survey.lines()) {
        if (line.lineId != lineId)
            continue;
        QVector<Station> stations;
        for (const SurveyStations::Station &s : line.stations) {
            const auto it = coordinates.constFind(s.pointId);
            Station station;
            // The station's name is its mileage on the section.
            station.mileage = s.name;
            // A station with no stored coordinate gets NaN, which fromStations then fills by
            // interpolation or by copying the nearest elevation.
            station.elevationM = it == coordinates.constEnd() ? std::nan("") : it->elevationM;
            stations.append(station);
        }
        // Only the first line with this ID is used.
        return fromStations(stations, points, filled, error);
    }
    *error = QCoreApplication::translate("CoordinateTerrain", "工程中没有这条测线");
    return false;
}

bool CoordinateTerrain::apply(const QSqlDatabase &db, int lineId, InvParam *param, QString *error)
{
    if (param->Terrain != TerrainSource::StationElevations)
        return true;
    int filled = 0;
    // TopoUsed takes the outcome of the lookup, so a failed lookup switches the correction off.
    param->TopoUsed = forLine(db, lineId, &param->TopoPoints, &filled, error);
    if (!param->TopoUsed)
        param->TopoPoints.clear();
    return param->TopoUsed;
}
