// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PhysicalInversionSettings.h"

class QSettings;

// The physical inversion's settings in "parameters.ini": their own group
// [PhysicalInversion] beside the transforms' keys, which are never read or
// written here. Absent or unreadable keys take the record's defaults.
class PhysicalInversionIni
{
public:
    static PhysicalInversionSettings load(const QSettings &settings);
    // Writes the keys the user chooses (not the station range, the table or
    // the thread count, which belong to the run) and syncs the file.
    static void save(QSettings &settings, const PhysicalInversionSettings &value);
};
