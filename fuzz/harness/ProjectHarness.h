// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// First-time processing of a mutated small project. The fuzz input is a
// program of edits (blobs cut, reversed or replaced, numbers and texts put
// into any column, rows deleted or duplicated, the calibration number and
// file rewritten) applied with SQL to a fresh copy of a generated survey;
// the project is then loaded and its new stations processed as on opening,
// and every line's section is built and inverted.
class ProjectHarness
{
public:
    // Generates the survey and its calibration file into dir, which becomes
    // the working directory (the calibration file is looked up there).
    static bool setUp(const QString &dir);
    static void run(const uint8_t *data, size_t size);
};
