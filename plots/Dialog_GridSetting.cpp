// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_GridSetting.h"
#include "ui_Dialog_GridSetting.h"

#include <QDebug>

Dialog_GridSetting::Dialog_GridSetting(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_GridSetting)
{
    ui->setupUi(this);
    ui->doubleSpinBox2->setEnabled(false);
}

Dialog_GridSetting::~Dialog_GridSetting()
{
    delete ui;
}

void Dialog_GridSetting::enableSpinBoxes(GridPattern pattern)
{
    ui->doubleSpinBox->setEnabled(pattern == FixedGrid);
    ui->doubleSpinBox2->setEnabled(pattern == RecursiveGrid);
}

void Dialog_GridSetting::on_radioButton_clicked()
{
    enableSpinBoxes(FixedGrid);
}

void Dialog_GridSetting::on_radioButton_2_clicked()
{
    enableSpinBoxes(RecursiveGrid);
}

void Dialog_GridSetting::on_OKpushButton_clicked()
{
    if (ui->radioButton->isChecked()) {
        m_pattern = FixedGrid;
        m_length = ui->doubleSpinBox->value();
    } else if (ui->radioButton_2->isChecked()) {
        m_pattern = RecursiveGrid;
        m_length = ui->doubleSpinBox2->value();
    }
    qDebug() << "OK" << int(m_pattern);
    qDebug() << "OK" << m_length;
    emit currentGridSettings(m_pattern, m_length);
    close();
}

void Dialog_GridSetting::on_CanclepushButton_clicked()
{
    qDebug() << "Cancle" << int(m_pattern);
    qDebug() << "Cancle" << m_length;
    if (m_pattern == FixedGrid) {
        ui->radioButton->setChecked(true);
        ui->doubleSpinBox->setValue(m_length);
    } else {
        ui->radioButton_2->setChecked(true);
        ui->doubleSpinBox2->setValue(m_length);
    }
    enableSpinBoxes(m_pattern);
    emit currentGridSettings(m_pattern, m_length);
    close();
}
