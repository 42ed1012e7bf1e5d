// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_Control.h"
#include "ui_Form_Control.h"

#include "StationRenameCommand.h"
#include "StationUseCommand.h"

#include <QDebug>
#include <QUndoStack>

Form_Control::Form_Control(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Form_Control)
{
    ui->setupUi(this);
    m_lineMove = false;
    ui->lineEdit->setEnabled(false);
    m_renameEnabled = false;
    connect(this, &Form_Control::ReNameStationStatusChanged, this, &Form_Control::on_ReNameStatusChanged);
}

Form_Control::~Form_Control()
{
    delete ui;
}

void Form_Control::on_checkBox_clicked()
{
    m_pointUsed = ui->checkBox->isChecked();
    emit isThisPointUsed(m_pointUsed);
    if (m_undoStack)
        m_undoStack->push(new StationUseCommand(this, m_pointUsed, m_stationName));
}

void Form_Control::setPointUsed(bool used)
{
    ui->checkBox->setChecked(used);
    m_pointUsed = used;
    emit isThisPointUsed(m_pointUsed);
}

void Form_Control::setStationName(double name)
{
    m_stationName = name;
    ui->lineEdit->setText(QString::number(name, 'g', 10));
}

void Form_Control::onPointUsedChanged(bool pointUse, double staName)
{
    m_stationName = staName;
    // setChecked does not emit clicked(), so the panel reports no user change.
    ui->checkBox->setChecked(pointUse);
    m_pointUsed = pointUse;
}

void Form_Control::on_checkBox_LineMove_clicked()
{
    m_lineMove = ui->checkBox_LineMove->isChecked();
    emit LineSeriesMoveStatusChanged(m_lineMove);
}

void Form_Control::on_chbox_ChangeName_clicked()
{
    const bool on = ui->chbox_ChangeName->isChecked();
    ui->lineEdit->setEnabled(on);
    m_renameEnabled = on;
}

void Form_Control::on_pushButton_clicked()
{
    if (!m_renameEnabled)
        return;
    const double previous = m_stationName;
    m_stationName = ui->lineEdit->text().toDouble();
    qDebug() << "修改点号为： " << m_stationName;
    if (m_undoStack && m_stationName != previous)
        m_undoStack->push(new StationRenameCommand(this, previous, m_stationName));
    m_renameEnabled = false;
    emit ReNameStationStatusChanged(false);
}

void Form_Control::on_ReNameStatusChanged(bool stationtatus)
{
    ui->chbox_ChangeName->setChecked(stationtatus);
    ui->lineEdit->setEnabled(false);
}
