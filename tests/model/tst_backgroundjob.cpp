// SPDX-License-Identifier: GPL-3.0-or-later
// The background job: progress and the end arrive queued on the owner's
// thread, cancel reaches the computation, a waiting caller gets the end at
// once and only once, and a second start waits for the first to end.
#include "BackgroundJob.h"
#include "FeedbackRun.h"
#include "ProcessingFeedback.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

class TestBackgroundJob : public QObject
{
    Q_OBJECT

private slots:
    void progressAndEndArriveOnTheOwnersThread();
    void threadsReachTheComputation_data();
    void threadsReachTheComputation();
    void cancelStopsTheComputation();
    void waitForFinishedDeliversOnce();
    void secondStartIsRefusedWhileRunning();
    void feedbackRunPassesProgressAndCancel();
};

void TestBackgroundJob::progressAndEndArriveOnTheOwnersThread()
{
    BackgroundJob job;
    QThread *worker = nullptr;
    QVector<int> steps;
    QVector<bool> onOwner;
    connect(&job, &BackgroundJob::progressChanged, this, [&](int step, double chi) {
        steps.append(step);
        onOwner.append(QThread::currentThread() == thread());
        QCOMPARE(chi, 0.5 * step);
    });
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(job.start(1, [&worker](const InversionControl &control) {
        worker = QThread::currentThread();
        for (int i = 1; i <= 3; ++i)
            control.report(i, 0.5 * i);
    }));
    QVERIFY(job.isRunning());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!job.isRunning());
    QVERIFY(worker && worker != thread());
    QCOMPARE(steps, QVector<int>({1, 2, 3}));
    QCOMPARE(onOwner, QVector<bool>({true, true, true}));
}

void TestBackgroundJob::threadsReachTheComputation_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("given");
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("zero means one") << 0 << 1;
    QTest::newRow("negative means one") << -3 << 1;
}

void TestBackgroundJob::threadsReachTheComputation()
{
    QFETCH(int, asked);
    QFETCH(int, given);
    BackgroundJob job;
    int seen = 0;
    QVERIFY(job.start(asked, [&seen](const InversionControl &control) { seen = control.threads; }));
    job.waitForFinished();
    QCOMPARE(seen, given);
}

void TestBackgroundJob::cancelStopsTheComputation()
{
    BackgroundJob job;
    QSemaphore started;
    std::atomic<int> rounds{0};
    QSignalSpy finished(&job, &BackgroundJob::finished);
    // Without the cancel this would run for ever.
    job.start(1, [&](const InversionControl &control) {
        started.release();
        while (!control.canceled())
            ++rounds;
    });
    QVERIFY(started.tryAcquire(1, 5000));
    QVERIFY(!job.isCanceled());
    job.cancel();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(job.isCanceled());
}

void TestBackgroundJob::waitForFinishedDeliversOnce()
{
    BackgroundJob job;
    QSignalSpy finished(&job, &BackgroundJob::finished);
    int result = 0;
    job.start(1, [&result](const InversionControl &) {
        QThread::msleep(50);
        result = 42;
    });
    job.waitForFinished();
    // The result is there and the end reported before the wait returns.
    QCOMPARE(result, 42);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!job.isRunning());
    // The watcher's own report, still queued, is not a second end.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
}

void TestBackgroundJob::secondStartIsRefusedWhileRunning()
{
    BackgroundJob job;
    QSemaphore release;
    int second = 0;
    QVERIFY(job.start(1, [&release](const InversionControl &) { release.acquire(); }));
    QVERIFY(!job.start(1, [&second](const InversionControl &) { second = 1; }));
    release.release();
    job.waitForFinished();
    QVERIFY(job.start(1, [&second](const InversionControl &) { second = 2; }));
    job.waitForFinished();
    QCOMPARE(second, 2);
}

void TestBackgroundJob::feedbackRunPassesProgressAndCancel()
{
    ProcessingFeedback feedback;
    feedback.setTotal(10);
    QVector<int> shown;
    connect(&feedback, &ProcessingFeedback::progressChanged, this,
            [&shown](int done, int) { shown.append(done); });
    // The computation cancels through the feedback after its fourth step,
    // as a user's Cancel would, and then waits for the cancel to reach it.
    int last = 0;
    const bool canceled = runReportingTo(&feedback, 2, [&](const InversionControl &control) {
        for (int i = 1; i <= 10 && !control.canceled(); ++i) {
            control.report(i, 0.0);
            last = i;
            if (i == 4) {
                QMetaObject::invokeMethod(&feedback, &ProcessingFeedback::cancel, Qt::QueuedConnection);
                while (!control.canceled())
                    QThread::msleep(1);
            }
        }
    });
    QVERIFY(canceled);
    QCOMPARE(last, 4);
    QCOMPARE(shown, QVector<int>({1, 2, 3, 4}));
    QCOMPARE(feedback.progress(), 4);
}

QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "tst_backgroundjob.moc"
