// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DataType_ResultData.h"
#include "InvParam.h"
#include "ValueReadout.h"

#include <QList>

#include <qwt_plot.h>

class QwtPlotSpectrogram;

// Resistivity section plot: station position across, depth (or elevation)
// upwards, resistivity as colour. The raster is computed on demand by
// Graph_IsoLineData from the gridded station results. Reads out station,
// elevation (or depth) and resistivity under the mouse.
class Graph_IsoLine : public QwtPlot, public ValueReadout
{
    Q_OBJECT

public:
    explicit Graph_IsoLine(QWidget *parent = nullptr);
    ~Graph_IsoLine() override;

    // Shows the section of the gridded records. With elevationAxis the
    // largest depth is drawn at the top; otherwise the axis is turned over.
    void drawSection(const QList<DataType_ResultData> &data, InvParam param, bool elevationAxis);

    QwtPlotSpectrogram *spectrogram() const { return m_spectrogram; }

    QWidget *readoutWidget() const override;
    QString readoutAt(const QPoint &pos) const override;

private:
    QwtPlotSpectrogram *m_spectrogram;
};
