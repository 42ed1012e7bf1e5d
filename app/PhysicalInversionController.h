// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackgroundJob.h"
#include "LineInversionJob.h"
#include "PhysicalInversionSettings.h"
#include "StationModel.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QVector>

#include <memory>

class Data_Line;
class Data_Point;
class LibKIVO;
class QWidget;

// Runs the physical inversion for the window, off the GUI thread: the
// soundings are read from the project on the GUI thread, computed on a
// BackgroundJob (a line with the settings' threads) and stored back on the
// GUI thread when its finished() arrives, each station's model replaced
// whole or not at all. A line run shows a window-modal progress dialog (the
// stations and the iteration); Cancel closes it at once and the run stops at
// its next iteration, keeping every station's old model or its new one. A
// station re-inverted after a drag runs beside it, the latest request
// winning: an older one still running is canceled and its result dropped.
// A station's model from edited values is not stored here: it belongs to
// the unsaved edit (see PendingStationModels), and Save writes it.
class PhysicalInversionController : public QObject
{
    Q_OBJECT

public:
    explicit PhysicalInversionController(QWidget *window);
    ~PhysicalInversionController() override;

    // The project session; null when the project is closed (a running
    // computation is canceled and its result dropped).
    void setSession(LibKIVO *session);

    bool isLineRunning() const { return m_lineRun.isRunning(); }
    bool isStationRunning() const { return m_stationRun.isRunning(); }
    QProgressDialog *progressDialog() const { return m_progress; }

    // Starts the line's inversion in the settings' station range. False, and
    // a message for the user, when nothing can run (no session, a run in
    // progress, no station with usable gates).
    bool startLine(Data_Line *line, const PhysicalInversionSettings &settings, QString *message);
    // Starts a prepared line job (the second half of startLine). Without a
    // session the result is computed and reported but not stored.
    bool startJob(const LineInversionJob &job, QString *message);
    // The job of one station re-inverted from the values on screen (channel
    // times in microseconds with their edited values): alone, with the
    // robust misfit unless settings.robustAfterEdit is off, and tied to its
    // neighbours' models (lineModels) when its stored model (stored) came
    // from a laterally constrained line. No soundings when it cannot run.
    LineInversionJob prepareStationEdit(Data_Point *point, int mode, const PhysicalInversionSettings &settings,
                                        const QVector<double> &timesUs, const QVector<double> &values,
                                        const StationModel &stored, const QVector<StationModel> &lineModels,
                                        const QVector<double> &maskedUs = QVector<double>()) const;
    // Computes such a job in the background; stationModelComputed or
    // stationFitFailed reports it unless a later job superseded it.
    void startStationJob(const LineInversionJob &job);
    // Asks the line run to stop; the dialog closes at once.
    void cancelLine();
    // Blocks until nothing runs any more and reports what ended; for closing.
    void waitForIdle();

    // Replaces a sounding's values by the edited ones at the same times and
    // scales each standard error so that its recording-scatter part stays
    // and its floor part follows the new value. GUI-free; public for tests.
    static void applyEdits(StationSounding *sounding, const QVector<double> &timesUs, const QVector<double> &values,
                           double noiseFloor);

signals:
    // After a line run ended and what it computed was stored (or refused:
    // result.message). canceled runs report too.
    void lineFinished(int lineId, const LineInversionResult &result);
    // A station's model from edited values was computed (not stored).
    void stationModelComputed(const StationModel &model);
    // The fit of a station's edited values gave no model, for this reason.
    void stationFitFailed(int pointId, double stationName, const QString &reason);

private:
    void showProgress(int step, double chi);
    void lineDone();
    void stationDone(bool canceled);
    void launchStation(std::unique_ptr<LineInversionJob> job);

    QWidget *m_window;
    LibKIVO *m_session = nullptr;

    // Line run.
    LineInversionJob m_lineJob;
    LineInversionResult m_lineResult;
    bool m_lineDropped = false;
    QPointer<QProgressDialog> m_progress;

    // Station re-inversion after an edit.
    std::unique_ptr<LineInversionJob> m_stationJob;
    std::unique_ptr<LineInversionJob> m_pendingStation;
    LineInversionResult m_stationResult;

    // Declared last, destroyed first: each waits for its computation, whose
    // closure writes the members above.
    BackgroundJob m_lineRun;
    BackgroundJob m_stationRun;
};
