// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QPointF>
#include <QVector>

// The layered models of a line laid out as a section: each station's layers
// as a column between the midpoints to its neighbours (the end stations reach
// as far out as to the middle of their one neighbour), hung from the
// station's surface elevation (the terrain line when the terrain correction is
// on, else 0 m), down to half as deep again as the deepest DOI. Elevations in metres, positive up; positions as the stations are
// named (mileage, m). A plain value record: the view draws it, the export
// samples it, the tests read it back.
class ModelSectionData
{
public:
    struct Column
    {
        double x = 0.0;        // station position
        double left = 0.0;     // column edges
        double right = 0.0;
        double surfaceM = 0.0; // elevation of the station's surface
        QVector<double> topsM; // layer tops, m below the surface
        QVector<double> resistivityOhmM;
        double doiM = 0.0;     // depth of investigation, m below the surface
        double misfit = 0.0;
        bool stale = false;
    };

    // Stations are sorted by position; invalid models are left out. terrain:
    // (mileage, elevation) points of the topography, used when non-empty and
    // usable (two or more points); a station outside it keeps 0 m.
    void setModels(const QVector<StationModel> &models, const QVector<QPointF> &terrain = QVector<QPointF>());

    const QVector<Column> &columns() const { return m_columns; }
    bool isEmpty() const { return m_columns.isEmpty(); }
    bool hasTerrain() const { return m_hasTerrain; }
    int staleCount() const;

    double xMin() const { return m_xMin; }
    double xMax() const { return m_xMax; }
    double bottomM() const { return m_bottom; } // lowest elevation drawn
    double topM() const { return m_top; }       // highest surface
    // Range of the resistivities above the DOIs (what the colours span).
    double minResistivity() const { return m_rhoMin; }
    double maxResistivity() const { return m_rhoMax; }

    // Index of the column holding x (left edge inclusive); -1 outside.
    int columnAt(double x) const;
    // Resistivity at (x, elevation); NaN above the surface, below the bottom
    // or outside every column.
    double resistivityAt(double x, double elevationM) const;
    // True where (x, elevation) lies below the column's DOI.
    bool belowDoi(double x, double elevationM) const;

private:
    QVector<Column> m_columns;
    bool m_hasTerrain = false;
    double m_xMin = 0.0, m_xMax = 0.0, m_bottom = 0.0, m_top = 0.0;
    double m_rhoMin = 0.0, m_rhoMax = 0.0;
};
