// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhysicalInversionRunner.h"

#include "FeedbackRun.h"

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

// The resistivity bounds are fixed, and only the robust flag comes from the settings. With no
// argument, the defaults are used, which is how runWithFeedback reads the iteration counts.
InversionSettings solverSettings(const PhysicalInversionSettings &settings = PhysicalInversionSettings())
{
    InversionSettings s;
    s.minResistivityOhmM = 0.1;
    s.maxResistivityOhmM = 100000.0;
    s.robust = settings.robust;
    return s;
}

// The stored model of a fit that has one; false with *why set when the fit
// has none or its numbers cannot be a result (nothing is stored then).
bool modelOf(const StationSounding &s, const SoundingFit &fit, const LineInversionJob &job, const QDateTime &when,
             StationModel *out, QString *why)
{
    if (!fit.hasModel()) {
        *why = QStringLiteral("the fit %1: %2")
                   .arg(QString::fromLatin1(fitStatusName(fit.status)), QString::fromStdString(fit.message));
        return false;
    }
    StationModel m;
    m.pointId = s.pointId;
    m.lineId = job.lineId;
    m.mode = s.mode;
    m.stationName = s.stationName;
    m.settings = job.settings;
    // The record takes the sounding's table mode, whatever mode the job's settings carry.
    m.settings.mode = s.mode;
    m.lateral = job.lateral;
    m.rampUs = s.rampUs;
    m.turnOffSource = s.turnOffSource;
    m.setEarth(LayeredEarth::fromLogResistivity(fit.model, job.thicknessM));
    // Each gate's relative error is stdError / observed. The depth of investigation is derived
    // from these errors and the fit's Jacobian on the job's layers.
    Eigen::VectorXd relError(s.gateCount());
    for (int i = 0; i < s.gateCount(); ++i)
        relError[i] = s.stdError.at(i) / s.observed.at(i);
    const double doi = DepthOfInvestigation::depthM(fit.jacobian, relError, job.thicknessM);
    if (!std::isfinite(doi) || !std::isfinite(fit.chi)) {
        *why = QStringLiteral("the misfit or the depth of investigation of the fit is not a number");
        return false;
    }
    m.doiM = doi;
    m.misfit = fit.chi;
    m.converged = fit.status == FitStatus::Converged;
    m.iterations = fit.iterations;
    m.timesUs = s.timesUs;
    m.observed = s.observed;
    m.stdError = s.stdError;
    for (int i = 0; i < s.gateCount(); ++i) {
        // The fit predicts log values, so exp brings them back before conversion to channel units.
        // A gate missing from the prediction becomes NaN and rejects the whole model.
        const double p = i < fit.predicted.size() ? s.toChannel(std::exp(fit.predicted[i])) : std::nan("");
        if (!std::isfinite(p)) {
            *why = QStringLiteral("the predicted response of the fit is not a number");
            return false;
        }
        m.predicted.append(p);
    }
    m.computedAt = when;
    m.fingerprint = s.fingerprint;
    *out = m;
    return true;
}

// Appends the model of a fit to the result, or the station to its skipped list.
void keep(LineInversionResult *result, const StationSounding &s, const SoundingFit &fit, const LineInversionJob &job,
          const QDateTime &when)
{
    StationModel m;
    QString why;
    if (modelOf(s, fit, job, when, &m, &why))
        result->models.append(m);
    else
        result->skipped.append(qMakePair(s.stationName, why));
}

// The half-space estimate is computed from the observed values in volts and clamped to 1–10000
// ohm-m. An estimate of 25000 becomes 10000, and a non-finite estimate falls back to 100.
double startResistivity(const StationSounding &s)
{
    std::vector<double> volts;
    for (double v : s.observed)
        volts.push_back(s.toVolts(v));
    const double rho = ApparentResistivity::halfSpaceEstimate(s.loop, s.gates, volts);
    return std::isfinite(rho) ? std::clamp(rho, 1.0, 10000.0) : 100.0;
}

void take(const StationSounding &s, LineInversionJob *job)
{
    // An unusable sounding goes to skipped with its own problem text.
    if (!s.isUsable()) {
        job->skipped.append(qMakePair(s.stationName, s.problem));
        return;
    }
    job->soundings.append(s);
    // A turn-off note is recorded alongside a sounding that is still inverted.
    if (!s.turnOffNote.isEmpty())
        job->notes.append(qMakePair(s.stationName, s.turnOffNote));
}

} // namespace

PhysicalInversionRunner::PhysicalInversionRunner(LibKIVO *kivo, const PhysicalInversionSettings &settings)
    : m_kivo(kivo)
    , m_settings(settings)
{
}

void PhysicalInversionRunner::fillGrid(LineInversionJob *job)
{
    job->thicknessM = layerGridFor(job->soundings, job->settings);
}

std::vector<double> PhysicalInversionRunner::layerGridFor(const QVector<StationSounding> &soundings,
                                                          const PhysicalInversionSettings &settings)
{
    double maxDepth = settings.maxDepthM;
    // A depth that is zero, negative or NaN means the depth is derived from the soundings.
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
        // The median is taken as the upper middle element. Depths 80, 300 and 900 give 300; depths
        // 100 and 400 give index 1, that is 400. With no usable depth, 500 m is used.
        maxDepth = depths.empty() ? 500.0 : depths[depths.size() / 2];
    }
    return LayerGrid::thicknesses(settings.layers, maxDepth);
}

LineInversionJob PhysicalInversionRunner::prepareStation(Data_Point *point, int mode,
                                                        const QVector<double> *maskedUs) const
{
    LineInversionJob job;
    job.settings = m_settings;
    // A table mode of 0 or more in the settings overrides the caller's mode.
    job.mode = m_settings.mode >= 0 ? m_settings.mode : mode;
    // A single station is never laterally constrained here; tieToNeighbours can switch this on
    // afterwards.
    job.lateral = false;
    job.lineId = point ? point->dataLineId() : -1;
    StationSoundingBuilder builder(m_kivo, m_settings);
    if (maskedUs)
        builder.setMaskOverride(*maskedUs);
    const StationSounding s = builder.build(point, job.mode);
    take(s, &job);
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
    // The range filter applies only when both ends are set and the end lies above the start. Both
    // bounds are inclusive and compare station names.
    const bool range = m_settings.startPoint != -1 && m_settings.endPoint != -1
        && m_settings.endPoint > m_settings.startPoint;
    if (points) {
        for (Data_Point *p : *points) {
            // Stations with use 0 and time-series stations never enter an inversion.
            if (p->use() == 0 || p->kind() == StationKind::TimeSeries)
                continue;
            if (range && (p->name() < m_settings.startPoint || p->name() > m_settings.endPoint))
                continue;
            chosen.append(p);
        }
    }
    // The stable sort by station name gives lateral neighbours their order along the line. Equal
    // names keep their collection order.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Data_Point *a, const Data_Point *b) { return a->name() < b->name(); });

    const StationSoundingBuilder builder(m_kivo, m_settings);
    for (Data_Point *p : qAsConst(chosen)) {
        take(builder.build(p, job.mode), &job);
    }
    fillGrid(&job);
    return job;
}

LineInversionResult PhysicalInversionRunner::compute(const LineInversionJob &job, const InversionControl &control)
{
    LineInversionResult result;
    // Stations skipped and notes made while preparing are carried into the result, ahead of any
    // skipped during the run.
    result.skipped = job.skipped;
    result.notes = job.notes;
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
    // The reference model applies only to a single-station job with a positive weight and one
    // ln-resistivity per layer. That is one value more than there are thicknesses, as
    // tieToNeighbours provides.
    if (n == 1 && job.referenceWeight > 0.0 && job.referenceLnRho.size() == job.thicknessM.size() + 1) {
        problems[0].referenceModel = Eigen::Map<const Eigen::VectorXd>(job.referenceLnRho.data(),
                                                                       Eigen::Index(job.referenceLnRho.size()));
        problems[0].referenceWeight = job.referenceWeight;
    }
    // All models of one run share this UTC timestamp.
    const QDateTime when = QDateTime::currentDateTimeUtc();

    if (job.lateral && n > 1) {
        LateralInversion::Settings ls;
        ls.inversion = solverSettings(job.settings);
        ls.lateralWeight = job.settings.lateralStrength;
        std::vector<double> spacing = job.spacingM;
        // The job's spacings are used only when there is one per neighbouring pair. Otherwise they
        // come from differences of station names, with a zero gap becoming 1. Names 100, 100 and
        // 150 give spacings 1 and 50.
        if (int(spacing.size()) != n - 1) {
            spacing.clear();
            for (int s = 0; s + 1 < n; ++s) {
                const double d = std::fabs(job.soundings.at(s + 1).stationName - job.soundings.at(s).stationName);
                spacing.push_back(d > 0.0 ? d : 1.0);
            }
        }
        const LateralInversion::Result r = LateralInversion(ls).run(problems, spacing, control);
        result.lineChi = r.chi;
        result.iterations = r.iterations;
        if (r.canceled) {
            // The stations of a line are one system: a canceled run stores nothing.
            result.canceled = true;
            return result;
        }
        // A failed run, or one with the wrong station count, skips every station with the run's
        // message.
        if (r.status == FitStatus::Failed || int(r.stations.size()) != n) {
            result.message = QString::fromStdString(r.message);
            for (const StationSounding &s : job.soundings)
                result.skipped.append(qMakePair(s.stationName, result.message));
            return result;
        }
        for (int s = 0; s < n; ++s)
            keep(&result, job.soundings.at(s), r.stations[std::size_t(s)], job, when);
        return result;
    }

    // Each station alone, on control.threads workers that take the next
    // station in turn. The control's callbacks are called from the thread
    // of compute() only: the workers leave their counts in atomics.
    const SmoothInversion solver(solverSettings(job.settings));
    // Each slot of fits and done is written by only one worker, because next++ hands out each
    // index once.
    std::vector<SoundingFit> fits(static_cast<std::size_t>(n));
    // A char vector rather than std::vector<bool>: the bools of the latter share storage words, so
    // workers setting different elements would race.
    std::vector<char> done(std::size_t(n), 0);
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable wake;
    const auto worker = [&]() {
        // Workers get their own control with one thread, cancelled through stop. The caller's
        // callbacks thus stay on compute()'s thread.
        InversionControl own;
        own.threads = 1;
        own.isCanceled = [&stop]() { return stop.load(); };
        for (int s = next++; s < n && !stop.load(); s = next++) {
            SoundingFit fit = solver.run(problems[std::size_t(s)], own);
            // A cancelled fit leaves done at 0, so it is neither kept nor skipped.
            if (!fit.canceled) {
                fits[std::size_t(s)] = std::move(fit);
                done[std::size_t(s)] = 1;
            }
            // Cancelled stations still count as finished, so the waiting loop can end.
            ++finished;
            std::lock_guard<std::mutex> guard(lock);
            wake.notify_all();
        }
    };
    // The worker count lies between 1 and the station count. With 8 threads requested and 3
    // stations, 3 workers run; with 0 requested, 1 worker runs.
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
            // The 50 ms timeout bounds the wait even when a notification comes between the check
            // of finished and the wait.
            wake.wait_for(guard, std::chrono::milliseconds(50));
        }
        // Setting stop keeps workers from taking new stations. Running solves see it through their
        // own isCanceled.
        if (control.canceled())
            stop = true;
        const int f = finished.load();
        if (f != reported) {
            reported = f;
            // Progress is reported only when the finished count changes.
            control.report(f, 0.0);
        }
    }
    // All workers are joined before fits and done are read.
    for (std::thread &t : pool)
        t.join();
    // Unlike the lateral run, a cancelled run here still keeps the stations finished before the
    // cancel.
    result.canceled = stop.load();
    for (int s = 0; s < n; ++s) {
        if (done[std::size_t(s)])
            keep(&result, job.soundings.at(s), fits[std::size_t(s)], job, when);
    }
    // When no station yielded a model, the message is the reason of the last skipped station.
    if (result.models.isEmpty() && !result.canceled && !result.skipped.isEmpty())
        result.message = result.skipped.last().second;
    return result;
}

void PhysicalInversionRunner::tieToNeighbours(LineInversionJob *job, const StationModel &own,
                                              const QVector<StationModel> &lineModels)
{
    // Only a single-station job whose station owns the given laterally constrained model can be
    // tied.
    if (!job || job->soundings.size() != 1 || !own.isValid() || !own.lateral
        || own.pointId != job->soundings.first().pointId)
        return;
    QVector<StationModel> models;
    for (const StationModel &m : lineModels) {
        if (m.isValid() && m.mode == own.mode)
            models.append(m);
    }
    // After the sort, before ends as the nearest model below own's name and after as the first
    // model above it. own itself is passed over.
    std::sort(models.begin(), models.end(),
              [](const StationModel &a, const StationModel &b) { return a.stationName < b.stationName; });
    const StationModel *before = nullptr;
    const StationModel *after = nullptr;
    for (const StationModel &m : qAsConst(models)) {
        if (m.pointId == own.pointId)
            continue;
        if (m.stationName < own.stationName)
            before = &m;
        else if (m.stationName > own.stationName && !after)
            after = &m;
    }
    if (!before && !after)
        return;
    std::vector<double> spacings;
    // The reference spacing is the median gap between the sorted models. Names 0, 50, 100 and 200
    // give gaps 50, 50 and 100, so the reference is 50.
    for (int i = 0; i + 1 < models.size(); ++i) {
        const double d = models.at(i + 1).stationName - models.at(i).stationName;
        if (d > 0.0)
            spacings.push_back(d);
    }
    std::sort(spacings.begin(), spacings.end());
    const double reference = spacings.empty() ? 1.0 : spacings[spacings.size() / 2];

    // The station's own layers: those of its model from the line run.
    const std::vector<double> thickness = own.earth().thicknessM;
    // Each layer's resistivity in a neighbour: at the layer's middle (the
    // same layers when the models come from one run).
    const auto lnRhoOf = [&own](const StationModel &m) {
        std::vector<double> v;
        for (int k = 0; k < own.layerCount(); ++k) {
            const double top = own.topsM.at(k);
            // Each layer is sampled at its middle. The last layer, which has no bottom, is sampled
            // 1 m below its top. Tops 0 and 10 give a first depth of 5.
            const double depth = k + 1 < own.layerCount() ? 0.5 * (top + own.topsM.at(k + 1)) : top + 1.0;
            v.push_back(std::log(m.resistivityAt(depth)));
        }
        return v;
    };
    std::vector<double> sum(std::size_t(own.layerCount()), 0.0);
    double weight = 0.0;
    for (const StationModel *m : {before, after}) {
        if (!m)
            continue;
        const double d = std::fabs(m->stationName - own.stationName);
        // The gap is floored at a tenth of the reference. With strength 1 and reference 50, a
        // neighbour 25 away weighs 2, and one 2 away is floored to 5 and weighs 10.
        const double w = job->settings.lateralStrength * reference / std::max(d, 0.1 * reference);
        const std::vector<double> v = lnRhoOf(*m);
        // A neighbour with any non-finite weight or value is left out entirely.
        bool finite = std::isfinite(w) && w > 0.0;
        for (double x : v)
            finite = finite && std::isfinite(x);
        if (!finite)
            continue;
        for (std::size_t k = 0; k < v.size(); ++k)
            sum[k] += w * v[k];
        weight += w;
    }
    if (!(weight > 0.0))
        return;
    // The reference becomes the weighted mean of the neighbours' ln-resistivities.
    for (double &x : sum)
        x /= weight;
    // Taking own's layers makes the reference length match the check in compute(). The reference
    // weight is the sum of the neighbours' weights.
    job->thicknessM = thickness;
    job->referenceLnRho = sum;
    job->referenceWeight = weight;
    job->lateral = true;
    job->settings.lateral = true;
}

LineInversionResult PhysicalInversionRunner::runWithFeedback(const LineInversionJob &job,
                                                             ProcessingFeedback *feedback)
{
    InversionControl control;
    control.threads = std::max(1, job.settings.threads);
    if (!feedback)
        return compute(job, control);

    // The computation runs on a worker thread; the feedback, which belongs
    // to this thread, gets its progress through queued signals.
    const bool oneSystem = job.lateral && job.soundings.size() > 1;
    const InversionSettings solver = solverSettings();
    // The total uses the default solver settings' iteration counts, the same ones solverSettings
    // gives the lateral run.
    feedback->setTotal(oneSystem ? solver.maxIterations + solver.smoothingIterations
                                 : std::max(1, int(job.soundings.size())));
    LineInversionResult result;
    runReportingTo(feedback, control.threads, [&job, &result](const InversionControl &c) { result = compute(job, c); });
    // A finished run fills the bar even when the solver stopped before the estimated iteration
    // count.
    if (!result.canceled)
        feedback->setProgress(feedback->total());
    return result;
}

bool PhysicalInversionRunner::store(LineInversionResult *result)
{
    // With no model to store, storing counts as a success.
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
    // The return value is not used here; a refused save shows in result.message.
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

void PhysicalInversionRunner::keepFit(LineInversionResult *result, const StationSounding &sounding,
                                      const SoundingFit &fit, const LineInversionJob &job, const QDateTime &when)
{
    keep(result, sounding, fit, job, when);
}

double PhysicalInversionRunner::startResistivityOf(const StationSounding &sounding)
{
    return startResistivity(sounding);
}
