// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_Control.h"
#include "ui_Form_Control.h"

#include "StationRenameCommand.h"
#include "StationState.h"
#include "StationUseCommand.h"

#include <QDebug>
#include <QUndoStack>

// The panel starts with a StationState of its own, parented to this widget, so pointUsed and
// stationName answer before setStationState hands it the document's state.
Form_Control::Form_Control(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Form_Control)
    , m_state(new StationState(this))
{
    ui->setupUi(this);
    followState();
    m_lineMove = false;
    ui->lineEdit->setEnabled(false);
    m_renameEnabled = false;
    // A finished rename emits ReNameStationStatusChanged(false); this connection then unticks the
    // rename box and locks the line edit again.
    connect(this, &Form_Control::ReNameStationStatusChanged, this, &Form_Control::on_ReNameStatusChanged);
}

Form_Control::~Form_Control()
{
    delete ui;
}

bool Form_Control::pointUsed() const
{
    return m_state->used();
}

double Form_Control::stationName() const
{
    return m_state->name();
}

void Form_Control::setStationState(StationState *state)
{
    // A null state, or the one already followed, is ignored, so a repeated call cannot connect the
    // lambdas of followState twice.
    if (!state || state == m_state)
        return;
    // Only this panel's connections to the old state are dropped; the old state is neither deleted
    // nor changed here.
    disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    followState();
}

// The panel draws every change of the state, the user's own and those of
// the edit history.
void Form_Control::followState()
{
    connect(m_state, &StationState::usedChanged, this, [this](bool used) {
        ui->checkBox->setChecked(used);
        emit isThisPointUsed(used);
    });
    connect(m_state, &StationState::nameChanged, this, [this](double name) {
        if (!m_renaming)
            ui->lineEdit->setText(QString::number(name, 'g', 10));
    });
}

void Form_Control::on_checkBox_clicked()
{
    const bool used = ui->checkBox->isChecked();
    // The state changes first; without an undo stack the switch stays a plain edit with no
    // command.
    m_state->setUsed(used);
    if (m_undoStack)
        m_undoStack->push(new StationUseCommand(m_state, used, m_state->name()));
}

void Form_Control::setPointUsed(bool used)
{
    m_state->setUsed(used);
}

void Form_Control::setStationName(double name)
{
    m_state->setName(name);
}

void Form_Control::onPointUsedChanged(bool pointUse, double staName)
{
    m_state->reset(pointUse, staName);
    // setChecked does not emit clicked(), so the panel reports no user change.
    ui->checkBox->setChecked(pointUse);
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
    const double previous = m_state->name();
    const double name = ui->lineEdit->text().toDouble();
    // m_renaming is set only around this call, so the nameChanged lambda leaves the typed text
    // alone, e.g. "12.50" does not turn into "12.5".
    m_renaming = true;
    m_state->setName(name);
    m_renaming = false;
    qDebug() << "修改点号为： " << name;
    // The previous name lets the command restore it; an unchanged name pushes no command.
    if (m_undoStack && name != previous)
        m_undoStack->push(new StationRenameCommand(m_state, previous, name));
    // Each rename needs the rename box ticked anew.
    m_renameEnabled = false;
    emit ReNameStationStatusChanged(false);
}

void Form_Control::on_ReNameStatusChanged(bool stationtatus)
{
    ui->chbox_ChangeName->setChecked(stationtatus);
    ui->lineEdit->setEnabled(false);
}
