// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog of a project's open: shown at once, naming each phase
// (file check, backup, stations, saving); its cancel button leaves the project
// and its directory untouched during the check and the backup, and every
// station either whole or untouched during the processing.
#include "WorkstationFixture.h"

#include "DataModel_Index.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// Records every progress dialog that is shown and what it says; optionally
// cancels it as soon as its label starts with a given phase.
class ProgressWatcher : public QObject
{
public:
    explicit ProgressWatcher(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    struct Seen {
        QWidget *parent = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        QString title;
    };
    QList<Seen> shown;
    QStringList labels;           // every label text, in order, without repeats
    int processingMaximum = -1;   // the range while stations are counted
    QString cancelOn;             // phase label to cancel at
    bool cancelled = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched))
                shown.append({dialog->parentWidget(), dialog->windowModality(), dialog->windowTitle()});
        }
        if (m_inside)
            return false;
        m_inside = true;
        // Every event the open lets through is a chance to see the label.
        if (auto *dialog = m_window->findChild<QProgressDialog *>()) {
            const QString label = dialog->labelText();
            if (label.isEmpty()) {
                m_inside = false;
                return false; // not set up yet
            }
            if (labels.isEmpty() || labels.last() != label)
                labels << label;
            if (label.startsWith(QStringLiteral("处理测点")))
                processingMaximum = std::max(processingMaximum, dialog->maximum());
            if (!cancelled && !cancelOn.isEmpty() && label.startsWith(cancelOn)) {
                if (auto *button = dialog->findChild<QPushButton *>()) {
                    cancelled = true;
                    button->click();
                }
            }
        }
        m_inside = false;
        return false;
    }

private:
    QWidget *m_window;
    bool m_inside = false;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOpenProgress : public QObject
{
    Q_OBJECT

private slots:
    void firstOpenShowsProgressAndCancelKeepsWholeStations();
    void cancelBeforeProcessingLeavesEverythingUntouched_data();
    void cancelBeforeProcessingLeavesEverythingUntouched();
};

void TestOpenProgress::firstOpenShowsProgressAndCancelKeepsWholeStations()
{
    WorkstationFixture fx;
    QVERIFY(fx.isReady());
    fx.window()->show();
    const int total = fx.plan().lines * fx.plan().stations;
    const int cancelAt = 3;

    ProgressWatcher watcher(fx.window());
    bool cancelled = false;
    // The dialog keeps the event loop running between stations: a timer sees
    // it there and presses its cancel button once three stations are done.
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&]() {
        auto *dialog = fx.window()->findChild<QProgressDialog *>();
        if (!dialog || cancelled || !dialog->labelText().startsWith(QStringLiteral("处理测点")))
            return;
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
    QCOMPARE(watcher.processingMaximum, total);
    QVERIFY(cancelled);
    // The phases in their order, each named; the stations counted.
    QVERIFY(!watcher.labels.isEmpty());
    QCOMPARE(watcher.labels.first(), QStringLiteral("检查文件…"));
    const QStringList phases{QStringLiteral("检查文件"), QStringLiteral("备份"), QStringLiteral("处理测点"),
                             QStringLiteral("保存")};
    int phase = 0;
    for (const QString &label : qAsConst(watcher.labels)) {
        while (phase < phases.size() && !label.startsWith(phases.at(phase)))
            ++phase;
        QVERIFY2(phase < phases.size(), qPrintable(watcher.labels.join(" | ")));
        if (phases.at(phase) == QStringLiteral("处理测点"))
            QVERIFY2(label.endsWith(QStringLiteral("/%1").arg(total)), qPrintable(label));
    }
    QVERIFY(watcher.labels.contains(QStringLiteral("保存…")));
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
    watcher.processingMaximum = -1;
    QVERIFY(fx.open());
    QCOMPARE(watcher.shown.size(), 1);
    QCOMPARE(watcher.processingMaximum, total - cancelAt);
    fx.action("actionClose")->trigger();
    stored = readStations(fx.projectPath());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(it.value().isSampled, 1);
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        QCOMPARE(stored.value(it.key()).blobs, it.value().blobs);

    // Nothing left to process: the check still shows, no station is counted.
    watcher.shown.clear();
    watcher.labels.clear();
    QVERIFY(fx.open());
    QCOMPARE(watcher.shown.size(), 1);
    QVERIFY2(!watcher.labels.contains(QStringLiteral("备份…")), qPrintable(watcher.labels.join(" | ")));
    for (const QString &label : qAsConst(watcher.labels))
        QVERIFY2(!label.startsWith(QStringLiteral("处理测点")), qPrintable(label));
}

void TestOpenProgress::cancelBeforeProcessingLeavesEverythingUntouched_data()
{
    QTest::addColumn<QString>("phase");
    QTest::newRow("file check") << QStringLiteral("检查文件");
    QTest::newRow("backup") << QStringLiteral("备份");
}

void TestOpenProgress::cancelBeforeProcessingLeavesEverythingUntouched()
{
    QFETCH(QString, phase);
    WorkstationFixture fx;
    QVERIFY(fx.isReady());
    fx.window()->show();
    const QByteArray before = contents(fx.projectPath());
    const QDir dir = QFileInfo(fx.projectPath()).dir();
    const QStringList entriesBefore = dir.entryList(QDir::Files | QDir::Hidden);

    ProgressWatcher watcher(fx.window());
    watcher.cancelOn = phase;
    QVERIFY(!fx.open());
    QVERIFY2(watcher.cancelled, qPrintable(watcher.labels.join(" | ")));

    // Nothing opened, nothing said, nothing written: no backup, no
    // temporary copy, the project byte for byte as it was.
    QVERIFY(fx.action("actionOpen")->isEnabled());
    QVERIFY(!fx.action("actionClose")->isEnabled());
    QVERIFY(fx.user().messages.isEmpty());
    QVERIFY(!fx.window()->findChild<QProgressDialog *>());
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), entriesBefore);
    QCOMPARE(contents(fx.projectPath()), before);

    // The next open goes through and makes the backup of the untouched file.
    QVERIFY(fx.open());
    QCOMPARE(contents(fx.filePath(QStringLiteral("survey_raw.OROVA"))), before);
}

QTEST_MAIN(TestOpenProgress)
#include "tst_openprogress.moc"
