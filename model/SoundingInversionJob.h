// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LineInversionJob.h"
#include "PhysicalInversionSettings.h"
#include "SoundingFile.h"

#include <QStringList>

// The soundings of a sounding file as a job for PhysicalInversionRunner::compute:
// in file order, laterally constrained unless settings.lateral is false, with
// the distances between consecutive soundings from x_m, y_m. Each sounding's
// gates are its used ones with a positive datum inside the settings' time
// range (window centres); a gate's standard error combines the file's std
// with the settings' noise floor. The data stay in the file's unit: the
// stations' values are volts of a 1 A, 1 m^2 system (gain and channel scale 1).
// A model's pointId is the index of its sounding in the file, its
// stationName the distance along the file's soundings (m), for the section.
class SoundingInversionJob
{
public:
    static LineInversionJob build(const SoundingFile &file, const PhysicalInversionSettings &settings);
    // The soundings' names, by file index (a model's pointId).
    static QStringList names(const SoundingFile &file);
};
