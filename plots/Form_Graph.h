// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QGridLayout;

namespace Ui {
class Form_Graph;
}

// Central container of the main window: an empty grid layout that receives
// either the point view or the line view.
class Form_Graph : public QWidget
{
    Q_OBJECT

public:
    explicit Form_Graph(QWidget *parent = nullptr);
    ~Form_Graph() override;

    QGridLayout *gridLayout() const;

private:
    Ui::Form_Graph *ui;
};
