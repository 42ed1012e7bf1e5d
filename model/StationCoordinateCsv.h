// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationCoordinate.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class SurveyStations;

// The station coordinates file, comma-separated, one station a row:
//   # crs: EPSG:32615
//   line,station,easting_m,northing_m,elevation_m
//   1,100,500010.5,4100020.25,312.4
// line and station are the numbers the index tree shows; easting, northing
// and elevation in m in the projected system of the EPSG code (elevation may
// be empty). Other lines starting with '#' and empty lines are ignored; the
// header row is optional. The EPSG code comes from the "# crs:" line or from
// the caller (the command line); the caller's wins when both are given, so
// that a wrong header can be corrected without editing the file.
class StationCoordinateCsv
{
public:
    struct Parsed {
        QVector<StationCoordinate> coordinates;
        int epsg = 0;
        // Every problem, "line N: what" with N the file's line number (from 1);
        // nothing may be imported when this is not empty.
        QStringList errors;
    };

    static QString header();

    // Reads a whole file's text against the survey's stations. epsgOverride
    // > 0 replaces the file's "# crs:" code.
    static Parsed parse(const QByteArray &text, const SurveyStations &stations, int epsgOverride = 0);

    // Reads the file and, when it has no error, replaces the project's
    // coordinates with it in one transaction. False with every problem in
    // *errors and the project unchanged otherwise.
    static bool importFile(QSqlDatabase db, const QString &fileName, int epsgOverride, QStringList *errors,
                           int *imported = nullptr);

    // Writes the project's coordinates in the same format (readable by
    // importFile: a round trip). False with a reason, also when the project
    // has no coordinates.
    static bool exportFile(const QSqlDatabase &db, const QString &fileName, QString *error,
                           int *exported = nullptr);
    static QByteArray format(const QVector<StationCoordinate> &coordinates, int epsg,
                             const SurveyStations &stations);
};
