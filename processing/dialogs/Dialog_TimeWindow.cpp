// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_TimeWindow.h"
#include "ui_Dialog_TimeWindow.h"

#include "NumberField.h"
#include "UserInteraction.h"

// The combo starts on OV18, and the axis members keep their defaults until an accepted OK.
Dialog_TimeWindow::Dialog_TimeWindow(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_TimeWindow)
{
    ui->setupUi(this);
    ui->comboBox->setCurrentIndex(SAMPLE_OV18);
    for (QLineEdit *edit : {ui->xMaxlineEdit, ui->xMinlineEdit, ui->yMaxlineEdit, ui->yMinlineEdit})
        NumberField::attach(edit);
}

Dialog_TimeWindow::~Dialog_TimeWindow()
{
    delete ui;
}

// Both axes of the decay chart are logarithmic: a range needs a positive
// minimum below its maximum. Anything else is refused with a message that
// names the field, and the dialog stays open with nothing announced.
void Dialog_TimeWindow::on_pushButton_clicked()
{
    // The parsed values sit in the order xMax, xMin, yMax, yMin. The indexes 0 to 3 read below
    // depend on that order.
    struct Entry
    {
        QLineEdit *edit;
        QString name;
        double value;
    };
    Entry entries[] = {
        {ui->xMaxlineEdit, tr("X 最大值"), 0.0},
        {ui->xMinlineEdit, tr("X 最小值"), 0.0},
        {ui->yMaxlineEdit, tr("Y 最大值"), 0.0},
        {ui->yMinlineEdit, tr("Y 最小值"), 0.0},
    };
    const auto refuse = [this](QLineEdit *edit, const QString &text) {
        UserInteraction::instance()->warning(this, tr("抽道设置"), text);
        edit->setFocus();
        edit->selectAll();
    };
    for (Entry &e : entries) {
        if (!NumberField::read(e.edit, &e.value)) {
            refuse(e.edit, NumberField::notANumberMessage(e.name));
            return;
        }
    }
    const double xMax = entries[0].value, xMin = entries[1].value;
    const double yMax = entries[2].value, yMin = entries[3].value;
    // Both checks are strict, so xMin 0, or xMin 50 with xMax 50, is refused on the minimum field.
    if (!(xMin > 0.0)) {
        refuse(ui->xMinlineEdit, tr("X 最小值必须大于 0（时间轴为对数坐标）。"));
        return;
    }
    if (!(xMin < xMax)) {
        refuse(ui->xMinlineEdit, tr("X 最小值必须小于 X 最大值。"));
        return;
    }
    if (!(yMin > 0.0)) {
        refuse(ui->yMinlineEdit, tr("Y 最小值必须大于 0（幅值轴为对数坐标）。"));
        return;
    }
    if (!(yMin < yMax)) {
        refuse(ui->yMinlineEdit, tr("Y 最小值必须小于 Y 最大值。"));
        return;
    }

    // An index outside the three tables, such as -1 for an empty combo, emits no table change. The
    // axis ranges are still announced.
    const int index = ui->comboBox->currentIndex();
    if (index >= SAMPLE_OV18 && index <= SAMPLE_LOG20)
        emit TimeWindowAlgorithmChanged(static_cast<TEMSampleMODES>(index));

    m_xMax = xMax;
    m_xMin = xMin;
    m_yMax = yMax;
    m_yMin = yMin;
    emit ChartAxisScaleChanged(m_xMax, m_xMin, m_yMax, m_yMin);
    // close() is used rather than accept(), so callers watching for acceptance do not see it.
    close();
}

void Dialog_TimeWindow::on_pushButton_2_clicked()
{
    close();
}
