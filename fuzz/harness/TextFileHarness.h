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
