// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

// Inverse-distance-squared gridding of scattered points (Shepard 1968,
// eq. 1, power 2): each node takes the weighted mean of its maxPoints
// nearest points, weight 1 / d^2; a node closer than 1e-13 squared units to
// a point takes that point's value; any other node weighed from fewer than
// minPoints points gets noData. The nearest points come from an exact k-d tree
// search (nanoflann), so the work grows with nodes times log(points).
// Nodes lie at (cell * i, cell * j), i < columns, j < rows, in the points'
// coordinates; row j is stored at j * columns. GUI-free, reentrant.
class IdwGrid
{
public:
    struct Limits {
        int maxPoints = 64;
        int minPoints = 8;
        double noData = 3.0;
    };

    static QVector<double> compute(const QVector<double> &xs, const QVector<double> &ys, const QVector<double> &zs,
                                   int columns, int rows, double cell, const Limits &limits);
};
