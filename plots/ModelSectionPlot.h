// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModelSectionData.h"
#include "ResistivityColorScale.h"
#include "ValueReadout.h"

#include <qwt_plot.h>

class ModelSectionItem;

// The model section of a line: the stations' layered models as columns,
// elevation upwards, with a logarithmic colour bar in ohm-m at fixed 1-3-10
// ticks, the DOI as a dashed line with everything below it faded, stale
// models hatched. Shown by the line view in place of the transform section.
// Reads out station, elevation, depth and resistivity under the mouse.
class ModelSectionPlot : public QwtPlot, public ValueReadout
{
    Q_OBJECT

public:
    explicit ModelSectionPlot(QWidget *parent = nullptr);
    ~ModelSectionPlot() override;

    // Shows the models (any order); terrain as ModelSectionData takes it.
    void setModels(const QVector<StationModel> &models, const QVector<QPointF> &terrain = QVector<QPointF>());
    const ModelSectionData &section() const;
    const ResistivityColorScale &colorScale() const;
    ModelSectionItem *item() const { return m_item; }

    QWidget *readoutWidget() const override;
    QString readoutAt(const QPoint &pos) const override;

private:
    ModelSectionItem *m_item;
};
