// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyCoordinates.h"

#include "SurveyRandom.h"

#include <QSaveFile>
#include <QTextStream>

#include <cmath>

void SurveyCoordinates::position(const SurveyPlan &plan, int line, int station, double *eastingM,
                                 double *northingM)
{
    // With a 60 degree strike, one metre along the line moves about 0.866 m east and 0.5 m north.
    const double strike = kStrikeDeg * M_PI / 180.0;
    // Along the strike: the mileage; across it (to its right): the line's offset.
    const double along = plan.stationName(station) - plan.pointNoStart;
    // Positive offsets go to the right of the strike, i.e. eastward and southward.
    const double across = line * plan.lineSpacing;
    *eastingM = kOriginEastingM + along * std::sin(strike) + across * std::cos(strike);
    *northingM = kOriginNorthingM + along * std::cos(strike) - across * std::sin(strike);
}

bool SurveyCoordinates::write(const SurveyPlan &plan, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream out(&file);
    out << "# crs: EPSG:" << kEpsg << '\n' << "line,station,easting_m,northing_m,elevation_m\n";
    // The stream depends only on plan.seed, so the same plan gives the same file; per station one
    // draw goes to elevation, then easting, then northing, and changing that order changes every
    // later value.
    SurveyRandom random(plan.seed ^ 0x636f6f72ULL);
    for (int line = 0; line < plan.lines; ++line) {
        for (int st = 0; st < plan.stations; ++st) {
            double e = 0.0, n = 0.0;
            position(plan, line, st, &e, &n);
            const double elevation = plan.stationElevation(st) + 1.5 * line + 0.3 * random.gaussian();
            out << QString::number(plan.lineName(line), 'g', 12) << ','
                << QString::number(plan.stationName(st), 'g', 12) << ','
                << QString::number(e + 0.2 * random.gaussian(), 'f', 2) << ','
                << QString::number(n + 0.2 * random.gaussian(), 'f', 2) << ','
                << QString::number(elevation, 'f', 2) << '\n';
        }
    }
    out.flush();
    // QSaveFile replaces path only on a successful commit, so on failure an existing file at path
    // is kept.
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
