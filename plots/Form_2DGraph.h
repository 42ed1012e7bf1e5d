// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SectionResult.h"

#include "DataType_ResultData.h"
#include "InvParam.h"
#include "StationModel.h"

#include <QList>
#include <QVector>
#include <QWidget>

class Graph_IsoLine;
class MisfitProfilePlot;
class ModelSectionPlot;
class PlotMatrix;
class QButtonGroup;
class QToolButton;
class QGridLayout;
class QwtPlot;
class QwtPlotCurve;

namespace Ui {
class Form_2DGraph;
}

// Line view: the raw multi-channel profile of a whole line above its
// resistivity section, in one aligned column so that a station lies at the
// same horizontal position in both plots.
class Form_2DGraph : public QWidget
{
    Q_OBJECT

public:
    explicit Form_2DGraph(QWidget *parent = nullptr);
    ~Form_2DGraph() override;

    QwtPlot *profilePlot() const { return m_profilePlot; }
    Graph_IsoLine *isoLine() const { return m_isoLine; }
    PlotMatrix *plotMatrix() const { return m_plotMatrix; }
    // Curves of the last drawing: one per channel, then the bottom-depth marks.
    const QList<QwtPlotCurve *> &profileCurves() const { return m_profileCurves; }
    // The plots that can be saved as figures (profile, the section shown and,
    // under the model section, the misfit profile).
    QList<QWidget *> figures() const;

    // The lower plot shows the transform section or the model section of the
    // line; the switch at its top left corner chooses.
    ModelSectionPlot *modelPlot() const { return m_modelPlot; }
    // The misfit of each station's model, under the model section.
    MisfitProfilePlot *misfitPlot() const { return m_misfitPlot; }
    QToolButton *transformSectionButton() const { return m_transformButton; }
    QToolButton *modelSectionButton() const { return m_modelButton; }
    bool isModelSectionShown() const { return m_modelShown; }
    void showModelSection(bool model);
    // The physical models of the line on display (terrain as the transform
    // section uses it; empty when the terrain correction is off).
    void setLineModels(const QVector<StationModel> &models, const QVector<QPointF> &terrain);

signals:
    void sectionKindChanged(bool modelShown);

public slots:
    // Draws a line's section: its channels (matrix, times, names), the
    // bottom of each station's inversion (minTopo) and the gridded section.
    void onGraph2DCoutour(const SectionResult &section, InvParam param);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepTitleClearOfSwitch(QwtPlot *plot);

    Ui::Form_2DGraph *ui;
    QwtPlot *m_profilePlot;
    QList<QwtPlotCurve *> m_profileCurves;
    PlotMatrix *m_plotMatrix;
    Graph_IsoLine *m_isoLine;
    QGridLayout *m_layout;
    ModelSectionPlot *m_modelPlot;
    MisfitProfilePlot *m_misfitPlot;
    QWidget *m_sectionSwitch;
    QToolButton *m_transformButton;
    QToolButton *m_modelButton;
    bool m_modelShown = false;
};
