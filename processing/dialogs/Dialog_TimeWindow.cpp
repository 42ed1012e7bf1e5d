// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_TimeWindow.h"
#include "ui_Dialog_TimeWindow.h"

Dialog_TimeWindow::Dialog_TimeWindow(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_TimeWindow)
{
    ui->setupUi(this);
    ui->comboBox->setCurrentIndex(SAMPLE_OV18);
}

Dialog_TimeWindow::~Dialog_TimeWindow()
{
    delete ui;
}

void Dialog_TimeWindow::on_pushButton_clicked()
{
    const int index = ui->comboBox->currentIndex();
    if (index >= SAMPLE_OV18 && index <= SAMPLE_LOG20)
        emit TimeWindowAlgorithmChanged(static_cast<TEMSampleMODES>(index));

    // Non-numeric text reads as 0, deliberately without a message.
    m_yMax = ui->yMaxlineEdit->text().toDouble();
    m_yMin = ui->yMinlineEdit->text().toDouble();
    m_xMax = ui->xMaxlineEdit->text().toDouble();
    m_xMin = ui->xMinlineEdit->text().toDouble();
    emit ChartAxisScaleChanged(m_xMax, m_xMin, m_yMax, m_yMin);
    close();
}

void Dialog_TimeWindow::on_pushButton_2_clicked()
{
    close();
}
