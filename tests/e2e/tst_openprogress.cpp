// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog of a project's first open: shown while new stations are
// processed, absent when there is nothing to process, and its cancel button
// leaves every station either whole or untouched.
#include "WorkstationFixture.h"

#include "DataModel_Index.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

// Records every progress dialog that is shown and what it says.
class ProgressWatcher : public QObject
{
public:
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    struct Seen {
        QWidget *parent = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        int maximum = 0;
        QString title;
    };
    QList<Seen> shown;
    QStringList labels;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched))
                shown.append({dialog->parentWidget(), dialog->windowModality(), dialog->maximum(),
                              dialog->windowTitle()});
        }
        return false;
    }
};

} // namespace

class TestOpenProgress : public QObject
{
    Q_OBJECT

private slots:
    void firstOpenShowsProgressAndCancelKeepsWholeStations();
};

void TestOpenProgress::firstOpenShowsProgressAndCancelKeepsWholeStations()
{
    WorkstationFixture fx;
    QVERIFY(fx.isReady());
    fx.window()->show();
    const int total = fx.plan().lines * fx.plan().stations;
    const int cancelAt = 3;

    ProgressWatcher watcher;
    bool cancelled = false;
    // The dialog keeps the event loop running between stations: a timer sees
    // it there and presses its cancel button once three stations are done.
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&]() {
        auto *dialog = fx.window()->findChild<QProgressDialog *>();
        if (!dialog || cancelled)
            return;
        if (auto *label = dialog->findChild<QLabel *>()) {
            if (watcher.labels.isEmpty() || watcher.labels.last() != label->text())
                watcher.labels << label->text();
        }
        if (dialog->value() >= cancelAt) {
            auto *button = dialog->findChild<QPushButton *>();
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            cancelled = true;
        }
    });
    poll.start();
    QVERIFY(fx.open());
    poll.stop();

    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(watcher.shown.at(0).parent, fx.window());
    QCOMPARE(watcher.shown.at(0).modality, Qt::WindowModal);
    QCOMPARE(watcher.shown.at(0).maximum, total);
    QVERIFY(cancelled);
    QVERIFY(!watcher.labels.isEmpty());
    for (const QString &label : watcher.labels)
        QVERIFY2(label.startsWith(QStringLiteral("正在处理测点")) && label.endsWith(QStringLiteral("/%1)").arg(total)),
                 qPrintable(label));
    // Gone once the load returned; the project is open with its whole tree.
    QVERIFY(!fx.window()->findChild<QProgressDialog *>());
    QVERIFY(fx.action("actionClose")->isEnabled());
    QCOMPARE(fx.window()->dataModelIndex()->rowCount(), fx.plan().lines);

    fx.action("actionClose")->trigger();
    StoredStations stored = readStations(fx.projectPath());
    QCOMPARE(stored.size(), total);
    int processed = 0;
    StoredStations done;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const StoredStation &s = it.value();
        int filled = 0;
        for (const QByteArray &blob : s.blobs)
            filled += blob.isEmpty() ? 0 : 1;
        if (s.isSampled == 1) {
            QCOMPARE(filled, 9);
            ++processed;
            done.insert(it.key(), s);
        } else {
            QCOMPARE(s.isSampled, -1);
            QCOMPARE(filled, 0);
        }
    }
    // The cancel stops after the station in work.
    QCOMPARE(processed, cancelAt);

    // The next open processes only the rest and leaves the done ones alone.
    watcher.shown.clear();
    QVERIFY(fx.open());
    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(watcher.shown.at(0).maximum, total - cancelAt);
    fx.action("actionClose")->trigger();
    stored = readStations(fx.projectPath());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(it.value().isSampled, 1);
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        QCOMPARE(stored.value(it.key()).blobs, it.value().blobs);

    // Nothing left to process: no dialog at all.
    watcher.shown.clear();
    QVERIFY(fx.open());
    QVERIFY(watcher.shown.isEmpty());
}

QTEST_MAIN(TestOpenProgress)
#include "tst_openprogress.moc"
