// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectOpener.h"

#include "LibKIVO.h"
#include "SurveyOpening.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace {

// How often the backup's progress is shown while the open waits for it.
constexpr std::chrono::milliseconds kTickInterval(15);

// Attaches a session to the file and makes sure it really is a database: the
// SQLite driver opens any file and fails only at the first statement.
LibKIVO *attach(const QString &fileName, QObject *parent)
{
    auto *session = new LibKIVO(parent);
    bool usable = session->SetSQLiteName(fileName);
    if (usable) {
        QSqlDatabase *db = session->Database();
        usable = db != nullptr;
        if (usable) {
            QSqlQuery probe(*db);
            usable = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next();
        }
    }
    if (!usable) {
        delete session;
        return nullptr;
    }
    return session;
}

} // namespace

ProjectOpener::ProjectOpener(bool keepPainting, QObject *parent)
    : QObject(parent)
    , m_keepPainting(keepPainting)
{
    connect(&m_feedback, &ProcessingFeedback::progressChanged, this, [this](int done, int total) {
        if (m_phase == Processing)
            emit progressChanged(Processing, done, total);
    });
}

ProjectOpener::~ProjectOpener()
{
    // A backup still running is stopped and its temporary file removed.
    if (m_backupStarted) {
        m_backupProgress.cancel = true;
        m_backup.waitForFinished();
    }
}

QString ProjectOpener::backupFileName(const QString &projectFile)
{
    const QFileInfo info(projectFile);
    return info.path() + QLatin1Char('/') + info.baseName() + QStringLiteral("_raw") + QStringLiteral(".OROVA");
}

void ProjectOpener::enter(Phase phase, qint64 done, qint64 total)
{
    m_phase = phase;
    emit progressChanged(phase, done, total);
}

template <class T>
T ProjectOpener::await(const QFuture<T> &future, const std::function<void()> &tick)
{
    if (m_keepPainting && !future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer ticker;
        if (tick) {
            ticker.setInterval(kTickInterval);
            connect(&ticker, &QTimer::timeout, this, tick);
            ticker.start();
        }
        // A future that ended before this still reports finished.
        watcher.setFuture(future);
        loop.exec();
    }
    return future.result();
}

void ProjectOpener::cancel()
{
    switch (m_phase) {
    case Checking:
        m_cancelCheck = true;
        break;
    case BackingUp:
        // The commit has not begun: the stations processed meanwhile are
        // rolled back with the backup's temporary file.
        m_backupCanceled = true;
        m_backupProgress.cancel = true;
        m_feedback.cancel();
        break;
    case Processing:
        m_feedback.cancel();
        break;
    case Saving:
        break; // the commit is under way and ends the open
    }
}

// The commit gate: the backup complete and durable, or no commit at all.
bool ProjectOpener::awaitBackup()
{
    if (m_backupAwaited || !m_backupStarted)
        return m_backupOutcome == BackupCopy::Written;
    if (!m_backup.isFinished())
        enter(BackingUp, m_backupProgress.done, m_backupProgress.total);
    m_backupOutcome = await(m_backup, [this] {
        emit progressChanged(BackingUp, m_backupProgress.done, m_backupProgress.total);
    });
    m_backupAwaited = true;
    // Cancelled while the copy was awaited: the open is undone, and a copy
    // that was finished in the meantime goes with it.
    if (m_backupCanceled) {
        if (m_backupOutcome == BackupCopy::Written)
            QFile::remove(m_backupName);
        m_backupOutcome = BackupCopy::Canceled;
    }
    return m_backupOutcome == BackupCopy::Written;
}

bool ProjectOpener::runCommit(const ProcessingFeedback::Commit &commit)
{
    enter(Saving);
    if (!m_keepPainting)
        return commit();
    // SQLite serialises the use of a connection; the GUI thread does not
    // touch the session until the commit has returned.
    return await(QtConcurrent::run(commit));
}

ProjectOpener::Outcome ProjectOpener::open(const QString &fileName, std::unique_ptr<LoadedSurvey> *survey,
                                           LibKIVO **session, QObject *sessionParent)
{
    *session = nullptr;
    survey->reset();
    m_committed = false;
    m_calibrationProblem.clear();

    enter(Checking);
    if (m_keepPainting) {
        m_check = await(QtConcurrent::run(
            [this, fileName] { return ProjectFileCheck::inspect(fileName, 3000, &m_cancelCheck); }));
    } else {
        // Nothing to keep turning: the check runs here, and the tree that
        // follows reuses the memory it freed.
        m_check = ProjectFileCheck::inspect(fileName, 3000, &m_cancelCheck);
    }
    if (m_cancelCheck)
        return Canceled;
    if (!m_check.usable())
        return Refused;

    // The instrument's data are kept once, before the file is first changed.
    m_backupName = backupFileName(fileName);
    if (!QFile::exists(m_backupName)) {
        enter(BackingUp, 0, QFileInfo(fileName).size());
        m_backup = QtConcurrent::run(
            [this, fileName] { return BackupCopy::copy(fileName, m_backupName, &m_backupProgress, &m_backupError); });
        m_backupStarted = true;
        // The user sees the copy start before the processing takes over: one
        // turn of an event loop, which also gives the copy its head start.
        if (m_keepPainting) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    LibKIVO *attached = attach(fileName, sessionParent);
    if (!attached) {
        // A file the check passed: its backup is as good as any and is kept.
        awaitBackup();
        return NotOpenable;
    }

    // The processing writes to the file before its commit (the tables it
    // adds), and a byte copy taken while SQLite rewrites pages can mix the
    // file's old and new pages: the copy is finished before anything writes.
    if (m_backupStarted && !awaitBackup()) {
        qDebug() << "ProjectOpener" << fileName << "backup" << m_backupName << m_backupError;
        delete attached;
        return m_backupOutcome == BackupCopy::Canceled || m_backupCanceled ? Canceled : BackupFailed;
    }

    m_feedback.setCommitGate([this] { return awaitBackup(); });
    m_feedback.setCommitRunner([this](const ProcessingFeedback::Commit &commit) { return runCommit(commit); });
    enter(Processing);
    SurveyOpening::Result opened = SurveyOpening::open(attached, &m_feedback);
    m_committed = opened.committed;
    m_calibrationProblem = opened.calibrationProblem;

    // A project without its project rows returns before the commit gate.
    const bool backedUp = awaitBackup();
    if (!backedUp) {
        qDebug() << "ProjectOpener" << fileName << "backup" << m_backupName << m_backupError;
        opened.survey.reset();
        delete attached;
        return m_backupOutcome == BackupCopy::Canceled || m_backupCanceled ? Canceled : BackupFailed;
    }
    *survey = std::move(opened.survey);
    *session = attached;
    return Opened;
}
