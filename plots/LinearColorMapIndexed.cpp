// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinearColorMapIndexed.h"

LinearColorMapIndexed::LinearColorMapIndexed()
    : QwtLinearColorMap(Qt::darkCyan, Qt::red, QwtColorMap::Indexed)
{
    // All three stops lie in the lowest 40% of the range, and above that the map runs yellow to
    // red.
    addColorStop(0.05, Qt::cyan);
    addColorStop(0.2, Qt::green);
    addColorStop(0.4, Qt::yellow);
}
