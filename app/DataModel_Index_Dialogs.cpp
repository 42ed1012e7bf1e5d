// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's double-click, which asks for a line's parameters in a
// dialog. Kept apart from the rest of the coordinator, so that opening and
// processing a project links no widget library (the batch tool's process).
#include "DataModel_Index.h"

#include "CoordinateTerrain.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Dialog_InvParameters.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "LineProcessor.h"
#include "SectionResult.h"
#include "UserInteraction.h"

#include <QDebug>

// Made on first use: the batch tool opens projects without a GUI application.
Dialog_InvParameters *DataModel_Index::invParamDialog()
{
    if (!m_invParamDialog) {
        m_invParamDialog = new Dialog_InvParameters(nullptr);
        m_invParamDialogObject = m_invParamDialog;
        connect(this, &DataModel_Index::InvPARAMDialogChanged, m_invParamDialog,
                &Dialog_InvParameters::onParamSettingChanged);
        connect(m_invParamDialog, &Dialog_InvParameters::ParametersChanged, this,
                &DataModel_Index::onInvParametersChanged);
    }
    return m_invParamDialog;
}

void DataModel_Index::onIndexDoubleClicked(int iLine, int iPoint, int iSample, InvParam param)
{
    m_invParam = param;
    m_curLineIndex = iLine;
    m_curPointIndex = iPoint;
    m_curSampleIndex = iSample;

    if (!m_lineCollection || iLine < 0 || iLine >= m_lineCollection->count())
        return;
    auto lineIt = m_lineCollection->at(iLine);
    if (lineIt.isEnd())
        return;
    Data_Line *line = lineIt.item;
    line->db_ref();
    line->setCalc(m_calc);

    KIVO_Collection<Data_Point> *points = line->refDataPoint();
    const int pointCount = points ? points->count() : 0;
    if (iPoint >= 0 && iPoint < pointCount) {
        // A station's neighbourhood takes its own line's terrain; without
        // one the correction stays off (the line's run says why).
        QString problem;
        if (m_session && !CoordinateTerrain::apply(*m_session->Database(), line->id(), &param, &problem))
            qDebug() << "DataModel_Index: no terrain from the coordinates:" << problem;
        processPoint(line, iPoint, param);
    }
    else if (pointCount > 1)
        processLine(line);
}

void DataModel_Index::processLine(Data_Line *line)
{
    Dialog_InvParameters *dialog = invParamDialog();
    emit InvPARAMDialogChanged(m_invParam);
    dialog->exec();
    QString problem;
    if (m_session && !CoordinateTerrain::apply(*m_session->Database(), line->id(), &m_invParam, &problem))
        UserInteraction::instance()->warning(nullptr, tr("地形校正"), problem);
    emit curParamChanged(m_invParam);

    SectionResult section = LineProcessor(m_calc).processLine(line, m_invParam, m_temMode,
                                                              m_gridPattern, m_pgLength);
    if (!section.hasSection())
        return;

    emit Graph2DCoutour(section, m_invParam);
    emit Graph1DVisiable(false);
    if (!section.grid.isEmpty()) {
        emit DeliverLineInvdataList(section.results, section.grid);
        emit DeliverLineSectionDataList(section);
        emit QwtContourPlot(section.grid, m_invParam);
    }
}
