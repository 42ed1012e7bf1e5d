// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the committed fuzz seeds and every input a fuzzer ever found
// (fuzz/regressions/<harness>) through the harness bodies: a broken
// invariant aborts the test, a memory error shows under the sanitizers.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "BlobHarness.h"
#include "ProjectHarness.h"
#include "TextFileHarness.h"

class TestFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replay_data();
    void replay();

private:
    QTemporaryDir m_scratch;
    QString m_inputs;
};

void TestFuzzReplay::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_inputs = QStringLiteral(OROVA_FUZZ_INPUTS);
    QVERIFY(QDir(m_inputs).exists());
    // The survey and calibration file of the project harness; the working
    // directory stays there for the calibration harness too.
    QVERIFY(ProjectHarness::setUp(m_scratch.path()));
}

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<QString>("harness");
    QTest::addColumn<QString>("file");
    int count = 0;
    for (const QString &kind : {QStringLiteral("seeds"), QStringLiteral("regressions")}) {
        for (const QString &harness : {QStringLiteral("fuzz_blob"), QStringLiteral("fuzz_calibration"),
                                       QStringLiteral("fuzz_topography"), QStringLiteral("fuzz_project"),
                                       QStringLiteral("fuzz_soundings")}) {
            const QDir dir(m_inputs + QLatin1Char('/') + kind + QLatin1Char('/') + harness);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::newRow(qPrintable(kind + QLatin1Char('/') + harness + QLatin1Char('/') + name))
                    << harness << dir.filePath(name);
                ++count;
            }
        }
    }
    if (count == 0)
        QTest::newRow("no inputs") << QString() << QString();
}

void TestFuzzReplay::replay()
{
    QFETCH(QString, harness);
    QFETCH(QString, file);
    QVERIFY2(!harness.isEmpty(), "the committed fuzz inputs were not found");
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (harness == QLatin1String("fuzz_blob"))
        runBlobHarness(data, size);
    else if (harness == QLatin1String("fuzz_calibration"))
        runCalibrationHarness(data, size);
    else if (harness == QLatin1String("fuzz_topography"))
        runTopographyHarness(data, size);
    else if (harness == QLatin1String("fuzz_soundings"))
        runSoundingFileHarness(data, size);
    else
        ProjectHarness::run(data, size);
}

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
