// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QVector>

// The transform inversion of one station's decay: resistivity (ohm-m) at
// each depth (m, negative downwards as the transform returns it), one pair
// per layer, in the transform's order.
struct PointTransform {
    QVector<double> depths;
    QVector<double> resistivities;
};

Q_DECLARE_METATYPE(PointTransform)
