// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhysicalInversionController.h"

#include "ChannelFingerprint.h"
#include "Data_Line.h"
#include "Data_Point.h"
#include "InversionControl.h"
#include "PhysicalInversionRunner.h"
#include "StationSoundingBuilder.h"

#include <QLabel>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The controller is a child of the window. Line progress, line completion and station completion
// go to its slots; station progress is not shown.
PhysicalInversionController::PhysicalInversionController(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    connect(&m_lineRun, &BackgroundJob::progressChanged, this, &PhysicalInversionController::showProgress);
    connect(&m_lineRun, &BackgroundJob::finished, this, &PhysicalInversionController::lineDone);
    connect(&m_stationRun, &BackgroundJob::finished, this, &PhysicalInversionController::stationDone);
}

// The jobs are disconnected before they are canceled, so no finished signal reaches this object's
// slots while it is being destroyed.
PhysicalInversionController::~PhysicalInversionController()
{
    // Nothing is reported from the destructor; the jobs cancel and wait.
    m_lineRun.disconnect(this);
    m_stationRun.disconnect(this);
    m_lineRun.cancel();
    m_stationRun.cancel();
}

// Changing the project cancels a running line job and marks it dropped, so lineDone reports it
// without models. The station job is canceled and any queued successor is discarded. Passing the
// same session again changes nothing.
void PhysicalInversionController::setSession(LibKIVO *session)
{
    if (session != m_session) {
        // Results computed from another project must not be stored into this one.
        if (m_lineRun.isRunning()) {
            m_lineRun.cancel();
            m_lineDropped = true;
        }
        m_stationRun.cancel();
        m_pendingStation.reset();
    }
    m_session = session;
}

bool PhysicalInversionController::startLine(Data_Line *line, const PhysicalInversionSettings &settings,
                                            QString *message)
{
    // message must point somewhere, since every refusal writes its reason through it.
    if (!m_session || !line) {
        *message = tr("请先双击一条测线。");
        return false;
    }
    if (m_lineRun.isRunning()) {
        *message = tr("上一次反演仍在进行。");
        return false;
    }
    const QString invalid = settings.validate();
    if (!invalid.isEmpty()) {
        *message = tr("物理反演设置无效：%1").arg(invalid);
        return false;
    }
    PhysicalInversionRunner runner(m_session, settings);
    // startJob checks again for a running job on its own, so it can refuse a prebuilt job too.
    return startJob(runner.prepareLine(line), message);
}

bool PhysicalInversionController::startJob(const LineInversionJob &job, QString *message)
{
    if (m_lineRun.isRunning()) {
        *message = tr("上一次反演仍在进行。");
        return false;
    }
    // An empty job lists at most the first five skipped stations with their reasons; with eight
    // skipped, five lines follow the headline.
    if (job.soundings.isEmpty()) {
        QStringList reasons;
        for (int i = 0; i < job.skipped.size() && i < 5; ++i)
            reasons << tr("测点 %1：%2").arg(job.skipped[i].first).arg(job.skipped[i].second);
        *message = tr("该测线没有可反演的测点。")
            + (reasons.isEmpty() ? QString() : QStringLiteral("\n") + reasons.join(QStringLiteral("\n")));
        return false;
    }
    // The worker lambda and showProgress read m_lineJob, so the job is copied into the member
    // before the run starts.
    m_lineJob = job;

    // These are reset for each run, so a dropped flag or result from an earlier run cannot reach
    // this one.
    m_lineDropped = false;
    m_lineResult = LineInversionResult();

    m_progress = new QProgressDialog(m_window);
    m_progress->setObjectName(QStringLiteral("progressDialog_PhysicalInversion"));
    m_progress->setWindowTitle(tr("物理反演"));
    m_progress->setCancelButtonText(tr("取消"));
    // Room for the longest progress text (English is longer than Chinese);
    // a longer one wraps instead of being cut.
    auto *label = new QLabel(m_progress);
    label->setWordWrap(true);
    m_progress->setLabel(label);
    m_progress->setMinimumWidth(480);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; cancelLine or lineDone removes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // A lateral job with more than one station is solved as one system. The range 0..0 then gives
    // a busy bar, and the iteration appears in the label; otherwise 12 soundings give a range of
    // 0..12.
    const bool oneSystem = m_lineJob.lateral && m_lineJob.soundings.size() > 1;
    // One system: the iterations are the steps; else the stations.
    m_progress->setRange(0, oneSystem ? 0 : m_lineJob.soundings.size());
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, &PhysicalInversionController::cancelLine);
    showProgress(0, 0.0);
    m_progress->show();

    // The job's own settings carry the worker threads the user chose.
    m_lineRun.start(m_lineJob.settings.threads, [this](const InversionControl &control) {
        // The worker writes only m_lineResult; lineDone reads it after the finished signal.
        m_lineResult = PhysicalInversionRunner::compute(m_lineJob, control);
    });
    return true;
}

void PhysicalInversionController::showProgress(int step, double chi)
{
    if (!m_progress)
        return;
    const int n = m_lineJob.soundings.size();
    const bool oneSystem = m_lineJob.lateral && n > 1;
    // In one system, step 3 with fit 1.2345 shows iteration 3 and 1.23, while step 0 shows the
    // first-iteration text. Per station, the bar value is clamped, so step 14 with n 12 sets 12.
    if (oneSystem) {
        m_progress->setLabelText(step > 0 ? tr("横向约束反演：%1 个测点，第 %2 次迭代，拟合差 %3")
                                                .arg(n)
                                                .arg(step)
                                                .arg(chi, 0, 'f', 2)
                                          : tr("横向约束反演：%1 个测点，正在计算第 1 次迭代…").arg(n));
    } else {
        m_progress->setValue(std::min(step, n));
        m_progress->setLabelText(tr("单点反演：已完成 %1/%2 个测点").arg(step).arg(n));
    }
}

void PhysicalInversionController::cancelLine()
{
    // With no line running, Cancel does nothing; otherwise the dialog goes at once, and the
    // completion is still handled by lineDone.
    if (!m_lineRun.isRunning())
        return;
    m_lineRun.cancel();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
}

void PhysicalInversionController::lineDone()
{
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    // A dropped run reports canceled with no models. Otherwise the models are stored in the
    // current session, and if storing fails, none are reported.
    LineInversionResult result = m_lineResult;
    if (m_lineDropped) {
        result.models.clear();
        result.canceled = true;
    } else if (m_session && !result.models.isEmpty()) {
        // What finished is stored: a lateral run that was canceled brings
        // nothing, single stations bring the ones that completed.
        PhysicalInversionRunner runner(m_session, m_lineJob.settings);
        if (!runner.store(&result))
            result.models.clear();
    }
    // lineFinished is emitted in every case, with the line id taken from the job.
    emit lineFinished(m_lineJob.lineId, result);
}

void PhysicalInversionController::waitForIdle()
{
    // A station job superseded meanwhile starts its successor from
    // stationDone(): wait for that one too.
    m_lineRun.waitForFinished();
    while (m_stationRun.isRunning())
        m_stationRun.waitForFinished();
}

void PhysicalInversionController::applyEdits(StationSounding *sounding, const QVector<double> &timesUs,
                                             const QVector<double> &values, double noiseFloor)
{
    // For each sounding time, the first edited time within a relative tolerance of 1e-6 (absolute
    // below magnitude 1) applies. Only the noise-floor part of the error changes: floor 0.05, old
    // 10, error 1 give scatter² 0.75, so a new value of 20 gives error √1.75 ≈ 1.32.
    for (int i = 0; i < sounding->timesUs.size(); ++i) {
        const double t = sounding->timesUs.at(i);
        for (int j = 0; j < timesUs.size() && j < values.size(); ++j) {
            if (std::fabs(timesUs.at(j) - t) > 1e-6 * std::max(1.0, std::fabs(t)))
                continue;
            const double oldValue = sounding->observed.at(i);
            const double newValue = std::fabs(values.at(j));
            // A non-positive or non-finite edit leaves that channel's value and error as they
            // were.
            if (!(newValue > 0.0) || !std::isfinite(newValue))
                break;
            const double oldFloor = noiseFloor * std::fabs(oldValue);
            const double oldError = sounding->stdError.at(i);
            const double scatter2 = std::max(0.0, oldError * oldError - oldFloor * oldFloor);
            const double newFloor = noiseFloor * newValue;
            sounding->observed[i] = newValue;
            sounding->stdError[i] = std::sqrt(scatter2 + newFloor * newFloor);
            break;
        }
    }
    // The fingerprint is recomputed over the sounding's channels after the edits.
    sounding->fingerprint = ChannelFingerprint::of(sounding->mode, sounding->timesUs, sounding->observed);
}

LineInversionJob PhysicalInversionController::prepareStationEdit(Data_Point *point, int mode,
                                                                const PhysicalInversionSettings &settings,
                                                                const QVector<double> &timesUs,
                                                                const QVector<double> &values,
                                                                const StationModel &stored,
                                                                const QVector<StationModel> &lineModels,
                                                                const QVector<double> &maskedUs) const
{
    // An empty job is returned when there is no session, no point, or the settings are invalid;
    // startStationJob ignores empty jobs.
    if (!m_session || !point || !settings.validate().isEmpty())
        return LineInversionJob();
    // An edited station is always inverted alone, in the given mode, with robustness taken from
    // robustAfterEdit.
    PhysicalInversionSettings single = settings;
    single.lateral = false;
    single.mode = mode;
    single.robust = settings.robustAfterEdit;
    PhysicalInversionRunner runner(m_session, single);
    LineInversionJob job = runner.prepareStation(point, mode, &maskedUs);
    if (job.soundings.isEmpty())
        return job;
    applyEdits(&job.soundings[0], timesUs, values, single.noiseFloor);
    // The fingerprint of the channels as Save will write them, taken as a
    // model's is taken from the file (StationModelStore::markStale): the
    // stored channels with the edited values, without the masked ones.
    QVector<double> channelValues, channelTimes, raw, usedValues, usedTimes;
    // The channels are read again from the point and the same tolerance match applies the edits.
    // Masked channels are then dropped and only the gates between startTimeUs and endTimeUs are
    // kept.
    point->GetChannelData(mode, channelValues, channelTimes, raw, 0.0);
    for (int i = 0; i < channelTimes.size() && i < channelValues.size(); ++i) {
        const double t = channelTimes.at(i);
        for (int j = 0; j < timesUs.size() && j < values.size(); ++j) {
            if (std::fabs(timesUs.at(j) - t) <= 1e-6 * std::max(1.0, std::fabs(t))) {
                channelValues[i] = std::fabs(values.at(j));
                break;
            }
        }
    }
    StationSoundingBuilder::dropMasked(maskedUs, &channelValues, &channelTimes);
    StationSoundingBuilder::selectGates(channelValues, channelTimes, single.startTimeUs, single.endTimeUs, &usedValues,
                                        &usedTimes);
    // This fingerprint replaces the one applyEdits set on the sounding.
    job.soundings[0].fingerprint = ChannelFingerprint::of(mode, usedTimes, usedValues);
    // Last, the job is tied to the station's stored model and to the line's models.
    PhysicalInversionRunner::tieToNeighbours(&job, stored, lineModels);
    return job;
}

void PhysicalInversionController::startStationJob(const LineInversionJob &job)
{
    if (!m_session || job.soundings.isEmpty())
        return;
    // Each new request replaces any earlier queued one, so of several quick edits only the latest
    // waits to run.
    auto next = std::make_unique<LineInversionJob>(job);
    if (m_stationRun.isRunning()) {
        // The latest drag wins: the one running stops at its next iteration.
        m_stationRun.cancel();
        m_pendingStation = std::move(next);
        return;
    }
    launchStation(std::move(next));
}

void PhysicalInversionController::launchStation(std::unique_ptr<LineInversionJob> job)
{
    m_stationJob = std::move(job);
    m_stationResult = LineInversionResult();
    // One station is one system: a single thread, the window keeps the rest.
    m_stationRun.start(1, [this](const InversionControl &control) {
        m_stationResult = PhysicalInversionRunner::compute(*m_stationJob, control);
    });
}

void PhysicalInversionController::stationDone(bool canceled)
{
    // The result is copied before a successor launches, because launchStation clears
    // m_stationResult.
    const LineInversionResult result = m_stationResult;
    const bool superseded = m_pendingStation != nullptr;
    // A signal is emitted only when no successor is queued, a session exists and neither cancel
    // flag is set. A model gives stationModelComputed; without one, stationFitFailed carries the
    // last skipped reason or the run's message.
    if (!superseded && m_session && !canceled && !result.canceled) {
        if (!result.models.isEmpty()) {
            emit stationModelComputed(result.models.first());
        } else if (!m_stationJob->soundings.isEmpty()) {
            const StationSounding &s = m_stationJob->soundings.first();
            const QString reason = !result.skipped.isEmpty() ? result.skipped.last().second : result.message;
            emit stationFitFailed(s.pointId, s.stationName, reason);
        }
    }
    // The queued job starts only after the previous job has finished, so two station jobs never
    // run at the same time.
    if (m_pendingStation)
        launchStation(std::move(m_pendingStation));
}
