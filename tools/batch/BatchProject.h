// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Data_Calc.h"
#include "GridPattern.h"
#include "InvParam.h"
#include "SectionResult.h"
#include "TEMSampleMODES.h"

#include <QScopedPointer>
#include <QString>

#include <memory>

class LoadedSurvey;
class Data_Line;
class LibKIVO;

// One project file opened the way the workstation's Open does it: a one-time
// backup copy next to the file, a session on the file itself, then the
// survey's load with first-time processing of new stations. Afterwards a
// line can be computed as a line double-click does, with a given parameter
// record instead of the dialog. A file that is not a project database is
// refused before anything is written.
class BatchProject
{
public:
    struct Summary
    {
        int lines = 0;
        int stations = 0;
        int processed = 0; // stations processed by this open
        int skipped = 0;   // stations still unprocessed (no usable recording)
        double seconds = 0.0;
    };

    struct LineSettings
    {
        InvParam param;
        int mode = SAMPLE_OV18;
        GridPattern pattern = FixedGrid;
        double length = 5.0;
    };

    explicit BatchProject(const QString &fileName);
    ~BatchProject();

    // True when the workstation's Open would accept the file; otherwise a
    // one-line reason. Reads the file only.
    static bool isProject(const QString &fileName, QString *error);

    // Backup copy, session and load. Calibration is looked up in the working
    // directory. False with a one-line reason.
    bool open(QString *error);
    Summary summary() const { return m_summary; }

    // Table the survey was loaded with.
    TEMSampleMODES loadedMode() const;

    // The line whose number, as the index tree shows it, is name.
    Data_Line *findLine(const QString &name, QString *error) const;
    // Section, inversion and grid of the whole line; empty when the line has
    // fewer than two stations, as a double-click on it does nothing then.
    SectionResult computeLine(Data_Line *line, const LineSettings &settings) const;

    // The open session (null before open()).
    LibKIVO *session() const { return m_session.data(); }

    // Line numbers as the tree shows them.
    QStringList lineNames() const;
    static QString lineLabel(double name);

private:
    QString m_fileName;
    mutable Data_Calc m_calc; // the engine of the line computations (stateless)
    QScopedPointer<LibKIVO> m_session;
    std::unique_ptr<LoadedSurvey> m_survey;
    Summary m_summary;
};
