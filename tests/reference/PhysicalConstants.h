// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Physics {
// Magnetic permeability of free space (H/m); the earth is taken as non-magnetic.
constexpr double Mu0 = 4.0e-7 * 3.14159265358979323846;
}
