// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InvParam.h"

class QSettings;

// The inversion parameter record as the program starts it: six values from
// "parameters.ini" (absent or non-numeric values read 0), the rest fixed.
class ParameterSettings
{
public:
    static InvParam load(const QSettings &settings);
};
