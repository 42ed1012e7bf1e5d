// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InvParam.h"
#include "ValueReadout.h"

#include <QVector>

#include <memory>

#include <qwt_plot.h>

class ModelSectionData;
class QwtPlotItem;
class QwtPlotSpectrogram;
class QSpectrogramData;

// Contour map of a line: a colour image of the gridded results with 25
// contour lines and a colour bar on the right. The image is rendered with
// as many threads as Qwt sees fit. Reads out station, elevation (or depth)
// and resistivity under the mouse.
class QContourPlot : public QwtPlot, public ValueReadout
{
    Q_OBJECT

public:
    explicit QContourPlot(QWidget *parent = nullptr);
    ~QContourPlot() override;

    // Grid as for QSpectrogramData::setData; the plot keeps its own copy.
    void setContourData(const QVector<double> *x, const QVector<double> *y, const QVector<double> *z, InvParam param);

    // The physical models of a line: log10 of the resistivity on a grid of
    // the cell size, in the colours and 1-3-10 colour bar of the model
    // section; terrain blanking as param says.
    void setModelSection(const ModelSectionData &section, double cellSize, InvParam param);
    bool showsModel() const { return m_showsModel; }

    QwtPlotSpectrogram *spectrogram() const { return m_spectrogram; }
    // The DOI line and veil over a model (null before the first model).
    QwtPlotItem *doiOverlay() const { return m_doi; }
    // The data shown, or null before the first setContourData.
    const QSpectrogramData *contourData() const;

    QWidget *readoutWidget() const override;
    QString readoutAt(const QPoint &pos) const override;

private:
    QwtPlotSpectrogram *m_spectrogram;
    bool m_showsModel = false;
    // The models shown (read out in ohm-m, not from the drawn log scale).
    std::unique_ptr<ModelSectionData> m_model;
    QwtPlotItem *m_doi = nullptr; // the model's DOI and veil
};
