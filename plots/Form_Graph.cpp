// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_Graph.h"
#include "ui_Form_Graph.h"

Form_Graph::Form_Graph(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Form_Graph)
{
    ui->setupUi(this);
}

Form_Graph::~Form_Graph()
{
    delete ui;
}

// The form's grid layout, empty until the main window puts the point or line view into it.
QGridLayout *Form_Graph::gridLayout() const
{
    return ui->gridLayout;
}
