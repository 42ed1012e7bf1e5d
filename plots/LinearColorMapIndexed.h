// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qwt_color_map.h>

// Colour map of the contour map: dark cyan through cyan, green and yellow
// to red, looked up from an indexed colour table.
class LinearColorMapIndexed : public QwtLinearColorMap
{
public:
    LinearColorMapIndexed();
};
