// SPDX-License-Identifier: GPL-3.0-or-later
// The one-time backup copy: whole and byte-identical when it succeeds; after
// a cancel or a failure neither the backup nor its temporary file remains.
#include "BackupCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestBackupCopy : public QObject
{
    Q_OBJECT

private slots:
    void copies_data();
    void copies();
};

void TestBackupCopy::copies_data()
{
    QTest::addColumn<QString>("source");   // relative to the directory, or absolute
    QTest::addColumn<qint64>("bytes");     // content written to the source, -1 for none
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("outcome");

    // Several pieces of the copy loop, and an odd tail.
    QTest::newRow("complete") << "x.OROVA" << qint64(9 * 1024 * 1024 + 17) << false << int(BackupCopy::Written);
    QTest::newRow("empty file") << "x.OROVA" << qint64(0) << false << int(BackupCopy::Written);
    QTest::newRow("cancelled") << "x.OROVA" << qint64(9 * 1024 * 1024) << true << int(BackupCopy::Canceled);
    QTest::newRow("missing source") << "gone.OROVA" << qint64(-1) << false << int(BackupCopy::Failed);
    QTest::newRow("directory") << "folder" << qint64(-1) << false << int(BackupCopy::Failed);
    // Reads that fail part-way through (unreadable memory).
    QTest::newRow("read error") << "/proc/self/mem" << qint64(-1) << false << int(BackupCopy::Failed);
}

void TestBackupCopy::copies()
{
    QFETCH(QString, source);
    QFETCH(qint64, bytes);
    QFETCH(bool, cancel);
    QFETCH(int, outcome);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString sourcePath = QDir::isAbsolutePath(source) ? source : dir.filePath(source);
    QByteArray content;
    if (bytes >= 0) {
        content.resize(int(bytes));
        for (int i = 0; i < content.size(); ++i)
            content[i] = char((i * 131) >> 3);
        QFile file(sourcePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    BackupCopy::Progress progress;
    progress.cancel = cancel;
    QString error;
    const QString backup = dir.filePath(QStringLiteral("x_raw.OROVA"));
    QCOMPARE(int(BackupCopy::copy(sourcePath, backup, &progress, &error)), outcome);

    QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (outcome == BackupCopy::Written) {
        QFile copy(backup);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
        QCOMPARE(progress.done.load(), bytes);
        QCOMPARE(progress.total.load(), bytes);
        QVERIFY(after.removeOne(QStringLiteral("x_raw.OROVA")));
    } else if (outcome == BackupCopy::Failed) {
        QVERIFY(!error.isEmpty());
    }
    // Nothing else: no temporary file left behind.
    QCOMPARE(after, before);
}

QTEST_GUILESS_MAIN(TestBackupCopy)
#include "tst_backupcopy.moc"
