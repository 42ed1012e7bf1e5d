// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchProject.h"

#include "Data_Line.h"
#include "Data_Point.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "LineProcessor.h"
#include "LoadedSurvey.h"
#include "PointProcessor.h"
#include "ProjectFileCheck.h"
#include "ProjectOpener.h"
#include "ProcessingFeedback.h"
#include "UserInteraction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// Walks every line's point collection once, counting each station and, separately into *due, each
// one PointProcessor::isDue still reports. *due is cleared first, so the caller need not zero it.
// A survey without a lines collection gives 0 and 0.
int countStations(const LoadedSurvey &survey, int *due)
{
    int stations = 0;
    *due = 0;
    KIVO_Collection<Data_Line> *lines = survey.lines();
    if (!lines)
        return stations;
    for (Data_Line *line : *lines) {
        KIVO_Collection<Data_Point> *points = line->refDataPoint();
        // A line without a point collection adds nothing to either count and does not end the
        // walk.
        if (!points)
            continue;
        for (const Data_Point *point : *points) {
            ++stations;
            if (PointProcessor::isDue(*point))
                ++*due;
        }
    }
    return stations;
}

} // namespace

BatchProject::BatchProject(const QString &fileName)
    : m_fileName(fileName)
{
}

BatchProject::~BatchProject()
{
    // The collections need the session.
    m_survey.reset();
    // The session is released only after the survey, so the survey's collections are gone before
    // the session they rely on; swapping these two resets would break that order.
    m_session.reset();
}

namespace {

// Turns the check's verdict into a fixed English phrase and appends the check's detail in
// parentheses when it has any. For example, verdict Empty with detail "0 bytes" gives "empty file,
// not a project (0 bytes)". Usable maps to no phrase, so only its detail, if any, would remain.
QString refusalReason(const ProjectFileCheck::Result &check)
{
    QString reason;
    switch (check.verdict) {
    case ProjectFileCheck::Missing: reason = QStringLiteral("no such file"); break;
    case ProjectFileCheck::NotAFile: reason = QStringLiteral("not a regular file"); break;
    case ProjectFileCheck::Unreadable: reason = QStringLiteral("cannot be read"); break;
    case ProjectFileCheck::Empty: reason = QStringLiteral("empty file, not a project"); break;
    case ProjectFileCheck::NotDatabase: reason = QStringLiteral("not a project database (no SQLite file)"); break;
    case ProjectFileCheck::Damaged: reason = QStringLiteral("damaged or truncated project database"); break;
    case ProjectFileCheck::NotProject: reason = QStringLiteral("not a project database (no survey tables)"); break;
    case ProjectFileCheck::BadStructure: reason = QStringLiteral("incomplete project database"); break;
    case ProjectFileCheck::ReadOnly: reason = QStringLiteral("the project file or its directory is not writable"); break;
    case ProjectFileCheck::InUse: reason = QStringLiteral("the project is locked by another program"); break;
    case ProjectFileCheck::Usable: break;
    }
    // simplified() folds line breaks and runs of spaces into single spaces, so the reason stays on
    // one terminal line.
    const QString detail = check.detail.simplified();
    return detail.isEmpty() ? reason : reason + QStringLiteral(" (") + detail + QLatin1Char(')');
}

} // namespace

// error is written only on refusal, so the pointer must be valid then; a usable file leaves it
// untouched.
bool BatchProject::isProject(const QString &fileName, QString *error)
{
    // The same inspection as the workstation's Open: read-only, nothing is
    // written to the file or next to it.
    const ProjectFileCheck::Result check = ProjectFileCheck::inspect(fileName);
    if (check.usable())
        return true;
    *error = refusalReason(check);
    return false;
}

bool BatchProject::open(QString *error)
{
    QElapsedTimer clock;
    clock.start();

    // The workstation's steps: check, backup overlapped with the tree and
    // the processing, commit once the backup is on the disk.
    m_survey.reset();
    ProjectOpener opener(false);
    LibKIVO *session = nullptr;
    // Each opener outcome ends here except Opened. BackupFailed and Canceled share the backup
    // message, which names the copy the opener tried to write.
    switch (opener.open(m_fileName, &m_survey, &session)) {
    case ProjectOpener::Opened:
        break;
    case ProjectOpener::Refused:
        *error = refusalReason(opener.checkResult());
        return false;
    case ProjectOpener::BackupFailed:
    case ProjectOpener::Canceled:
        *error = QStringLiteral("cannot write the backup copy %1").arg(opener.backupName());
        return false;
    case ProjectOpener::NotOpenable:
        *error = QStringLiteral("cannot open the project database");
        return false;
    }
    // Only on Opened does the session pointer from the opener pass to m_session, which then owns
    // and deletes it.
    m_session.reset(session);
    // A calibration problem is only shown through the installed interaction; the open still
    // succeeds.
    if (!opener.calibrationProblem().isEmpty())
        UserInteraction::instance()->information(nullptr, QString(), opener.calibrationProblem());
    // The session stays held in m_session even when this check refuses the survey.
    if (!m_survey->lines()) {
        *error = QStringLiteral("the project has no project or work-set row");
        return false;
    }

    int stillDue = 0;
    m_summary.lines = m_survey->lines()->count();
    m_summary.stations = countStations(*m_survey, &stillDue);
    m_summary.skipped = stillDue;
    // The opener's feedback total counts the stations it handled, minus those still due. For
    // example, a total of 40 with 3 still due gives 37 processed and 3 skipped.
    m_summary.processed = opener.feedback().total() - stillDue;
    // Milliseconds to seconds, covering check, backup and load: 2350 ms gives 2.35.
    m_summary.seconds = clock.elapsed() / 1000.0;
    return true;
}

TEMSampleMODES BatchProject::loadedMode() const
{
    // Before a successful open there is no survey, and SAMPLE_OV18 is reported.
    return m_survey ? m_survey->mode() : SAMPLE_OV18;
}

// QVariant prints a double in its shortest form, so 12.0 becomes "12" and 12.5 becomes "12.5".
QString BatchProject::lineLabel(double name)
{
    // The tree holds the number itself; this is how a view displays it.
    return QVariant(name).toString();
}

QStringList BatchProject::lineNames() const
{
    QStringList names;
    // Before open() there is no survey and the list is empty.
    KIVO_Collection<Data_Line> *lines = m_survey ? m_survey->lines() : nullptr;
    if (lines) {
        for (const Data_Line *line : *lines)
            names << lineLabel(line->name());
    }
    return names;
}

Data_Line *BatchProject::findLine(const QString &name, QString *error) const
{
    bool isNumber = false;
    const double number = name.trimmed().toDouble(&isNumber);
    KIVO_Collection<Data_Line> *lines = m_survey ? m_survey->lines() : nullptr;
    if (lines) {
        const auto found = std::find_if(lines->begin(), lines->end(), [&](const Data_Line *line) {
            return lineLabel(line->name()) == name.trimmed() || (isNumber && line->name() == number);
        });
        if (found != lines->end())
            return *found;
    }
    // The refusal lists every known line, so a mistyped number shows the valid choices.
    const QStringList known = lineNames();
    *error = known.isEmpty() ? QStringLiteral("no line %1 (the project has no lines)").arg(name)
                             : QStringLiteral("no line %1 (lines: %2)").arg(name, known.join(QStringLiteral(", ")));
    return nullptr;
}

SectionResult BatchProject::computeLine(Data_Line *line, const LineSettings &settings) const
{
    // A null line gives an empty result without touching anything.
    if (!line)
        return SectionResult();
    // db_ref() and setCalc() run before the point count is checked, so even a line too short to
    // compute has them applied.
    line->db_ref();
    line->setCalc(&m_calc);
    KIVO_Collection<Data_Point> *points = line->refDataPoint();
    if (!points || points->count() < 2)
        return SectionResult();
    // m_calc is mutable, so this const method can hand the same engine to a fresh LineProcessor on
    // every call.
    return LineProcessor(&m_calc)
        .processLine(line, settings.param, settings.mode, settings.pattern, settings.length);
}
