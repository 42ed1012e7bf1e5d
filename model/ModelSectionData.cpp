// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelSectionData.h"

#include "ElevationProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ModelSectionData::setModels(const QVector<StationModel> &models, const QVector<QPointF> &terrain)
{
    m_columns.clear();
    // Reset first, so an empty or all-invalid input leaves no columns and zero ranges.
    m_xMin = m_xMax = m_bottom = m_top = m_rhoMin = m_rhoMax = 0.0;
    ElevationProfile profile;
    m_hasTerrain = !terrain.isEmpty() && profile.build(terrain);

    for (const StationModel &m : models) {
        if (!m.isValid() || !std::isfinite(m.stationName))
            continue;
        // A model with a non-finite layer top or a non-positive or non-finite resistivity is
        // dropped whole.
        bool finite = true;
        for (int k = 0; k < m.layerCount(); ++k)
            finite = finite && std::isfinite(m.topsM[k]) && m.resistivityOhmM[k] > 0.0
                && std::isfinite(m.resistivityOhmM[k]);
        if (!finite)
            continue;
        Column c;
        c.x = m.stationName;
        c.topsM = m.topsM;
        c.resistivityOhmM = m.resistivityOhmM;
        // A missing or non-positive DOI is stored as 0, which the later loops read as no DOI.
        c.doiM = std::isfinite(m.doiM) && m.doiM > 0.0 ? m.doiM : 0.0;
        c.misfit = m.misfit;
        c.stale = m.stale;
        if (m_hasTerrain) {
            const double z = profile.elevation(c.x);
            // Stations outside the terrain, where the profile gives no finite elevation, hang from
            // 0 m.
            c.surfaceM = std::isfinite(z) ? z : 0.0;
        }
        m_columns.append(c);
    }
    // Stable, so stations at the same position keep their input order.
    std::stable_sort(m_columns.begin(), m_columns.end(), [](const Column &a, const Column &b) { return a.x < b.x; });

    const int n = m_columns.size();
    if (n == 0)
        return;
    // Column edges at the midpoints; a lone station gets a 10 m wide column.
    for (int i = 0; i < n; ++i) {
        Column &c = m_columns[i];
        const double toLeft = i > 0 ? (c.x - m_columns[i - 1].x) / 2.0 : -1.0;
        const double toRight = i + 1 < n ? (m_columns[i + 1].x - c.x) / 2.0 : -1.0;
        // Example: stations at 0, 20 and 50 give edges -10..10, 10..35 and 35..65; an end station
        // mirrors its one neighbour's half-gap.
        const double leftHalf = toLeft >= 0.0 ? toLeft : (toRight >= 0.0 ? toRight : 5.0);
        const double rightHalf = toRight >= 0.0 ? toRight : leftHalf;
        c.left = c.x - leftHalf;
        c.right = c.x + rightHalf;
    }

    m_xMin = m_columns.first().left;
    m_xMax = m_columns.last().right;
    // Shown down to half as deep again as the deepest DOI (the model below it
    // is the regularisation's, not the data's); without DOIs down to a
    // quarter below the deepest layer boundary.
    double deepestDoi = 0.0, deepestTop = 0.0;
    for (const Column &c : qAsConst(m_columns)) {
        deepestDoi = std::max(deepestDoi, c.doiM);
        deepestTop = std::max(deepestTop, c.topsM.last());
    }
    // Example: a deepest DOI of 200 m reaches 300 m below each surface; with no DOI but a deepest
    // top of 80 m it reaches 100 m; with neither, 10 m.
    const double reach = deepestDoi > 0.0 ? 1.5 * deepestDoi : (deepestTop > 0.0 ? 1.25 * deepestTop : 10.0);
    m_top = -std::numeric_limits<double>::infinity();
    m_bottom = std::numeric_limits<double>::infinity();
    for (const Column &c : qAsConst(m_columns)) {
        m_top = std::max(m_top, c.surfaceM);
        // The bottom is the lowest surface minus reach, so every column is drawn down to the same
        // elevation.
        m_bottom = std::min(m_bottom, c.surfaceM - reach);
    }

    // The colour range spans what the data resolve: the layers above each
    // station's DOI (all of them for a model without one).
    m_rhoMin = std::numeric_limits<double>::infinity();
    m_rhoMax = 0.0;
    for (const Column &c : qAsConst(m_columns)) {
        for (int k = 0; k < c.resistivityOhmM.size(); ++k) {
            // A layer whose top lies at or below the DOI is left out of the colour range, and so
            // are all deeper layers.
            if (c.doiM > 0.0 && c.topsM[k] >= c.doiM)
                break;
            m_rhoMin = std::min(m_rhoMin, c.resistivityOhmM[k]);
            m_rhoMax = std::max(m_rhoMax, c.resistivityOhmM[k]);
        }
    }
}

int ModelSectionData::staleCount() const
{
    return int(std::count_if(m_columns.cbegin(), m_columns.cend(), [](const Column &c) { return c.stale; }));
}

int ModelSectionData::columnAt(double x) const
{
    if (m_columns.isEmpty() || !(x >= m_xMin && x <= m_xMax))
        return -1;
    // Finds the first column whose right edge lies beyond x, so a shared edge belongs to the
    // right-hand column; x equal to xMax matches no column this way and falls to the last one
    // below.
    const auto it = std::upper_bound(m_columns.cbegin(), m_columns.cend(), x,
                                     [](double v, const Column &c) { return v < c.right; });
    if (it == m_columns.cend())
        return m_columns.size() - 1;
    return int(it - m_columns.cbegin());
}

double ModelSectionData::resistivityAt(double x, double elevationM) const
{
    const int i = columnAt(x);
    if (i < 0)
        return std::numeric_limits<double>::quiet_NaN();
    const Column &c = m_columns[i];
    const double depth = c.surfaceM - elevationM;
    // NaN above the surface (a negative or NaN depth) and below the drawn bottom.
    if (!(depth >= 0.0) || elevationM < m_bottom)
        return std::numeric_limits<double>::quiet_NaN();
    int k = 0;
    // Walks to the last layer whose top is at or above the depth: tops 0, 10 and 40 with a depth
    // of 25 m select the second layer.
    while (k + 1 < c.topsM.size() && c.topsM[k + 1] <= depth)
        ++k;
    return c.resistivityOhmM[k];
}

bool ModelSectionData::belowDoi(double x, double elevationM) const
{
    const int i = columnAt(x);
    if (i < 0)
        return false;
    const Column &c = m_columns[i];
    // A column stored without a DOI has doiM 0, so any point below its surface counts here.
    return c.surfaceM - elevationM > c.doiM;
}
