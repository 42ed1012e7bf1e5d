// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog_FigureExport.h"
#include "ui_Dialog_FigureExport.h"

#include <QLocale>

Dialog_FigureExport::Dialog_FigureExport(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog_FigureExport)
{
    ui->setupUi(this);
    // The C locale fixes the decimal point and the digits of these boxes, whatever the system
    // locale is.
    for (QAbstractSpinBox *box : {static_cast<QAbstractSpinBox *>(ui->spinWidth),
                                  static_cast<QAbstractSpinBox *>(ui->spinHeight),
                                  static_cast<QAbstractSpinBox *>(ui->spinResolution)})
        box->setLocale(QLocale::c());
    // Any change to the size or the resolution refreshes the pixel count; the constructor's own
    // call covers the starting values.
    connect(ui->spinWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Dialog_FigureExport::showPixels);
    connect(ui->spinHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Dialog_FigureExport::showPixels);
    connect(ui->spinResolution, qOverload<int>(&QSpinBox::valueChanged), this, &Dialog_FigureExport::showPixels);
    showPixels();
}

Dialog_FigureExport::~Dialog_FigureExport()
{
    delete ui;
}

void Dialog_FigureExport::setOptions(const FigureExport::Options &options)
{
    // The combo index is taken as the format's numeric value, so the combo items must stay in the
    // order of FigureExport::Format.
    ui->comboFormat->setCurrentIndex(int(options.format));
    ui->spinWidth->setValue(options.sizeMm.width());
    ui->spinHeight->setValue(options.sizeMm.height());
    ui->spinResolution->setValue(options.dpi);
    // showPixels is called explicitly as well, because setValue emits no change signal when a box
    // already holds that value.
    showPixels();
}

FigureExport::Options Dialog_FigureExport::options() const
{
    FigureExport::Options o;
    // The same index-to-enum correspondence as in setOptions applies here.
    o.format = FigureExport::Format(ui->comboFormat->currentIndex());
    o.sizeMm = QSizeF(ui->spinWidth->value(), ui->spinHeight->value());
    o.dpi = ui->spinResolution->value();
    return o;
}

void Dialog_FigureExport::showPixels()
{
    const QSize px = FigureExport::pixelSize(QSizeF(ui->spinWidth->value(), ui->spinHeight->value()),
                                             ui->spinResolution->value());
    ui->labelPixels->setText(tr("%1 × %2 像素").arg(px.width()).arg(px.height()));
}
