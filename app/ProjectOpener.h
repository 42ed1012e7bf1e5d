// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BackupCopy.h"
#include "LoadedSurvey.h"
#include "ProcessingFeedback.h"
#include "ProjectFileCheck.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class LibKIVO;

// The steps of opening a project file, as the workstation and the batch tool
// take them:
//   1. the file check (ProjectFileCheck): a file that is not a good project
//      is refused before anything is written to it or next to it, and gets
//      no backup;
//   2. the one-time backup copy (BackupCopy) on a thread of its own, started
//      right after the check and overlapped with
//   3. the load and the first-time processing (SurveyOpening), which keep
//      every change in the session's open transaction and write nothing to
//      the file, until
//   4. the commit, which waits for the backup: it goes ahead only once the
//      backup is complete and on the disk, and is rolled back otherwise.
// With keepPainting the check and the commit run on worker threads and the
// open waits for them (and for the backup) in a local event loop, so that
// the caller's window repaints and its cancel button is heard. Without it, both run on the
// caller's thread. Cancel: during the check or while the backup is
// still awaited, the file is left untouched and no backup remains; during the
// processing, the stations done are kept (and the backup completed first).
class ProjectOpener : public QObject
{
    Q_OBJECT

public:
    enum Phase { Checking, BackingUp, Processing, Saving };
    Q_ENUM(Phase)
    enum Outcome {
        Opened,
        Refused,      // the check refused the file: see check()
        BackupFailed, // the backup could not be written: see backupError()
        NotOpenable,  // the session could not attach to the file
        Canceled      // cancelled during the check or the backup: nothing changed
    };

    explicit ProjectOpener(bool keepPainting, QObject *parent = nullptr);
    ~ProjectOpener() override;

    // Name of the one-time backup copy of a project file: same directory,
    // the base name up to its first dot, "_raw.OROVA".
    static QString backupFileName(const QString &projectFile);

    // Opens fileName. On Opened, *session is the attached session (owned by
    // the caller, parented to sessionParent) and *survey what was loaded
    // from it (to be released before the session); otherwise both are null.
    Outcome open(const QString &fileName, std::unique_ptr<LoadedSurvey> *survey, LibKIVO **session,
                 QObject *sessionParent = nullptr);

    const ProjectFileCheck::Result &checkResult() const { return m_check; }
    QString backupName() const { return m_backupName; }
    QString backupError() const { return m_backupError; }
    // Stations to process and done, as the last open reported them.
    const ProcessingFeedback &feedback() const { return m_feedback; }
    Phase phase() const { return m_phase; }
    // Whether the last open's processing reached the file.
    bool committed() const { return m_committed; }
    // The calibration file of the last open exists but cannot be read: the
    // message for the user; empty otherwise.
    QString calibrationProblem() const { return m_calibrationProblem; }

public slots:
    void cancel();

signals:
    // The phase the open is in and how far it is: bytes for the backup,
    // stations for the processing; total 0 when it cannot be told.
    void progressChanged(ProjectOpener::Phase phase, qint64 done, qint64 total);

private:
    void enter(Phase phase, qint64 done = 0, qint64 total = 0);
    // Waits for a result of another thread; with keepPainting in a local
    // event loop, woken by the future's end, and tick() reports progress on
    // a timer meanwhile.
    template <class T>
    T await(const QFuture<T> &future, const std::function<void()> &tick = {});
    bool awaitBackup();
    bool runCommit(const ProcessingFeedback::Commit &commit);

    bool m_keepPainting;
    Phase m_phase = Checking;
    std::atomic<bool> m_cancelCheck{false};
    bool m_backupCanceled = false;
    BackupCopy::Progress m_backupProgress;
    QFuture<BackupCopy::Outcome> m_backup;
    bool m_backupStarted = false;
    bool m_backupAwaited = false;
    BackupCopy::Outcome m_backupOutcome = BackupCopy::Written;
    ProjectFileCheck::Result m_check;
    QString m_backupName;
    QString m_backupError;
    ProcessingFeedback m_feedback;
    bool m_committed = false;
    QString m_calibrationProblem;
};
