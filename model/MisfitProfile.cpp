// SPDX-License-Identifier: GPL-3.0-or-later
#include "MisfitProfile.h"

#include <algorithm>
#include <cmath>

namespace {

// Station names are mileages written with a few decimals; two names within
// this are one station.
constexpr double kSamePositionM = 1e-6;

bool usableChi(double chi)
{
    return std::isfinite(chi) && chi >= 0.0;
}

} // namespace

MisfitProfile MisfitProfile::build(const QVector<double> &stationPositions, const QVector<StationModel> &models,
                                   const StationModel &pending)
{
    MisfitProfile profile;
    // Every listed position gets an empty station first, so stations without a model still hold a
    // place; non-finite positions are dropped.
    for (double x : stationPositions) {
        if (!std::isfinite(x))
            continue;
        Station s;
        s.positionM = x;
        profile.m_stations.append(s);
    }
    // Linear search within kSamePositionM; the returned pointer points into m_stations and holds
    // only until the next append.
    auto stationAt = [&profile](double x) -> Station * {
        for (Station &s : profile.m_stations) {
            if (std::abs(s.positionM - x) <= kSamePositionM)
                return &s;
        }
        return nullptr;
    };

    for (const StationModel &stored : models) {
        if (!stored.isValid() || !std::isfinite(stored.stationName))
            continue;
        // The pending model takes over only for the same point and mode, when its fingerprint
        // differs from the stored one and its chi is usable; with an equal fingerprint the stored
        // model stands.
        const bool replaced = pending.isValid() && pending.pointId == stored.pointId && pending.mode == stored.mode
            && pending.fingerprint != stored.fingerprint && usableChi(pending.misfit);
        const StationModel &m = replaced ? pending : stored;
        // When the chosen model's chi is NaN or negative the station keeps its place without a
        // value.
        if (!usableChi(m.misfit))
            continue;
        // The position comes from the stored model's name even when the pending model supplies the
        // values.
        Station *s = stationAt(stored.stationName);
        // A model whose station is not in the list adds a place of its own.
        if (!s) {
            Station added;
            added.positionM = stored.stationName;
            profile.m_stations.append(added);
            s = &profile.m_stations.last();
        }
        s->pointId = m.pointId;
        s->chi = m.misfit;
        s->converged = m.converged;
        s->pending = replaced;
    }
    // By position, a station with a model before one without at the same
    // place: a station named twice in the list keeps one place, with the model.
    std::stable_sort(profile.m_stations.begin(), profile.m_stations.end(), [](const Station &a, const Station &b) {
        if (a.positionM != b.positionM)
            return a.positionM < b.positionM;
        return a.hasModel() && !b.hasModel();
    });
    // After the sort, equal positions sit together with the modelled one first, so unique keeps
    // that one.
    const auto end = std::unique(profile.m_stations.begin(), profile.m_stations.end(), [](const Station &a, const Station &b) {
        return std::abs(a.positionM - b.positionM) <= kSamePositionM;
    });
    profile.m_stations.erase(end, profile.m_stations.end());
    return profile;
}

bool MisfitProfile::hasAnyModel() const
{
    return std::any_of(m_stations.cbegin(), m_stations.cend(), [](const Station &s) { return s.hasModel(); });
}

QVector<QVector<int>> MisfitProfile::runs() const
{
    QVector<QVector<int>> result;
    QVector<int> run;
    // Example: models at indices 0, 1, 3, 4, 5 give the runs {0, 1} and {3, 4, 5}; index 2 breaks
    // the run.
    for (int i = 0; i < m_stations.size(); ++i) {
        if (m_stations.at(i).hasModel()) {
            run.append(i);
        } else if (!run.isEmpty()) {
            result.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        result.append(run);
    return result;
}

double MisfitProfile::minChi() const
{
    double v = std::numeric_limits<double>::quiet_NaN();
    for (const Station &s : m_stations) {
        // While v is still NaN every comparison is false, so the first chi is taken; after that
        // only a smaller one replaces it.
        if (s.hasModel() && !(s.chi >= v))
            v = s.chi;
    }
    return v;
}

double MisfitProfile::maxChi() const
{
    double v = std::numeric_limits<double>::quiet_NaN();
    for (const Station &s : m_stations) {
        if (s.hasModel() && !(s.chi <= v))
            v = s.chi;
    }
    return v;
}
