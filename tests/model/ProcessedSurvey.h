// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "Data_WorkSet.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "PointProcessor.h"
#include "SurveyPlan.h"
#include "SurveyWriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A generated survey written to a temporary project file, opened in a
// session and processed station by station by the first-time processing
// (stack, cut, smoothing, scaling, the three time-window tables), as the
// workstation does on its first open.
class ProcessedSurvey
{
public:
    // Writes the plan to a file in the temporary directory, opens a session on it, then runs the
    // point processor over every station of every line inside one transaction. Any failed step
    // returns early and leaves the object not ready. Points are given a pointer to the member
    // m_calc, and the processor keeps pointers to m_calc and m_timeWindow. reopen() drops the
    // session and builds it again from the same file, so the lookups afterwards see only what was
    // stored.
    explicit ProcessedSurvey(const SurveyPlan &plan)
        : m_plan(plan)
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.filePath(QStringLiteral("generated.OROVA"));
        QString error;
        if (!SurveyWriter::write(plan, m_path, &error)) {
            qWarning("survey: %s", qPrintable(error));
            return;
        }
        if (!open())
            return;
        PointProcessor processor(&m_calc, &m_timeWindow);
        // All stations are processed inside a single transaction, which is committed at the end.
        // No station's results are committed on their own.
        m_kivo->transaction();
        for (int i = 0; i < m_lines->count(); ++i) {
            Data_Line *line = m_lines->at(i);
            KIVO_Collection<Data_Point> *points = line->refDataPoint();
            for (int j = 0; points && j < points->count(); ++j) {
                Data_Point *p = points->at(j);
                p->setCalc(&m_calc);
                processor.process(p, line->name());
            }
        }
        m_kivo->commit();
        m_ready = true;
    }

    // Closes the session and opens the file again (what a later open sees).
    bool reopen()
    {
        // The collection is released before the session, so it never outlives the LibKIVO it was
        // built on.
        m_lines.reset();
        m_kivo.reset();
        return open();
    }

    bool isReady() const { return m_ready; }
    LibKIVO *kivo() const { return m_kivo.get(); }
    QString path() const { return m_path; }
    const SurveyPlan &plan() const { return m_plan; }
    Data_Line *line(int index = 0) const
    {
        // Returns null when no session is open, for example after a failed reopen(), or when the
        // index is past the last line.
        return m_lines && index < m_lines->count() ? m_lines->at(index) : nullptr;
    }
    Data_Point *point(int lineIndex, int stationIndex) const
    {
        Data_Line *l = line(lineIndex);
        KIVO_Collection<Data_Point> *points = l ? l->refDataPoint() : nullptr;
        for (int j = 0; points && j < points->count(); ++j) {
            Data_Point *p = points->at(j);
            // Stations are matched by the plan's name, not by position in the collection; the
            // first point with that name wins.
            if (p->name() == m_plan.stationName(stationIndex))
                return p;
        }
        return nullptr;
    }

private:
    bool open()
    {
        m_kivo.reset(new LibKIVO);
        // On failure m_lines stays empty, so line() and point() return null.
        if (!m_kivo->SetSQLiteName(m_path))
            return false;
        m_kivo->RegisterObject(Data_Project::staticMetaObject);
        m_kivo->RegisterObject(Data_Line::staticMetaObject);
        m_kivo->RegisterObject(Data_Point::staticMetaObject);
        m_kivo->RegisterObject(Data_Sample::staticMetaObject);
        m_kivo->RegisterObject(Data_WorkSet::staticMetaObject);
        m_lines.reset(new KIVO_Collection<Data_Line>(m_kivo.get()));
        // Ordering by NAME makes line(index) follow name order rather than insertion order.
        m_lines->setOrderBy(QStringLiteral("NAME"));
        return true;
    }

    SurveyPlan m_plan;
    QTemporaryDir m_dir;
    QString m_path;
    Data_Calc m_calc;
    Data_CalcTimeWindow m_timeWindow;
    std::unique_ptr<LibKIVO> m_kivo;
    std::unique_ptr<KIVO_Collection<Data_Line>> m_lines;
    bool m_ready = false;
};
