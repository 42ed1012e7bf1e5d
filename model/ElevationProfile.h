// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QVector>

#include <gsl/gsl_spline.h>

// Terrain line of a survey line (elevation over position) used to blank
// everything above the ground in the section and the contour map.
// Evaluation keeps no lookup cache, so elevation() may be called from
// several render threads at once.
class ElevationProfile
{
public:
    ElevationProfile() = default;
    ~ElevationProfile();
    ElevationProfile(const ElevationProfile &) = delete;
    ElevationProfile &operator=(const ElevationProfile &) = delete;

    // Builds the line through the points, taken in order of x; non-finite
    // points and repeated x values (the first one wins) are skipped. Three or
    // more points give a cubic spline, two a straight line. Returns false,
    // and leaves no line, when fewer than two points remain.
    bool build(const QVector<QPointF> &points);
    void clear();

    bool isValid() const { return m_spline != nullptr; }
    double xMin() const { return m_xMin; }
    double xMax() const { return m_xMax; }

    // Elevation at x; NaN outside [xMin, xMax] or without a line.
    double elevation(double x) const;

private:
    gsl_spline *m_spline = nullptr;
    QVector<double> m_x;
    QVector<double> m_y;
    double m_xMin = 0.0;
    double m_xMax = 0.0;
};
