// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ElevationProfile.h"
#include "InvParam.h"

#include <QList>
#include <QObject>
#include <QVector>

#include <qwt_raster_data.h>

#include <gsl/gsl_spline2d.h>

// Bilinear surface over a regular grid (the contour map of a line), with
// 25 contour levels and terrain blanking. value() keeps no lookup cache, so
// Qwt may call it from several render threads at once.
class QSpectrogramData : public QObject, public QwtRasterData
{
    Q_OBJECT

public:
    explicit QSpectrogramData(QObject *parent = nullptr);
    ~QSpectrogramData() override;

    // x: column coordinates, y: row coordinates (both strictly increasing),
    // z: values row by row (row j, column i at j * x->size() + i).
    // Inconsistent input is logged and leaves the data without a surface.
    void setData(const QVector<double> *x, const QVector<double> *y, const QVector<double> *z, InvParam param);

    double value(double x, double y) const override;

    int xMin() const { return m_xMin; }
    int xMax() const { return m_xMax; }
    int yMin() const { return m_yMin; }
    int yMax() const { return m_yMax; }
    int zMin() const { return m_zMin; }
    int zMax() const { return m_zMax; }
    QList<double> contourLevels() const { return m_contourLevels; }
    bool hasSurface() const { return m_spline2d != nullptr; }
    bool elevationEnabled() const { return m_elevationEnabled; }

    static constexpr int contourLevelCount = 25;
    static constexpr double maskedValue = 1e-18;

private:
    void clearSurface();

    int m_xMin = 0;
    int m_xMax = 0;
    int m_yMin = 0;
    int m_yMax = 0;
    int m_zMin = 0;
    int m_zMax = 0;
    QList<double> m_contourLevels;

    gsl_spline2d *m_spline2d = nullptr;
    // Exact extent of the surface; the integer bounds above may reach past it.
    double m_gridXMin = 0.0;
    double m_gridXMax = 0.0;
    double m_gridYMin = 0.0;
    double m_gridYMax = 0.0;

    bool m_elevationEnabled = false;
    ElevationProfile m_elevation;
    double m_elevationXMin = 0.0;
    double m_elevationXMax = 0.0;
};
