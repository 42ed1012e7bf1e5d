// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"
#include "InvParam.h"

#include <QList>
#include <QObject>

class Graph_IsoLine;

// Redraws a resistivity section from freshly gridded results; called
// directly by the point view when it saves (no signals, no state).
class CoutourDataUpdate : public QObject
{
    Q_OBJECT

public:
    explicit CoutourDataUpdate(QObject *parent = nullptr);

    void updateContour(Graph_IsoLine *plot, const QList<DataType_ResultData> &results, InvParam param,
                       bool invertedDepthAxis);
};
