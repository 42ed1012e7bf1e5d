// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyInversionRunner.h"

#include "FeedbackRun.h"

#include "Data_Line.h"
#include "DelaunayNeighbours.h"
#include "LibKIVO.h"
#include "PhysicalInversionRunner.h"
#include "ProcessingFeedback.h"
#include "SpatialInversion.h"
#include "StationCoordinateStore.h"
#include "StationForward.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Only the resistivity bounds are set; every other field keeps InversionSettings' defaults, which
// stepsPerLine reads as well.
InversionSettings solverSettings()
{
    // The solver settings of a line run (PhysicalInversionRunner).
    InversionSettings s;
    s.minResistivityOhmM = 0.1;
    s.maxResistivityOhmM = 100000.0;
    return s;
}

// The progress steps one line run can report: its maximum iterations plus its smoothing
// iterations.
int stepsPerLine()
{
    const InversionSettings s = solverSettings();
    return s.maxIterations + s.smoothingIterations;
}

// Ten significant digits, so a name such as 1234567.5 prints in full instead of being rounded to
// the six-digit default.
QString label(double name)
{
    return QString::number(name, 'g', 10);
}

} // namespace

// The number of models summed over every line result.
int SurveyInversionResult::modelCount() const
{
    int n = 0;
    for (const LineInversionResult &r : lines)
        n += r.models.size();
    return n;
}

SurveyInversionRunner::SurveyInversionRunner(LibKIVO *kivo, const PhysicalInversionSettings &settings)
    : m_kivo(kivo)
    , m_settings(settings)
{
}

// The job is reset first, so a failure returns an empty job, or one carrying only the count of
// missing coordinates. Every line is prepared with lateral set and with start and end point -1.
bool SurveyInversionRunner::prepare(const QVector<Data_Line *> &lines, bool spatial, SurveyInversionJob *job,
                                    QString *error) const
{
    *job = SurveyInversionJob();
    job->spatial = spatial;
    PhysicalInversionSettings settings = m_settings;
    settings.lateral = true;
    settings.startPoint = -1.0;
    settings.endPoint = -1.0;

    QHash<int, StationCoordinate> coordinates;
    // A spatial job needs the coordinate table; a missing session or database, or a failed load,
    // returns false.
    if (spatial) {
        int epsg = 0;
        if (!m_kivo || !m_kivo->Database()
            || !StationCoordinateStore::load(*m_kivo->Database(), &coordinates, &epsg, error))
            return false;
    }
    const PhysicalInversionRunner lineRunner(m_kivo, settings);
    int missing = 0;
    QString firstMissing;
    // Null lines, lines with USE 0 and lines without soundings are skipped. In a spatial job,
    // eastingM and northingM are appended in the same line-then-station order in which compute
    // flattens the soundings, so index k of the coordinates belongs to the k-th sounding.
    for (Data_Line *line : lines) {
        if (!line || line->use() == 0)
            continue;
        LineInversionJob lineJob = lineRunner.prepareLine(line);
        if (lineJob.soundings.isEmpty())
            continue;
        if (spatial) {
            for (const StationSounding &s : qAsConst(lineJob.soundings)) {
                const auto it = coordinates.constFind(s.pointId);
                if (it == coordinates.constEnd()) {
                    // Every station without coordinates is counted, but only the first one is
                    // named in the error.
                    if (missing++ == 0)
                        firstMissing = QStringLiteral("%1/%2").arg(label(line->name()), label(s.stationName));
                    continue;
                }
                job->eastingM.push_back(it->eastingM);
                job->northingM.push_back(it->northingM);
            }
        }
        job->lines.append(lineJob);
        job->lineNames.append(label(line->name()));
    }
    // A single missing coordinate fails the whole job, and the job is cleared so that no partial
    // line list is left.
    if (missing > 0) {
        *error = QStringLiteral("the spatially constrained inversion needs map coordinates of every station: "
                                "%1 stations have none (the first: line/station %2); import a coordinates file")
                     .arg(missing)
                     .arg(firstMissing);
        *job = SurveyInversionJob();
        job->missingCoordinates = missing;
        return false;
    }
    if (job->lines.isEmpty()) {
        *error = QStringLiteral("no line has a station with enough usable gates");
        return false;
    }
    // layerGridFor sees the soundings of all lines at once, and each line gets that same grid.
    if (spatial) {
        // One layer grid for all stations: a layer is tied to the same layer
        // of its neighbours, on every line.
        QVector<StationSounding> all;
        for (const LineInversionJob &l : qAsConst(job->lines))
            all += l.soundings;
        const std::vector<double> grid = PhysicalInversionRunner::layerGridFor(all, settings);
        for (LineInversionJob &l : job->lines)
            l.thicknessM = grid;
    }
    return true;
}

// A spatial run is one system with one progress range. A line-by-line run takes one range per
// line, with at least one range. Example: with 25 steps per line, three lines give 75.
int SurveyInversionRunner::progressTotal(const SurveyInversionJob &job)
{
    return job.spatial ? stepsPerLine() : std::max(1, int(job.lines.size())) * stepsPerLine();
}

SurveyInversionResult SurveyInversionRunner::compute(const SurveyInversionJob &job, const InversionControl &control)
{
    SurveyInversionResult result;
    result.lineNames = job.lineNames;
    if (job.lines.isEmpty()) {
        result.message = QStringLiteral("no line to invert");
        return result;
    }
    if (!job.spatial) {
        // Each line on its own, one after the other.
        for (int i = 0; i < job.lines.size(); ++i) {
            InversionControl line = control;
            const int done = i * stepsPerLine();
            line.progress = [&control, done](int iteration, double chi) { control.report(done + iteration, chi); };
            LineInversionResult r = PhysicalInversionRunner::compute(job.lines.at(i), line);
            // The largest iteration count over the lines run, including a canceled one.
            result.iterations = std::max(result.iterations, r.iterations);
            if (r.canceled) {
                // The lines finished before the cancel keep their models.
                result.canceled = true;
                break;
            }
            result.lines.append(r);
        }
        return result;
    }

    // SCI: all soundings in one system, lines one after the other.
    std::vector<SoundingProblem> problems;
    // problems, layout.line and the coordinates share one index per sounding. alongSpacingM gets
    // one entry per pair of consecutive soundings, so it is one entry shorter.
    SpatialInversion::Layout layout;
    const std::vector<double> &grid = job.lines.first().thicknessM;
    for (int l = 0; l < job.lines.size(); ++l) {
        const LineInversionJob &line = job.lines.at(l);
        for (int s = 0; s < line.soundings.size(); ++s) {
            const StationSounding &sounding = line.soundings.at(s);
            problems.push_back(StationForward::problem(sounding, grid,
                                                       PhysicalInversionRunner::startResistivityOf(sounding)));
            layout.line.push_back(l);
            // The first station of a later line gets a spacing of 1.0, since d is 0 there, and so
            // do two stations with the same name. Example: stations 100 and 125 give 25.
            if (problems.size() > 1) {
                // Along a line the spacing of a line run: the difference of
                // the station numbers (mileage, m); unused between lines.
                const double d = s > 0 ? std::fabs(sounding.stationName - line.soundings.at(s - 1).stationName) : 0.0;
                layout.alongSpacingM.push_back(d > 0.0 ? d : 1.0);
            }
        }
    }
    layout.eastingM = job.eastingM;
    layout.northingM = job.northingM;
    std::string why;
    layout.neighbours = DelaunayNeighbours::edges(layout.eastingM, layout.northingM, &why);
    // Stations on one straight line have no triangulation: then only the
    // along-line ties hold (a single line is its line run).

    SpatialInversion::Settings settings;
    settings.inversion = solverSettings();
    // The lateral weight is taken from the first line's settings.
    settings.lateralWeight = job.lines.first().settings.lateralStrength;
    const SpatialInversion::Result r = SpatialInversion(settings).run(problems, layout, control);
    result.chi = r.chi;
    result.iterations = r.iterations;
    result.crossTies = r.crossTies;
    if (r.canceled) {
        // One system: a canceled run stores nothing.
        result.canceled = true;
        return result;
    }
    // Unless the solver returns exactly one station per problem, nothing is kept and the solver's
    // message is passed on.
    if (r.stations.size() != problems.size()) {
        result.message = QString::fromStdString(r.message);
        return result;
    }
    const QDateTime when = QDateTime::currentDateTimeUtc();
    std::size_t at = 0;
    // at walks r.stations in the order the problems were built, so each sounding gets its own fit.
    // All fits share one timestamp, and every line carries the run's overall chi.
    for (const LineInversionJob &line : job.lines) {
        LineInversionResult lr;
        lr.skipped = line.skipped;
        lr.lineChi = r.chi;
        lr.iterations = r.iterations;
        for (const StationSounding &s : line.soundings)
            PhysicalInversionRunner::keepFit(&lr, s, r.stations[at++], line, when);
        result.lines.append(lr);
    }
    return result;
}

// Lines are stored in order; the first line that fails stops the loop and passes on its message.
bool SurveyInversionRunner::store(SurveyInversionResult *result)
{
    PhysicalInversionRunner runner(m_kivo, m_settings);
    for (LineInversionResult &line : result->lines) {
        if (!runner.store(&line)) {
            result->message = line.message;
            return false;
        }
    }
    return true;
}

// At least one thread is used. Without feedback, compute runs on the calling thread. With feedback
// it runs through runReportingTo, and progress is set to full only when the run was not canceled.
// store runs in both paths, also after a cancel; a canceled spatial run has no lines to store.
SurveyInversionResult SurveyInversionRunner::run(const SurveyInversionJob &job, ProcessingFeedback *feedback)
{
    InversionControl control;
    control.threads = std::max(1, m_settings.threads);
    if (!feedback) {
        SurveyInversionResult result = compute(job, control);
        store(&result);
        return result;
    }
    feedback->setTotal(progressTotal(job));
    SurveyInversionResult result;
    runReportingTo(feedback, control.threads,
                   [&job, &result](const InversionControl &c) { result = compute(job, c); });
    if (!result.canceled)
        feedback->setProgress(feedback->total());
    store(&result);
    return result;
}
