// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadedSurvey.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Line.h"
#include "Data_Project.h"
#include "Data_WorkSet.h"
#include "KIVO_Collection.h"

LoadedSurvey::LoadedSurvey()
    : m_calc(std::make_unique<Data_Calc>(nullptr))
    , m_calcTimeWindow(std::make_unique<Data_CalcTimeWindow>(nullptr))
{
}

LoadedSurvey::~LoadedSurvey()
{
    // The entities hand the shared engine to their samples: they go first.
    m_lines.reset();
    m_workSets.reset();
    m_projects.reset();
}
