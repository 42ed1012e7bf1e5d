// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// Time-window table selector. The values are combo box indexes and pick the
// channel columns of a point, so they must never change.
enum TEMSampleMODES {
    SAMPLE_OV18 = 0,
    SAMPLE_LOG10 = 1,
    SAMPLE_LOG20 = 2
};

Q_DECLARE_METATYPE(TEMSampleMODES)
