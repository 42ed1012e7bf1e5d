// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TEMSampleMODES.h"

#include <memory>

class Data_Calc;
class Data_CalcTimeWindow;
class Data_Line;
class Data_Project;
class Data_WorkSet;
class LibKIVO;
template <class T>
class KIVO_Collection;

// The entities of an open project as SurveyOpening loaded them: the project
// and work-set rows, the lines with their points in NAME order, and the one
// processing engine the lines hand to their samples. Owns all of them; the
// session they were read from must outlive it. GUI-free.
class LoadedSurvey
{
public:
    LoadedSurvey();
    ~LoadedSurvey();
    LoadedSurvey(const LoadedSurvey &) = delete;
    LoadedSurvey &operator=(const LoadedSurvey &) = delete;

    KIVO_Collection<Data_Project> *projects() const { return m_projects.get(); }
    KIVO_Collection<Data_WorkSet> *workSets() const { return m_workSets.get(); }
    // Null when the project lacked its project or work-set row.
    KIVO_Collection<Data_Line> *lines() const { return m_lines.get(); }
    Data_Calc *calc() const { return m_calc.get(); }
    Data_CalcTimeWindow *calcTimeWindow() const { return m_calcTimeWindow.get(); }
    // The time-window table of the last line that names a valid one; the
    // OROVA-18 table when none does.
    TEMSampleMODES mode() const { return m_mode; }

private:
    friend class SurveyOpening;

    // Declared first, destroyed last: the loaded entities point to it.
    std::unique_ptr<Data_Calc> m_calc;
    std::unique_ptr<Data_CalcTimeWindow> m_calcTimeWindow;
    std::unique_ptr<KIVO_Collection<Data_Project>> m_projects;
    std::unique_ptr<KIVO_Collection<Data_WorkSet>> m_workSets;
    std::unique_ptr<KIVO_Collection<Data_Line>> m_lines;
    TEMSampleMODES m_mode = SAMPLE_OV18;
};
