// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PointTransform.h"
#include "SectionResult.h"
#include "StationDecay.h"
#include "StationEdits.h"

#include "DataType_ResultData.h"
#include "InvParam.h"
#include "Data_Line.h"
#include "KIVO_Collection.h"

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class Chart;
class ChannelMaskEdits;
class ChartView;
class CoutourDataUpdate;
class DecayEdits;
class DecayTransform;
class Form_Control;
class Graph_IsoLine;
class PlotMatrix;
class QGridLayout;
class QUndoStack;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotGrid;
class QwtPlotMarker;
class ResidualPlot;
class StationModelOverlay;

namespace QtCharts {
class QChart;
class QChartView;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;
}

namespace Ui {
class Form_1DGraph;
}

// Point view: the decay curve of one station (current channel values as
// draggable red points over the first-extracted values as a blue line, both on
// logarithmic axes), its one-dimensional inversion, the point control panel,
// and the raw profile and resistivity section of the neighbouring stations.
// It draws: a drag goes into the document's edit buffer (DecayEdits, through
// DecayEditCommand), and the transform, the profile and the section come back
// from DecayTransform. It computes nothing and writes nothing. GUI thread
// only; the vectors handed to the slots are copied.
class Form_1DGraph : public QWidget
{
    Q_OBJECT

public:
    explicit Form_1DGraph(QWidget *parent = nullptr);
    ~Form_1DGraph() override;

    // Read access for the main window and tests.
    Chart *chart() const { return m_chart; }
    ChartView *chartView() const { return m_chartView; }
    QtCharts::QLogValueAxis *decayAxisX() const { return m_decayAxisX; }
    QtCharts::QLogValueAxis *decayAxisY() const { return m_decayAxisY; }
    QtCharts::QScatterSeries *decayPoints() const { return m_decayPoints; }
    QtCharts::QLineSeries *decayLine() const { return m_decayLine; }
    QtCharts::QChart *invChart() const { return m_invChart; }
    QtCharts::QChartView *invChartView() const { return m_invChartView; }
    QtCharts::QValueAxis *invAxisX() const { return m_invAxisX; }
    QtCharts::QLogValueAxis *invAxisY() const { return m_invAxisY; }
    QtCharts::QScatterSeries *invPoints() const { return m_invPoints; }
    QGridLayout *gridLayout() const { return m_layout; }
    Form_Control *controlForm() const { return m_controlForm; }
    QwtPlot *profilePlot() const { return m_profilePlot; }
    Graph_IsoLine *isoLine() const { return m_isoLine; }
    PlotMatrix *plotMatrix() const { return m_plotMatrix; }
    QwtPlotMarker *profileMarker() const { return m_profileMarker; }
    QwtPlotMarker *sectionMarker() const { return m_sectionMarker; }
    const QList<QwtPlotCurve *> &profileCurves() const { return m_profileCurves; }
    // The shown station's column of the profile, the profile as edited and
    // the values as edited (from the edit buffer).
    int currentStationIndex() const;
    const QVector<QVector<double> > &sectionMatrix() const;
    const QVector<double> &editedValues() const;
    const InvParam &invParam() const;
    // The station's physical model over the decay and inversion charts.
    StationModelOverlay *modelOverlay() const { return m_modelOverlay; }
    // The normalised residuals of the station's model, under the decay chart.
    ResidualPlot *residualPlot() const { return m_residualPlot; }
    // The standard-error bars drawn on the decay chart, one per channel.
    const QList<QtCharts::QLineSeries *> &errorBars() const { return m_errorBars; }
    // Channel values dragged since the point was drawn (not saved yet).
    int unsavedChannelEdits() const;

    // The edit buffer and what follows it, the document's (set by the main
    // window); until then the view keeps its own, so that it works alone.
    void setDecayTransform(DecayTransform *transform);
    DecayTransform *decayTransform() const { return m_transform; }

    // The stack that takes the view's edits (channel drags, line moves, the
    // station's USE and renames) as undoable commands; set by the main
    // window. Panels of the view that edit take the same stack here.
    void setUndoStack(QUndoStack *stack);
    // The channel mask of the station on screen (set by the main window):
    // masked channels are drawn hollow; a right click (context menu) or the
    // M key over the decay chart masks or unmasks the nearest channel.
    void setChannelMask(ChannelMaskEdits *mask);
    // The hollow markers of the masked channels.
    QtCharts::QScatterSeries *maskedPoints() const { return m_maskedPoints; }
    // Masks or unmasks the decay chart's channel at index, undoably.
    void toggleChannelMask(int index);
    // Redraws the hollow markers over the masked channels.
    void drawMaskedChannels();
    QUndoStack *undoStack() const { return m_undoStack; }
    // The shown station's edits as Save writes them: the edited values, the
    // view's start time, USE and the name of the control panel.
    StationEdits editBuffer() const;
    // The plots that can be saved as figures (decay, inversion, profile, section).
    QList<QWidget *> figures() const;

signals:
    void PointUseChanged(bool pointuse, double staName);
    // The channel values on screen after a drag (times in microseconds).
    void decayEdited(const QVector<double> &timesUs, const QVector<double> &values);

public slots:
    void onRawDecayDataChanged(const StationDecay &decay);
    // The channel section of the station's neighbourhood (matrix, times,
    // names and turn-off times are read), the station at pointName.
    void onSectionLineGraph(const SectionResult &section, double pointName);
    void onGraphCoutour(const QList<DataType_ResultData> &data, QList<double> mintopolist, InvParam param);
    // A drag was released: the station's model follows (decayEdited) and
    // the transform, profile and section settle on the values.
    void onInvSeriesUpdated();
    // Redraws the profile's curves from the profile as edited.
    void updateSectionUI();
    // Has the section regridded now from the values as edited, as Save
    // grids it.
    void redrawSection();
    void DisplaySetting(bool allShow);
    // Fixes the decay axes at the given range (the time-window dialog); until
    // then they fit each station's data.
    void onChartAxisScaleChanged(double xmax, double xmin, double ymax, double ymin);
    bool decayAxesFitData() const { return m_fitDecayAxes; }
    // Draws each channel's standard error as a bar about its first-extracted
    // value (the stack), matched by channel time; empty arrays remove them.
    void setChannelErrors(const QVector<double> &timesUs, const QVector<double> &errors);

private slots:
    void onDecayDragged(const QVector<QPointF> &before, const QVector<QPointF> &after, int drag, bool lineMove);
    // The edit buffer changed: an undo or redo puts its values on screen.
    void onValuesChanged(const QVector<double> &values);
    void onPointTransformed(const PointTransform &transform, bool edited);
    void onSectionGridded(const QList<DataType_ResultData> &grid, const InvParam &param);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void stackDecayInversionAndControls();
    // The decay axes around every channel, the first-extracted curve, the
    // error bars and the predicted response, with a margin (or the fixed
    // range the user chose).
    void fitDecayAxes();
    void refreshLabelWidths();
    void fitDepthLabels();
    void drawInversion(const QVector<double> &resistivities, const QVector<double> &depths, bool wholeNumbers);
    void clearProfileCurves();
    QwtPlotCurve *newChannelCurve(int channel) const;
    // The decay points' values and times as shown.
    void shownDecay(QVector<double> *times, QVector<double> *values) const;
    // Moves the inversion's points in the series on screen (a drag step).
    void moveInversionPoints(const PointTransform &transform);
    // The mask changed: markers, and the station's model follows.
    void onMaskChanged();
    // The residual plot shows the overlay's model with the current mask.
    void drawResiduals();

    Ui::Form_1DGraph *ui;

    Chart *m_chart;
    ChartView *m_chartView;
    QtCharts::QLogValueAxis *m_decayAxisX;
    QtCharts::QLogValueAxis *m_decayAxisY;
    QtCharts::QScatterSeries *m_decayPoints;
    QtCharts::QLineSeries *m_decayLine;

    QtCharts::QChart *m_invChart;
    QtCharts::QChartView *m_invChartView;
    QtCharts::QValueAxis *m_invAxisX;
    QtCharts::QLogValueAxis *m_invAxisY;
    QtCharts::QScatterSeries *m_invPoints;

    QGridLayout *m_layout;
    Form_Control *m_controlForm;
    QwtPlot *m_profilePlot;
    QwtPlotGrid *m_profileGrid = nullptr;
    QList<QwtPlotCurve *> m_profileCurves;
    PlotMatrix *m_plotMatrix;
    Graph_IsoLine *m_isoLine;
    QwtPlotMarker *m_profileMarker;
    QwtPlotMarker *m_sectionMarker;

    DecayTransform *m_transform = nullptr;
    DecayEdits *m_edits = nullptr;
    StationModelOverlay *m_modelOverlay;
    ResidualPlot *m_residualPlot;
    CoutourDataUpdate *m_contourUpdate;

    QList<QtCharts::QLineSeries *> m_errorBars;

    double m_axisXMax = 100000;
    double m_axisXMin = 50;
    double m_axisYMax = 0.01;
    double m_axisYMin = 1e-7;
    bool m_fitDecayAxes = true;
    // Extent of the error bars drawn (positive ends only), for the fit.
    double m_errorLow = 0.0;
    double m_errorHigh = 0.0;

    QUndoStack *m_undoStack = nullptr;
    ChannelMaskEdits *m_mask = nullptr;
    QtCharts::QScatterSeries *m_maskedPoints = nullptr;
};
