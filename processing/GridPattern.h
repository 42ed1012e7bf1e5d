// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// Level pattern of a resistivity section grid. The accompanying number is the
// level spacing (FixedGrid) or the growth base of the steps (RecursiveGrid).
enum GridPattern {
    FixedGrid = 0,
    RecursiveGrid = 1
};

Q_DECLARE_METATYPE(GridPattern)
