// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>

#include "InvParam.h"

class DataModel_Index;
class QSettings;
class QTreeView;

namespace Ui {
class Form_ProjectIndex;
}

// The project index panel of the main window's dock: shows the index tree
// and turns clicks and double-clicks on its rows into line, point and sample
// indexes. A double-click carries the parameter record last confirmed in the
// main window.
class Form_ProjectIndex : public QWidget
{
    Q_OBJECT

public:
    explicit Form_ProjectIndex(QWidget *parent = nullptr);
    ~Form_ProjectIndex() override;

    void setDataModelIndex(DataModel_Index *model);
    // Asked before a double-click is handled; false leaves everything as it was.
    void setDoubleClickGuard(std::function<bool()> guard) { m_doubleClickGuard = std::move(guard); }

    // Line, point and sample row of a tree index; -1 where the level is absent.
    static void rowIndexes(const QModelIndex &index, int *line, int *point, int *sample);

    const InvParam &invParam() const { return m_invParam; }
    int expandedLine() const { return m_expandedLine; }
    QTreeView *treeView() const;

public slots:
    void modelChanged();
    void onInveseParamChanged(InvParam param);

signals:
    void rowClicked(int line, int point, int sample);
    // After the guard let it through.
    void rowDoubleClicked(int line, int point, int sample, const InvParam &param);

private slots:
    void on_treeView_doubleClicked(QModelIndex index);
    void on_treeView_clicked(QModelIndex index);

private:
    Ui::Form_ProjectIndex *ui;
    int m_expandedLine = -1;
    QPersistentModelIndex m_shownIndex; // the row last double-clicked through
    InvParam m_invParam;
    QSettings *m_paramSettings;
    std::function<bool()> m_doubleClickGuard;
};
