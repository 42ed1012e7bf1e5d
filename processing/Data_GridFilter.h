// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QVector>

#include "DataType_ResultData.h"
#include "InvParam.h"

// Resamples the stations' resistivity-depth curves of one section on common
// depth levels (from the section top down to the target depth), smooths every
// level across the stations with a raised-cosine window that widens with
// depth, and blanks the cells above each station's own top. One instance per
// section; the last result stays in m_gridResults.
class Data_GridFilter : public QObject
{
    Q_OBJECT

public:
    // Value of a grid cell above a station's own top (no data).
    static constexpr double NoDataValue = 1e-18;

    explicit Data_GridFilter(QObject *parent = nullptr);

    // Gridded, smoothed and clipped records, one per station that could be
    // gridded, in input order (also left in m_gridResults). pattern is a
    // GridPattern; length the fixed spacing or the recursive growth base.
    QList<DataType_ResultData> buildSection(const QList<DataType_ResultData> &results,
                                            const InvParam &param, int pattern, double length);

    // Fills m_gridResults with every record resampled on the common levels.
    // A record that cannot be interpolated (no finite nodes, fewer than two
    // distinct depths) is left out.
    void regridResults(QList<DataType_ResultData> results, const InvParam &param, int pattern,
                       double length);

    // Smooths every row of matrix[level][station] but the top one in place,
    // left to right, each new value already feeding the next station's sum.
    // A row whose window width is not positive (SmoothParam 0) stays as it is.
    void smoothRows(QVector<QVector<double> > &matrix, double smoothParam,
                    const QVector<double> &levels, const QVector<double> &names) const;

    // Raised-cosine weight of station b seen from station a: 1 at distance 0,
    // falling to 0 at distance width and beyond.
    double hannWeight(double a, double b, double width) const;

    const QList<DataType_ResultData> &gridResults() const { return m_gridResults; }

private:
    QList<DataType_ResultData> m_gridResults;
    // Index of the input record each entry of m_gridResults came from.
    QVector<int> m_sourceIndex;
};
