// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MapSliceGrid.h"
#include "ResistivityColorScale.h"
#include "SurveyMap.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotSpectrogram;

// The map view: the stations on their map coordinates (each line drawn
// through its stations), coloured by the model resistivity at a depth below
// the surface or at an elevation chosen with a slider, interpolated between
// stations on a grid (MapSliceGrid: inverse distance over the nearest
// stations by a nanoflann k-d tree), masked beyond a chosen distance from the
// nearest station and where the slice lies below the DOI. The colour scale
// is the model section's (ResistivityColorScale). The station under the
// mouse is named in the read-out; a click on a station emits
// stationActivated. GUI thread only.
class MapSliceView : public QWidget
{
    Q_OBJECT

public:
    explicit MapSliceView(QWidget *parent = nullptr);
    ~MapSliceView() override;

    void setSurvey(const SurveyMap &survey);
    const SurveyMap &survey() const { return m_survey; }

    // The slice: kind and level (m), and the mask distance (m, > 0).
    void setSlice(SurveyMap::SliceKind kind, double levelM);
    void setMaskDistance(double distanceM);
    SurveyMap::SliceKind sliceKind() const { return m_kind; }
    double level() const { return m_level; }
    double maskDistance() const { return m_maskDistance; }

    // The gridded slice shown now (log10 rho, NaN where masked) and its grid.
    const QVector<double> &grid() const { return m_grid; }
    const MapSliceGrid::Geometry &geometry() const { return m_geometry; }
    QwtPlot *plot() const { return m_plot; }
    QString readout() const;

    // The station nearest to the map point (m) within maxDistanceM; -1 when none.
    int stationNear(double eastingM, double northingM, double maxDistanceM) const;

signals:
    void stationActivated(int pointId, int lineId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildSlider();
    void updateLevelLabel();
    void regrid();

    SurveyMap m_survey;
    SurveyMap::SliceKind m_kind = SurveyMap::DepthBelowSurface;
    double m_level = 0.0;
    double m_maskDistance = 0.0;
    double m_levelFrom = 0.0, m_levelTo = 0.0;
    MapSliceGrid::Geometry m_geometry;
    QVector<double> m_grid;
    QVector<double> m_values;
    ResistivityColorScale m_scale;

    QwtPlot *m_plot = nullptr;
    QwtPlotSpectrogram *m_raster = nullptr;
    QwtPlotCurve *m_stationCurve = nullptr;
    QVector<QwtPlotCurve *> m_lineCurves;
    QComboBox *m_kindBox = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_levelLabel = nullptr;
    QDoubleSpinBox *m_maskBox = nullptr;
    QLabel *m_readout = nullptr;
    bool m_updating = false;
};
