// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "TEMSampleMODES.h"

namespace Ui {
class Dialog_TimeWindow;
}

// Chooses the time-window table in use and the axis ranges of the decay
// chart. It applies nothing itself: OK announces both through signals, once
// the four axis limits are numbers that make a logarithmic range.
class Dialog_TimeWindow : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_TimeWindow(QWidget *parent = nullptr);
    ~Dialog_TimeWindow() override;

signals:
    void TimeWindowAlgorithmChanged(TEMSampleMODES iAlgorithm);
    void ChartAxisScaleChanged(double xmax, double xmin, double ymax, double ymin);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::Dialog_TimeWindow *ui;
    double m_xMax = 100000.0; // decay chart time axis, microseconds
    double m_xMin = 50.0;
    double m_yMax = 0.01; // decay chart amplitude axis
    double m_yMin = 1e-7;
};
