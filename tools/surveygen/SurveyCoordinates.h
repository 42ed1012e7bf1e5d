// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SurveyPlan.h"

#include <QString>

// Map coordinates for a generated survey, as a field crew's GPS file would
// give them: parallel lines in UTM zone 15N (EPSG:32615), striking 60 degrees
// east of north, lineSpacing apart; a station's place along its line is its
// number (the mileage) in metres; elevations follow the plan's topography,
// rising 1.5 m from line to line, with a few decimetres of GPS scatter.
// Written in the workstation's coordinates format (line,station,easting_m,
// northing_m,elevation_m with a "# crs:" line). Deterministic for a plan.
class SurveyCoordinates
{
public:
    static constexpr int kEpsg = 32615;
    static constexpr double kOriginEastingM = 512340.0;
    static constexpr double kOriginNorthingM = 4187650.0;
    static constexpr double kStrikeDeg = 60.0;

    static void position(const SurveyPlan &plan, int line, int station, double *eastingM, double *northingM);
    static bool write(const SurveyPlan &plan, const QString &path, QString *error);
};
