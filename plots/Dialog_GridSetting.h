// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "GridPattern.h"

namespace Ui {
class Dialog_GridSetting;
}

class QDoubleSpinBox;

// Chooses the level pattern of the resistivity section grid: a fixed spacing
// or a recursively growing step. OK commits the shown choice, Cancel shows the
// committed one again; both announce the committed setting. OK refuses an
// entry a spin box cannot take, with a message naming the field.
class Dialog_GridSetting : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_GridSetting(QWidget *parent = nullptr);
    ~Dialog_GridSetting() override;

    GridPattern pattern() const { return m_pattern; }
    double length() const { return m_length; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void currentGridSettings(GridPattern pattern, double length);

private slots:
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_OKpushButton_clicked();
    void on_CanclepushButton_clicked();

private:
    void enableSpinBoxes(GridPattern pattern);

    Ui::Dialog_GridSetting *ui;
    GridPattern m_pattern = FixedGrid;
    double m_length = 5.0;
    // The spin box whose last entry could not be taken, and that entry.
    QDoubleSpinBox *m_refusedBox = nullptr;
    QString m_refusedText;
};
