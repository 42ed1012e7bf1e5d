// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Data_Point.h"
#include "LibKIVO.h"
#include "RecordingOutliers.h"
#include "StationRecordings.h"

#include <QMap>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class Data_Calc;
class Data_CalcTimeWindow;
class Data_Line;
class QTableWidget;
class QTableWidgetItem;
class QPushButton;
class QUndoStack;
class RecordingUseEdits;
template <class T>
class KIVO_Collection;

namespace QtCharts {
class QChart;
class QChartView;
class QLineSeries;
class QLogValueAxis;
}

namespace Ui {
class Form_Recordings;
}

// The recordings of the station shown in the point view: a list (start time,
// current, detected turn-off, number of values, USE, outlier mark) beside a
// log-log chart of each recording's prepared decay (used ones in one colour,
// unused ones grey, outliers dashed) and the stack in bold. A recording's USE
// is switched in the list and stays pending, in memory only, until the user
// reprocesses the station: then its channels are computed again from the used
// recordings through the first-open pipeline. Both are undoable commands on
// the undo stack when one is set, applied directly otherwise; the pending
// switches live in RecordingUseEdits (the document's, once set), which the
// panel draws. GUI thread only.
class Form_Recordings : public QWidget
{
    Q_OBJECT

public:
    enum Column { UseColumn, CheckColumn, StartColumn, CurrentColumn, OffTimeColumn, CountColumn };

    explicit Form_Recordings(QWidget *parent = nullptr);
    ~Form_Recordings() override;

    // List and chart side by side (Horizontal) or the list above the chart
    // (Vertical, for a side dock).
    void setOrientation(Qt::Orientation orientation);

    void setUndoStack(QUndoStack *stack);
    QUndoStack *undoStack() const { return m_undoStack; }
    // The pending switches and the reprocessing's reports; until set the
    // panel keeps its own.
    void setRecordingUseEdits(RecordingUseEdits *edits);
    RecordingUseEdits *recordingUseEdits() const { return m_useEdits; }

    // How many channel values of the point view the user dragged and has not
    // saved; named in the confirmation before reprocessing replaces them.
    void setUnsavedEditsProbe(std::function<int()> probe) { m_unsavedEdits = std::move(probe); }

    Data_Point *station() const { return m_point; }
    int mode() const { return m_mode; }
    const StationRecordings &recordings() const { return *m_recordings; }
    const QVector<RecordingOutliers::Assessment> &outliers() const { return m_outliers; }
    // USE of each recording as the panel shows it (pending switches applied).
    bool isUsed(int index) const;
    int pendingCount() const;

    QTableWidget *table() const;
    QPushButton *reprocessButton() const;
    QtCharts::QChart *chart() const { return m_chart; }
    // The prepared decays, one per recording in list order, and the stack.
    const QVector<QtCharts::QLineSeries *> &recordingSeries() const { return m_recordingSeries; }
    QtCharts::QLineSeries *stackSeries() const { return m_stackSeries; }

public slots:
    // Shows a station; a point of another project drops pending switches.
    void showStation(Data_Point *point, int mode);
    // The same from the coordinator's delivery of the double-clicked point.
    void showLinePoint(int iLine, int iPoint, KIVO_Collection<Data_Line> *lines, int mode);
    void clear();
    // Switches a recording's USE (pending until reprocessing), undoably.
    void setRecordingUsed(int index, bool used);
    // Asks when the station has edited channels, then reprocesses it
    // undoably. False when refused, cancelled or impossible; how the run
    // went is reported by RecordingUseEdits::reprocessed.
    bool reprocessStation();

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // Standard errors of the stored channels of the shown mode (from the
    // recordings the file uses), matched with their times; empty when none.
    void standardErrorsChanged(const QVector<double> &timesUs, const QVector<double> &errors);

private:
    // The pending switches changed: the list and the chart show them.
    void onPendingChanged();
    void onChannelsReplaced(int pointId);
    void reload();
    QString stationLabel() const;

    void rebuild();
    void fillTable();
    void drawChart();
    void refreshLabelWidths();
    void emitStandardErrors();
    void onItemChanged(QTableWidgetItem *item);
    void onSelectionChanged();
    QString confirmationText(int savedEdits, int unsavedEdits) const;

    Ui::Form_Recordings *ui;
    QtCharts::QChart *m_chart;
    QtCharts::QChartView *m_chartView;
    QtCharts::QLogValueAxis *m_axisX;
    QtCharts::QLogValueAxis *m_axisY;
    QVector<QtCharts::QLineSeries *> m_recordingSeries;
    QtCharts::QLineSeries *m_stackSeries = nullptr;

    Data_Calc *m_calc;
    Data_CalcTimeWindow *m_timeWindow;
    std::unique_ptr<StationRecordings> m_recordings;
    QVector<RecordingOutliers::Assessment> m_outliers;
    QPointer<Data_Point> m_point;
    QPointer<LibKIVO> m_session;
    int m_mode = 0;
    RecordingUseEdits *m_useEdits = nullptr;
    QUndoStack *m_undoStack = nullptr;
    std::function<int()> m_unsavedEdits;
    bool m_filling = false;
    // Outcome of the last reprocessing run (PointProcessor::Outcome), -1 before.
    int m_lastOutcome = -1;
};
