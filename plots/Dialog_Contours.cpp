// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_Contours.h"
#include "ui_Dialog_Contours.h"

#include "FigureExport.h"
#include "IdwSearchRadius.h"
#include "QContourPlot.h"

#include <QDebug>
#include <QHBoxLayout>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>

#include <algorithm>
#include <cmath>
#include <mutex>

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

void Dialog_Contours::onGetContoursData(QList<DataType_ResultData> &result2DdataList, InvParam param)
{
    m_results = result2DdataList;
    computeGrid();
    m_contourPlot->setContourData(&m_gridX, &m_gridY, &m_gridZ, param);
}

void Dialog_Contours::computeGrid()
{
    qDebug() << "on_actionIDW_triggerd" << 1;
    m_gridX.clear();
    m_gridY.clear();
    m_gridZ.clear();
    m_grid.clear();

    QVector<double> xs, ys, zs;
    for (const DataType_ResultData &record : qAsConst(m_results)) {
        const int n = std::min(record.depthList.size(), record.resistivityList.size());
        for (int j = 0; j < n; ++j) {
            const double x = record.pointName, y = record.depthList[j], z = record.resistivityList[j];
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
    const double columns = std::trunc((x1 - x0) / cellSize) + 1.0;
    const double rows = std::trunc((y1 - y0) / cellSize) + 1.0;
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
        xs[k] -= x0;
        ys[k] -= y0;
    }
    // GDAL puts its nodes at pixel centres: an extent half a cell wider on
    // each side puts node (i, j) exactly at (x0 + 5 i, y0 + 5 j).
    const double half = cellSize / 2.0;
    const double extentXMin = -half, extentXMax = cellSize * (nx - 1) + half;
    const double extentYMin = -half, extentYMax = cellSize * (ny - 1) + half;

    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });

    // Each node is weighed from its 64 nearest points (at least 8), the
    // limits of the options. GDAL applies them only within a search
    // radius; the radius below holds the 64 nearest points of every node,
    // so the result does not depend on it, and the work grows with the
    // nodes, not with nodes times points.
    const double radius = IdwSearchRadius::covering(xs, ys, nx, ny, cellSize, maxPoints);
    GDALGridInverseDistanceToAPowerNearestNeighborOptions options{};
    options.nSizeOfStructure = sizeof(options);
    options.dfPower = 2.0;
    options.dfRadius = radius * (1.0 + 1e-9) + cellSize * 1e-9;
    options.dfSmoothing = 0.0;
    options.nMaxPoints = maxPoints;
    options.nMinPoints = minPoints;
    options.dfNoDataValue = 3.0;

    m_grid.resize(nx * ny);
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const CPLErr err = GDALGridCreate(GGA_InverseDistanceToAPowerNearestNeighbor, &options,
                                      static_cast<GUInt32>(xs.size()), xs.constData(), ys.constData(),
                                      zs.constData(), extentXMin, extentXMax, extentYMin, extentYMax,
                                      static_cast<GUInt32>(nx), static_cast<GUInt32>(ny), GDT_Float64,
                                      m_grid.data(), nullptr, nullptr);
    CPLPopErrorHandler();
    if (err != CE_None) {
        qDebug() << "on_actionIDW_triggerd: gridding failed:" << CPLGetLastErrorMsg();
        m_grid.clear();
        return;
    }
    qDebug() << "on_actionIDW_triggerd" << 3;

    m_gridX.resize(nx);
    for (int i = 0; i < nx; ++i)
        m_gridX[i] = x0 + cellSize * i;
    m_gridY.resize(ny);
    for (int j = 0; j < ny; ++j)
        m_gridY[j] = y0 + cellSize * j;
    m_gridZ = m_grid; // GDAL already stores row j (from the bottom) at j * nx
    qDebug() << nx;
    qDebug() << "yMax: " << m_gridY.last();

    // Keep one data unit equally long across and down.
    const double xr = x1 - x0;
    const double yr = y1 - y0;
    if (xr <= 0.0 || yr <= 0.0) {
        resize(1200, 720);
        return;
    }
    const double U = xr * 720.0 / yr;
    const double V = yr * 1200.0 / xr;
    if (U > 1200.0)
        resize(1220, static_cast<int>(V));
    else if (V > 720.0)
        resize(static_cast<int>(U) + 20, 720);
    else
        resize(1200, 720);
}
