// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_GridSetting.h"
#include "ui_Dialog_GridSetting.h"

#include "UserInteraction.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

Dialog_GridSetting::Dialog_GridSetting(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_GridSetting)
{
    ui->setupUi(this);
    ui->doubleSpinBox2->setEnabled(false);
    // The C locale's decimal point, as in the other settings dialogs.
    for (QDoubleSpinBox *box : {ui->doubleSpinBox, ui->doubleSpinBox2}) {
        box->setLocale(QLocale::c());
        box->installEventFilter(this);
        // Typing again replaces an entry that was refused.
        if (auto *edit = box->findChild<QLineEdit *>()) {
            connect(edit, &QLineEdit::textEdited, this, [this, box]() {
                if (m_refusedBox == box)
                    m_refusedBox = nullptr;
            });
        }
    }
}

// A spin box replaces a text it cannot take ("", "0", "-3") by its previous
// value when it loses the focus or takes Enter, which is what a click on OK
// or Enter do first. The entry is noted here, before that, so OK can refuse
// it instead of committing the previous value without a word.
bool Dialog_GridSetting::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QDoubleSpinBox *>(watched);
    if (box && (box == ui->doubleSpinBox || box == ui->doubleSpinBox2)) {
        bool leaving = event->type() == QEvent::FocusOut;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            leaving = key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        if (leaving && !box->hasAcceptableInput()) {
            m_refusedBox = box;
            m_refusedText = box->text();
        }
    }
    return QDialog::eventFilter(watched, event);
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
    // An entry the chosen spin box could not take is refused with a message
    // naming the field; the dialog stays open and commits nothing. Once told,
    // the user sees the value the box went back to and may confirm it.
    const bool fixed = ui->radioButton->isChecked();
    QDoubleSpinBox *box = fixed ? ui->doubleSpinBox : ui->doubleSpinBox2;
    if ((fixed || ui->radioButton_2->isChecked())
        && (m_refusedBox == box || !box->hasAcceptableInput() || !(box->value() > 0.0))) {
        const QString typed = m_refusedBox == box ? m_refusedText : box->text();
        m_refusedBox = nullptr;
        const QString field = fixed ? tr("网格间距") : tr("递归长度");
        UserInteraction::instance()->warning(
            this, tr("网格化设置"),
            tr("%1：“%2”不可用，请输入 %3 到 %4 之间的数值。")
                .arg(field, typed, QLocale::c().toString(box->minimum()), QLocale::c().toString(box->maximum())));
        box->setFocus();
        box->selectAll();
        return;
    }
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
