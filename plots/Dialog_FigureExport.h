// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FigureExport.h"

#include <QDialog>

namespace Ui {
class Dialog_FigureExport;
}

// Collects the format, physical size (mm) and resolution (dpi) of a figure
// to save; shows the pixel size they give.
class Dialog_FigureExport : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_FigureExport(QWidget *parent = nullptr);
    ~Dialog_FigureExport() override;

    void setOptions(const FigureExport::Options &options);
    FigureExport::Options options() const;

private:
    void showPixels();

    Ui::Dialog_FigureExport *ui;
};
