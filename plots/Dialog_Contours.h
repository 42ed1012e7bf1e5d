// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"
#include "InvParam.h"

#include <QDialog>
#include <QList>
#include <QVector>

class ModelSectionData;
class QContourPlot;

namespace Ui {
class Dialog_Contours;
}

// Non-modal contour map of the last processed line: the gridded station
// results are interpolated by inverse distance weighting onto a regular grid
// of 5 x 5 units and drawn as a colour image with contour lines. The window
// is sized so that one unit is equally long across and down.
class Dialog_Contours : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_Contours(QWidget *parent = nullptr);
    ~Dialog_Contours() override;

    static constexpr double cellSize = 5.0;

    const QList<DataType_ResultData> &results() const { return m_results; }
    // Grid of the last call: column and row coordinates, values row by row.
    const QVector<double> &gridX() const { return m_gridX; }
    const QVector<double> &gridY() const { return m_gridY; }
    const QVector<double> &gridZ() const { return m_gridZ; }
    QContourPlot *contourPlot() const { return m_contourPlot; }

    // Shows the physical models of the line instead of the transform grid.
    void showModelSection(const ModelSectionData &section, InvParam param);

public slots:
    void onGetContoursData(const QList<DataType_ResultData> &result2DdataList, InvParam param);

private:
    void computeGrid();

    Ui::Dialog_Contours *ui;
    QList<DataType_ResultData> m_results;
    QContourPlot *m_contourPlot;
    QVector<double> m_gridX;
    QVector<double> m_gridY;
    QVector<double> m_gridZ;
    QVector<double> m_grid;
};
