// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"
#include "ElevationProfile.h"
#include "InvParam.h"

#include <QList>
#include <QObject>
#include <QVector>

#include <qwt_raster_data.h>

#include <gsl/gsl_spline.h>

// Raster of a resistivity section: resistivity at (station position x,
// depth y), interpolated between the two stations around x from one spline
// per station (resistivity over depth), with a slanted boundary where the
// depth ranges of the two stations differ, and blanked above the terrain.
// value() keeps its lookup aids per thread, so it is safe for concurrent
// render threads.
class Graph_IsoLineData : public QObject, public QwtRasterData
{
    Q_OBJECT

public:
    explicit Graph_IsoLineData(QObject *parent = nullptr);
    ~Graph_IsoLineData() override;

    // Takes the station records and prepares intervals and splines. Records
    // whose depths are not strictly decreasing, whose two lists differ in
    // length or hold fewer than two or non-finite values are left out.
    void setSectionData(const QList<DataType_ResultData> &data, InvParam param);

    double value(double x, double y) const override;

    // Value of pixels outside every station bracket: the smallest
    // resistivity of all stations minus 1.
    double background() const { return m_background; }
    const QList<DataType_ResultData> &stations() const { return m_stations; }
    bool elevationEnabled() const { return m_elevationEnabled; }

    // Value of pixels above the terrain; at or below the bottom of any map.
    static constexpr double maskedValue = 1e-18;

private:
    struct StationCurve
    {
        gsl_spline *spline = nullptr;
        double position = 0.0;
        double top = 0.0;       // first (largest) depth
        double bottom = 0.0;    // last (smallest) depth
        double topValue = 0.0;  // resistivity at the top
        double bottomValue = 0.0;
    };

    void clearSplines();
    bool findBracket(double x, int &left) const;
    // Station `index` at depth y; false where its depth range does not reach y.
    bool evalStation(int index, double y, double &v) const;
    bool evalSpline(const StationCurve &station, double y, double &v) const;
    double applyMask(double x, double y, double v) const;

    // Tells this data's per-thread row values from those of earlier data.
    quint64 m_generation = 0;
    double m_background = 0.0;
    QList<DataType_ResultData> m_stations;
    QVector<StationCurve> m_curves;
    QVector<double> m_positions;
    int m_positionOrder = 0; // 1 non-decreasing, -1 non-increasing, 0 neither

    bool m_elevationEnabled = false;
    ElevationProfile m_elevation;
    double m_elevationXMin = 0.0;
    double m_elevationXMax = 0.0;
};
