// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_Contours.h"
#include "ui_Dialog_Contours.h"

#include "FigureExport.h"
#include "IdwGrid.h"
#include "QContourPlot.h"

#include <QDebug>
#include <QHBoxLayout>


#include <algorithm>
#include <cmath>

namespace {

// Larger grids come only from nonsensical station names or depths.
constexpr double maxGridNodes = 20e6;

// The gridding's limits on the scatter points weighed for one node.
constexpr int maxPoints = 64;
constexpr int minPoints = 8;

} // namespace

Dialog_Contours::Dialog_Contours(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog_Contours)
{
    ui->setupUi(this);
    // The plot is parented to the dialog and placed in a layout created here; the save action lets
    // the figure be exported under its title.
    m_contourPlot = new QContourPlot(this);
    setModal(false);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_contourPlot);
    FigureExport::addSaveAction(m_contourPlot, tr("等值线图"));
}

Dialog_Contours::~Dialog_Contours()
{
    delete ui;
}

void Dialog_Contours::onGetContoursData(const QList<DataType_ResultData> &result2DdataList, InvParam param)
{
    m_results = result2DdataList;
    computeGrid();
    // The plot receives the addresses of the member grids, which computeGrid refills in place on
    // each call and leaves empty when it fails.
    m_contourPlot->setContourData(&m_gridX, &m_gridY, &m_gridZ, param);
}

void Dialog_Contours::showModelSection(const ModelSectionData &section, InvParam param)
{
    // The section is drawn with the same cell size the transform grid uses.
    m_contourPlot->setModelSection(section, cellSize, param);
}

void Dialog_Contours::computeGrid()
{
    qDebug() << "on_actionIDW_triggerd" << 1;
    m_gridX.clear();
    m_gridY.clear();
    m_gridZ.clear();
    // All four grids are cleared first, so an empty or refused computation leaves no stale grid
    // behind.
    m_grid.clear();

    QVector<double> xs, ys, zs;
    for (const DataType_ResultData &record : qAsConst(m_results)) {
        // Depths and resistivities are paired by index up to the shorter list; the station's
        // pointName is the x of all its pairs.
        const int n = std::min(record.depthList.size(), record.resistivityList.size());
        for (int j = 0; j < n; ++j) {
            const double x = record.pointName, y = record.depthList[j], z = record.resistivityList[j];
            // A triple with any non-finite value is dropped whole, which keeps the three vectors
            // the same length.
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
                xs.append(x);
                ys.append(y);
                zs.append(z);
            }
        }
    }
    if (xs.isEmpty()) {
        qDebug() << "on_actionIDW_triggerd: no points to grid";
        return;
    }

    const double x0 = std::floor(*std::min_element(xs.cbegin(), xs.cend()));
    const double x1 = std::ceil(*std::max_element(xs.cbegin(), xs.cend()));
    const double y0 = std::floor(*std::min_element(ys.cbegin(), ys.cend()));
    const double y1 = std::ceil(*std::max_element(ys.cbegin(), ys.cend()));
    // The bounds are widened to whole units. For x from 3.2 to 47.9 the range becomes 3 to 48,
    // giving 45 / 5 + 1 = 10 columns at 3, 8, ..., 48.
    const double columns = std::trunc((x1 - x0) / cellSize) + 1.0;
    const double rows = std::trunc((y1 - y0) / cellSize) + 1.0;
    // The node count is checked in double arithmetic before any conversion to int, so huge ranges
    // cannot overflow it.
    if (columns * rows > maxGridNodes) {
        qDebug() << "on_actionIDW_triggerd: grid of" << columns << "x" << rows << "nodes refused";
        return;
    }
    const int nx = static_cast<int>(columns);
    const int ny = static_cast<int>(rows);
    qDebug() << "on_actionIDW_triggerd" << 2;

    // Gridding in coordinates relative to the grid origin keeps the
    // distances small and exact.
    for (int k = 0; k < xs.size(); ++k) {
        // Only these copies are shifted; the node coordinates built below add x0 and y0 back.
        xs[k] -= x0;
        ys[k] -= y0;
    }
    // Each node is weighed from its 64 nearest points (at least 8), the
    // limits of the gridding options.
    IdwGrid::Limits limits;
    limits.maxPoints = maxPoints;
    limits.minPoints = minPoints;
    limits.noData = 3.0;
    m_grid = IdwGrid::compute(xs, ys, zs, nx, ny, cellSize, limits);
    qDebug() << "on_actionIDW_triggerd" << 3;

    m_gridX.resize(nx);
    for (int i = 0; i < nx; ++i)
        m_gridX[i] = x0 + cellSize * i;
    m_gridY.resize(ny);
    for (int j = 0; j < ny; ++j)
        m_gridY[j] = y0 + cellSize * j;
    m_gridZ = m_grid; // row j (from the bottom) at j * nx
    qDebug() << nx;
    qDebug() << "yMax: " << m_gridY.last();

    // Keep one data unit equally long across and down.
    const double xr = x1 - x0;
    const double yr = y1 - y0;
    // A line with a single station or a single depth has a zero range. The dialog then takes its
    // default size, with the grid already computed.
    if (xr <= 0.0 || yr <= 0.0) {
        resize(1200, 720);
        return;
    }
    // U is the width that 720 pixels of height need at equal scale, and V is the height that 1200
    // pixels of width need. With 200 units across and 60 down, U = 2400 is too wide, so the dialog
    // becomes 1220 by 360. With 60 across and 200 down, V = 4000, so it becomes 236 by 720.
    const double U = xr * 720.0 / yr;
    const double V = yr * 1200.0 / xr;
    if (U > 1200.0)
        resize(1220, static_cast<int>(V));
    else if (V > 720.0)
        resize(static_cast<int>(U) + 20, 720);
    else
        resize(1200, 720);
}
