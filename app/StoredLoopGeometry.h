// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class LibKIVO;

// The loop geometry a project holds for its first work set (or, without one,
// its project row), as the settings dialog shows it before the user edits it.
// Lengths in metres, area in square metres. Caller's thread (the session's).
struct StoredLoopGeometry
{
    double loopSideM = 0.0;
    double loopWidthM = 0.0;
    double turns = 0.0;
    double rxAreaM2 = 0.0;
    double gain = 0.0;
    QString source; // "work set N", "project row" or empty when nothing is stored

    // Reads the session; an empty record without a session or rows.
    static StoredLoopGeometry read(LibKIVO *kivo);
    // Names (column names of the file) of the fields that are missing (<= 0).
    QStringList missingFields() const;
};
