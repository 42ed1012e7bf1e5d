// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoutourDataUpdate.h"

#include "Graph_IsoLine.h"

CoutourDataUpdate::CoutourDataUpdate(QObject *parent)
    : QObject(parent)
{
}

void CoutourDataUpdate::updateContour(Graph_IsoLine *plot, const QList<DataType_ResultData> &results, InvParam param,
                                      bool invertedDepthAxis)
{
    // A null plot is ignored; otherwise the whole redraw is left to drawSection with the same
    // arguments.
    if (!plot)
        return;
    plot->drawSection(results, param, invertedDepthAxis);
}
