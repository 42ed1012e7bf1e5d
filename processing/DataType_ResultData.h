// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMetaType>
#include <QVector>

// One station's inversion result: depths (0 or negative, elevations after
// terrain correction) paired by index with resistivities.
struct DataType_ResultData
{
    double pointName = 0.0;
    QVector<double> depthList;
    QVector<double> resistivityList;
};

Q_DECLARE_METATYPE(DataType_ResultData)
