// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the turn-off a model was computed with came from.
enum class TurnOffSource {
    Unknown = 0,   // a model stored before the turn-off was recorded with it (a step)
    Settings = 1,  // the settings' linear ramp or step
    Recording = 2, // the fall the turn-off monitor recorded (DATA_SOFF)
};
