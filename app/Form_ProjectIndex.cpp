// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form_ProjectIndex.h"
#include "ui_Form_ProjectIndex.h"

#include "DataModel_Index.h"
#include "ParameterSettings.h"

#include <QSettings>

Form_ProjectIndex::Form_ProjectIndex(QWidget *parent) : QWidget(parent), ui(new Ui::Form_ProjectIndex)
{
    ui->setupUi(this);
    // A double-click processes the row; it must not also fold it.
    ui->treeView->setExpandsOnDoubleClick(false);

    // The settings object is owned by this form and deleted in the destructor. The relative file
    // name resolves against the working directory. The form keeps its own parameter record, loaded
    // here and later replaced by onInveseParamChanged.
    m_paramSettings = new QSettings(QStringLiteral("parameters.ini"), QSettings::IniFormat);
    m_invParam = ParameterSettings::load(*m_paramSettings);
}

Form_ProjectIndex::~Form_ProjectIndex()
{
    delete m_paramSettings;
    delete ui;
}

QTreeView *Form_ProjectIndex::treeView() const
{
    return ui->treeView;
}

void Form_ProjectIndex::setDataModelIndex(DataModel_Index *model)
{
    ui->treeView->setModel(model);
}

void Form_ProjectIndex::rowIndexes(const QModelIndex &index, int *line, int *point, int *sample)
{
    *line = *point = *sample = -1;
    if (!index.isValid())
        return;
    const QModelIndex parent = index.parent();
    if (!parent.isValid()) {
        *line = index.row();
        return;
    }
    const QModelIndex grandParent = parent.parent();
    if (!grandParent.isValid()) {
        *line = parent.row();
        *point = index.row();
        return;
    }
    *line = grandParent.row();
    *point = parent.row();
    *sample = index.row();
}

void Form_ProjectIndex::modelChanged()
{
    ui->treeView->collapseAll();
}

void Form_ProjectIndex::onInveseParamChanged(InvParam param)
{
    const double curOffTime = m_invParam.CurOffTime;
    m_invParam = param;
    // The incoming record replaces everything except CurOffTime, which keeps the value this form
    // already held.
    m_invParam.CurOffTime = curOffTime;
}

void Form_ProjectIndex::on_treeView_clicked(QModelIndex index)
{
    int line, point, sample;
    rowIndexes(index, &line, &point, &sample);
    emit rowClicked(line, point, sample);
}

void Form_ProjectIndex::on_treeView_doubleClicked(QModelIndex index)
{
    // Without a guard every double-click goes through. m_shownIndex is persistent, so if its row
    // was removed it is invalid and the current row is left alone.
    if (m_doubleClickGuard && !m_doubleClickGuard()) {
        // Refused (the user kept the shown station): the tree marks it again.
        if (m_shownIndex.isValid())
            ui->treeView->setCurrentIndex(m_shownIndex);
        return;
    }
    m_shownIndex = index;
    int line, point, sample;
    rowIndexes(index, &line, &point, &sample);
    if (line != m_expandedLine) {
        // Fold the line worked on before; the new one stays as the user left it.
        const QModelIndex previous =
            ui->treeView->model() ? ui->treeView->model()->index(m_expandedLine, 0) : QModelIndex();
        if (previous.isValid())
            ui->treeView->collapse(previous);
        m_expandedLine = line;
    }
    // The form's own record is sent, not one read from the dialog.
    emit rowDoubleClicked(line, point, sample, m_invParam);
}
