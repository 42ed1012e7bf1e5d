// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Fuzzed calibration files: written as "calibrate-fuzz" into the working
// directory, which must be a scratch directory, then loaded and applied to
// a fixed decay. Also checks the field splitter on every line.
void runCalibrationHarness(const uint8_t *data, size_t size);

// Fuzzed topography files: read from memory, sorted, checked for duplicate
// mileages.
void runTopographyHarness(const uint8_t *data, size_t size);

// Fuzzed sounding files: read for the inversion and for the forward model;
// a refused file names its line and keeps nothing, an accepted one holds
// only finite, positive system values and gates, is written back and read
// again to the same soundings, and becomes an inversion job of usable
// soundings only.
void runSoundingFileHarness(const uint8_t *data, size_t size);
