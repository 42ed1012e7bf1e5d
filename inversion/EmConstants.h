// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace EmConstants {
// Magnetic permeability of free space, H/m: the classical defined value
// 4 pi 1e-7 (SI before 2019; the 2018 CODATA value differs by 5e-10).
// The earth is taken as non-magnetic.
constexpr double kMu0 = 4.0e-7 * 3.14159265358979323846;
} // namespace EmConstants
