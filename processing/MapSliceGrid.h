// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

// Grids one value per station (a depth or elevation slice of the models) onto
// a regular map grid by inverse-distance weighting (Shepard 1968, eq. 1): each
// node takes the weighted mean of its nearest stations that have a value,
// weight 1 / d^power. A node is masked (NaN) when its nearest station lies
// farther than maxDistanceM, or when that station has no value (no model, or
// the slice lies below its depth of investigation): a hole in the data stays a
// hole instead of being filled from stations farther away. A node that
// coincides with a station takes its value. The neighbours come from an exact
// k-d tree search (nanoflann). GUI-free, reentrant; coordinates in m.
class MapSliceGrid
{
public:
    // Nodes at (xMinM + i * cellM, yMinM + j * cellM), i < columns, j < rows;
    // row 0 is the southern one (smallest northing); node (i, j) is stored at
    // j * columns + i. As a raster, each node is the centre of its cell.
    struct Geometry {
        double xMinM = 0.0;
        double yMinM = 0.0;
        double cellM = 1.0;
        int columns = 0;
        int rows = 0;

        double x(int i) const { return xMinM + cellM * i; }
        double y(int j) const { return yMinM + cellM * j; }
        bool isValid() const { return columns > 0 && rows > 0 && cellM > 0.0; }
        // The grid of cellM over the stations' extent widened by marginM on
        // every side, its nodes on multiples of cellM; invalid when there are no stations or the grid would
        // exceed maxNodes (then choose a larger cell).
        static Geometry covering(const QVector<double> &xs, const QVector<double> &ys, double cellM,
                                 double marginM, qint64 maxNodes = 16 * 1024 * 1024);
    };

    struct Options {
        int neighbours = 8;        // stations with a value weighed per node
        double power = 2.0;        // inverse-distance exponent
        double maxDistanceM = 0.0; // mask beyond this distance from the nearest station; <= 0: no mask
    };

    // values: NaN for a station without a value at the slice. Returns the
    // grid (columns * rows), NaN where masked; empty when geometry is invalid.
    static QVector<double> compute(const QVector<double> &xs, const QVector<double> &ys,
                                   const QVector<double> &values, const Geometry &geometry,
                                   const Options &options);

    // Sensible defaults from the station layout: the median distance from a
    // station to its nearest neighbour (the station spacing along a line), and
    // a mask distance that bridges the gap between neighbouring lines but not
    // much more (0.6 times the median distance to the nearest station that is
    // not on the same line, at least twice the station spacing). lineOf
    // gives each station's line (any integer key). 0 with fewer than 2 stations.
    static double stationSpacing(const QVector<double> &xs, const QVector<double> &ys);
    static double suggestedMaxDistance(const QVector<double> &xs, const QVector<double> &ys,
                                       const QVector<int> &lineOf);
};
