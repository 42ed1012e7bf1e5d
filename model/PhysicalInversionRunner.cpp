// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhysicalInversionRunner.h"

#include "Data_Line.h"
#include "Data_Point.h"
#include "DepthOfInvestigation.h"
#include "KIVO_Collection.h"
#include "LayerGrid.h"
#include "ApparentResistivity.h"
#include "LateralInversion.h"
#include "ProcessingFeedback.h"
#include "SmoothInversion.h"
#include "StationForward.h"
#include "StationModelStore.h"
#include "StationSoundingBuilder.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

InversionSettings solverSettings()
{
    InversionSettings s;
    s.minResistivityOhmM = 0.1;
    s.maxResistivityOhmM = 100000.0;
    return s;
}

StationModel modelOf(const StationSounding &s, const SoundingFit &fit, const LineInversionJob &job,
                     const QDateTime &when)
{
    StationModel m;
    m.pointId = s.pointId;
    m.lineId = job.lineId;
    m.mode = s.mode;
    m.stationName = s.stationName;
    m.settings = job.settings;
    m.settings.mode = s.mode;
    m.lateral = job.lateral;
    const int layers = int(fit.model.size());
    double top = 0.0;
    for (int k = 0; k < layers; ++k) {
        m.topsM.append(top);
        m.resistivityOhmM.append(std::exp(fit.model[k]));
        if (k < int(job.thicknessM.size()))
            top += job.thicknessM[std::size_t(k)];
    }
    Eigen::VectorXd relError(s.gateCount());
    for (int i = 0; i < s.gateCount(); ++i)
        relError[i] = s.stdError.at(i) / s.observed.at(i);
    const double doi = DepthOfInvestigation::depthM(fit.jacobian, relError, job.thicknessM);
    m.doiM = std::isfinite(doi) ? doi : 0.0;
    m.misfit = std::isfinite(fit.chi) ? fit.chi : 0.0;
    m.converged = fit.converged;
    m.iterations = fit.iterations;
    m.timesUs = s.timesUs;
    m.observed = s.observed;
    m.stdError = s.stdError;
    for (int i = 0; i < s.gateCount(); ++i) {
        const double p = i < fit.predicted.size() ? s.toChannel(std::exp(fit.predicted[i])) : std::nan("");
        m.predicted.append(std::isfinite(p) ? p : 0.0);
    }
    m.computedAt = when;
    m.fingerprint = s.fingerprint;
    return m;
}

double startResistivity(const StationSounding &s)
{
    std::vector<double> volts;
    for (double v : s.observed)
        volts.push_back(s.toVolts(v));
    const double rho = ApparentResistivity::halfSpaceEstimate(s.loop, s.gates, volts);
    return std::isfinite(rho) ? std::clamp(rho, 1.0, 10000.0) : 100.0;
}

} // namespace

PhysicalInversionRunner::PhysicalInversionRunner(LibKIVO *kivo, const PhysicalInversionSettings &settings)
    : m_kivo(kivo)
    , m_settings(settings)
{
}

void PhysicalInversionRunner::fillGrid(LineInversionJob *job) const
{
    job->thicknessM = layerGridFor(job->soundings, job->settings);
}

std::vector<double> PhysicalInversionRunner::layerGridFor(const QVector<StationSounding> &soundings,
                                                          const PhysicalInversionSettings &settings)
{
    double maxDepth = settings.maxDepthM;
    if (!(maxDepth > 0.0)) {
        std::vector<double> depths;
        for (const StationSounding &s : soundings) {
            if (!s.gates.empty()) {
                // The diffusion depth of the latest gate in the start model.
                const double d = LayerGrid::diffusionDepthM(s.gates.back().endS, startResistivity(s));
                if (std::isfinite(d) && d > 0.0)
                    depths.push_back(std::clamp(d, 50.0, 5000.0));
            }
        }
        std::sort(depths.begin(), depths.end());
        maxDepth = depths.empty() ? 500.0 : depths[depths.size() / 2];
    }
    return LayerGrid::thicknesses(settings.layers, maxDepth);
}

LineInversionJob PhysicalInversionRunner::prepareStation(Data_Point *point, int mode) const
{
    LineInversionJob job;
    job.settings = m_settings;
    job.mode = m_settings.mode >= 0 ? m_settings.mode : mode;
    job.lateral = false;
    job.lineId = point ? point->dataLineId() : -1;
    const StationSoundingBuilder builder(m_kivo, m_settings);
    const StationSounding s = builder.build(point, job.mode);
    if (s.isUsable())
        job.soundings.append(s);
    else
        job.skipped.append(qMakePair(s.stationName, s.problem));
    fillGrid(&job);
    return job;
}

LineInversionJob PhysicalInversionRunner::prepareLine(Data_Line *line) const
{
    LineInversionJob job;
    job.settings = m_settings;
    if (!line)
        return job;
    job.lineId = line->id();
    job.mode = m_settings.mode >= 0 ? m_settings.mode : line->sampleMode();
    job.lateral = m_settings.lateral;

    QVector<Data_Point *> chosen;
    KIVO_Collection<Data_Point> *points = line->refDataPoint();
    const bool range = m_settings.startPoint != -1 && m_settings.endPoint != -1
        && m_settings.endPoint > m_settings.startPoint;
    for (int i = 0; points && i < points->count(); ++i) {
        auto it = points->at(i);
        if (it.isEnd())
            continue;
        Data_Point *p = it.item;
        if (p->use() == 0 || p->type() == 1)
            continue;
        if (range && (p->name() < m_settings.startPoint || p->name() > m_settings.endPoint))
            continue;
        chosen.append(p);
    }
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Data_Point *a, const Data_Point *b) { return a->name() < b->name(); });

    const StationSoundingBuilder builder(m_kivo, m_settings);
    for (Data_Point *p : qAsConst(chosen)) {
        const StationSounding s = builder.build(p, job.mode);
        if (s.isUsable())
            job.soundings.append(s);
        else
            job.skipped.append(qMakePair(s.stationName, s.problem));
    }
    fillGrid(&job);
    return job;
}

LineInversionResult PhysicalInversionRunner::compute(const LineInversionJob &job, const InversionControl &control)
{
    LineInversionResult result;
    result.skipped = job.skipped;
    const int n = job.soundings.size();
    if (n == 0) {
        result.message = QStringLiteral("no station with enough usable gates");
        return result;
    }
    if (job.thicknessM.empty()) {
        result.message = QStringLiteral("no layer grid (maximum depth or layer count unusable)");
        return result;
    }
    std::vector<SoundingProblem> problems;
    problems.reserve(std::size_t(n));
    for (const StationSounding &s : job.soundings)
        problems.push_back(StationForward::problem(s, job.thicknessM, startResistivity(s)));
    const QDateTime when = QDateTime::currentDateTimeUtc();

    if (job.lateral && n > 1) {
        LateralInversion::Settings ls;
        ls.inversion = solverSettings();
        ls.lateralWeight = job.settings.lateralStrength;
        std::vector<double> spacing;
        for (int s = 0; s + 1 < n; ++s) {
            const double d = std::fabs(job.soundings.at(s + 1).stationName - job.soundings.at(s).stationName);
            spacing.push_back(d > 0.0 ? d : 1.0);
        }
        const LateralInversion::Result r = LateralInversion(ls).run(problems, spacing, control);
        result.lineChi = r.chi;
        result.iterations = r.iterations;
        if (r.canceled) {
            // The stations of a line are one system: a canceled run stores nothing.
            result.canceled = true;
            return result;
        }
        if (int(r.stations.size()) != n) {
            result.message = QString::fromStdString(r.message);
            return result;
        }
        for (int s = 0; s < n; ++s)
            result.models.append(modelOf(job.soundings.at(s), r.stations[std::size_t(s)], job, when));
        return result;
    }

    // Each station alone, on control.threads workers that take the next
    // station in turn. The control's callbacks are called from the thread
    // of compute() only: the workers leave their counts in atomics.
    const SmoothInversion solver(solverSettings());
    std::vector<SoundingFit> fits(static_cast<std::size_t>(n));
    std::vector<char> done(std::size_t(n), 0);
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable wake;
    const auto worker = [&]() {
        InversionControl own;
        own.threads = 1;
        own.isCanceled = [&stop]() { return stop.load(); };
        for (int s = next++; s < n && !stop.load(); s = next++) {
            SoundingFit fit = solver.run(problems[std::size_t(s)], own);
            if (!fit.canceled) {
                fits[std::size_t(s)] = std::move(fit);
                done[std::size_t(s)] = 1;
            }
            ++finished;
            std::lock_guard<std::mutex> guard(lock);
            wake.notify_all();
        }
    };
    const int threads = std::max(1, std::min(control.threads, n));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    // This thread reports progress (stations finished) and polls the cancel
    // while the pool works.
    int reported = 0;
    while (finished.load() < n && !stop.load()) {
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait_for(guard, std::chrono::milliseconds(50));
        }
        if (control.canceled())
            stop = true;
        const int f = finished.load();
        if (f != reported) {
            reported = f;
            control.report(f, 0.0);
        }
    }
    for (std::thread &t : pool)
        t.join();
    result.canceled = stop.load();
    for (int s = 0; s < n; ++s) {
        if (done[std::size_t(s)])
            result.models.append(modelOf(job.soundings.at(s), fits[std::size_t(s)], job, when));
    }
    return result;
}

LineInversionResult PhysicalInversionRunner::runWithFeedback(const LineInversionJob &job,
                                                             ProcessingFeedback *feedback)
{
    InversionControl control;
    control.threads = std::max(1, job.settings.threads);
    if (!feedback)
        return compute(job, control);

    // The feedback object belongs to this thread: the computation runs on
    // another one and only leaves atomics here; this thread copies them into
    // the feedback and its cancel into the computation, and keeps its event
    // loop turning so a cancel request can arrive.
    const bool oneSystem = job.lateral && job.soundings.size() > 1;
    const InversionSettings solver = solverSettings();
    feedback->setTotal(oneSystem ? solver.maxIterations + solver.smoothingIterations
                                 : std::max(1, int(job.soundings.size())));
    feedback->setProgress(0);
    std::atomic<int> progress{0};
    std::atomic<bool> cancel{feedback->isCanceled()};
    std::atomic<bool> finished{false};
    control.progress = [&progress](int step, double) { progress = step; };
    control.isCanceled = [&cancel]() { return cancel.load(); };

    LineInversionResult result;
    std::thread work([&]() {
        result = compute(job, control);
        finished = true;
    });
    QCoreApplication *app = QCoreApplication::instance();
    const bool ownsEvents = app && QThread::currentThread() == feedback->thread();
    while (!finished.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ownsEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        feedback->setProgress(progress.load());
        if (feedback->isCanceled())
            cancel = true;
    }
    work.join();
    if (!result.canceled)
        feedback->setProgress(feedback->total());
    return result;
}

bool PhysicalInversionRunner::store(LineInversionResult *result)
{
    if (result->models.isEmpty())
        return true;
    StationModelStore store(m_kivo);
    QString error;
    if (!store.save(result->models, &error)) {
        result->message = error;
        return false;
    }
    return true;
}

LineInversionResult PhysicalInversionRunner::invertStation(Data_Point *point, int mode, ProcessingFeedback *feedback)
{
    const LineInversionJob job = prepareStation(point, mode);
    LineInversionResult result = runWithFeedback(job, feedback);
    store(&result);
    return result;
}

LineInversionResult PhysicalInversionRunner::invertLine(Data_Line *line, ProcessingFeedback *feedback)
{
    const LineInversionJob job = prepareLine(line);
    LineInversionResult result = runWithFeedback(job, feedback);
    store(&result);
    return result;
}

StationModel PhysicalInversionRunner::modelFor(const StationSounding &sounding, const SoundingFit &fit,
                                               const LineInversionJob &job, const QDateTime &when)
{
    return modelOf(sounding, fit, job, when);
}

double PhysicalInversionRunner::startResistivityOf(const StationSounding &sounding)
{
    return startResistivity(sounding);
}
