// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

// The search radius that lets inverse-distance gridding with a limit of k
// points see the k nearest scatter points of every grid node: the largest
// distance from a node to its k-th nearest point (k is capped at the number
// of points). Nodes lie at (cell * i, cell * j) for i < columns, j < rows, in
// the coordinates of the points. Linear in nodes and points: the points are
// bucketed and each node searches outward ring by ring. GUI-free.
class IdwSearchRadius
{
public:
    // 0 without points or nodes.
    static double covering(const QVector<double> &xs, const QVector<double> &ys, int columns, int rows, double cell,
                           int k);
};
