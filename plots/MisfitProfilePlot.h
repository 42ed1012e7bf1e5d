// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MisfitProfile.h"
#include "ValueReadout.h"

#include <QList>
#include <QPointer>

#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;
class QwtPlotLegendItem;
class QwtScaleWidget;

// The misfit chi of a line's station models, drawn under the model section
// on the same station axis: one point per station with a model (filled: the
// fit converged; a triangle: it stopped at the iteration limit or stalled
// above the target; ringed: an unsaved model of edited channels), a line
// through neighbouring stations that have one and a gap where a station has
// none, chi on a logarithmic axis with the target chi = 1 marked. Reads out
// station and chi under the mouse.
class MisfitProfilePlot : public QwtPlot, public ValueReadout
{
    Q_OBJECT

public:
    explicit MisfitProfilePlot(QWidget *parent = nullptr);
    ~MisfitProfilePlot() override;

    // The line's stations (positions as named); models are matched to them.
    void setStations(const QVector<double> &positionsM);
    // The stored models of the line.
    void setModels(const QVector<StationModel> &models);
    // The shown station's model computed from unsaved values (an invalid one,
    // or the stored one, shows the stored models alone).
    void setPendingModel(const StationModel &model);
    // The horizontal axis follows the section's: same range, same ticks,
    // whatever sets them.
    void followStationAxisOf(QwtPlot *section);

    const MisfitProfile &profile() const { return m_profile; }
    // The curves drawn: a line per run of modelled stations, then the
    // markers of converged, stopped and unsaved fits (tests read them).
    const QList<QwtPlotCurve *> &runCurves() const { return m_runCurves; }
    QwtPlotCurve *convergedCurve() const { return m_converged; }
    QwtPlotCurve *stoppedCurve() const { return m_stopped; }
    QwtPlotCurve *pendingCurve() const { return m_pending; }
    QwtPlotMarker *targetLine() const { return m_target; }

    QWidget *readoutWidget() const override;
    QString readoutAt(const QPoint &pos) const override;

private:
    void rebuild();
    void followSection();

    QVector<double> m_positions;
    QVector<StationModel> m_models;
    StationModel m_pendingModel;
    MisfitProfile m_profile;

    QList<QwtPlotCurve *> m_runCurves;
    QwtPlotCurve *m_converged;
    QwtPlotCurve *m_stopped;
    QwtPlotCurve *m_pending;
    QwtPlotMarker *m_target;
    QwtPlotLegendItem *m_legend;
    QPointer<QwtPlot> m_section;
};
