// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The survey's lines and stations as the index tree names them, read straight
// from the survey tables (read only): to find a station from a coordinates
// file's line and station numbers, and to name a point ID in an export.
// Lines and stations in the order of their IDs (the tree's order).
class SurveyStations
{
public:
    struct Station {
        int pointId = -1;
        double name = 0.0;
        bool used = true;
    };
    struct Line {
        int lineId = -1;
        double name = 0.0;
        QVector<Station> stations;
    };

    // False with a reason when the survey tables cannot be read.
    bool read(const QSqlDatabase &db, QString *error);

    const QVector<Line> &lines() const { return m_lines; }
    // The number as the tree shows it ("3", "102.5").
    static QString label(double name);

    // The point of a line and station given as text (a label or any spelling
    // of the same number): its ID, or -1 with a reason (no such line, no such
    // station, two stations of that number).
    int find(const QString &line, const QString &station, QString *error) const;

    // Line and station of a point; false when the point is not in the survey.
    bool locate(int pointId, double *lineName, double *stationName) const;

private:
    const Line *findLine(const QString &text) const;

    QVector<Line> m_lines;
    QHash<int, QPair<int, int>> m_byPoint; // point ID -> (line index, station index)
};
