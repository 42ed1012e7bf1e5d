// SPDX-License-Identifier: GPL-3.0-or-later
// The export of a line's layered-earth models: three files beside the chosen
// one, the same bytes as the model tables and the section grid write alone,
// and the first file that cannot be written stopping the rest.
#include "LineModelExport.h"
#include "ModelSectionData.h"
#include "ModelSectionGrid.h"
#include "StationModelTables.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Builds a converged two-layer model: resistivity upper from 0 to 40 m and lower below. It has
// three gates of observed, predicted and standard-error values, so the fit table has rows to
// write. The double name becomes stationName.
StationModel twoLayers(int pointId, double name, double upper, double lower)
{
    StationModel m;
    m.pointId = pointId;
    m.lineId = 1;
    m.stationName = name;
    m.topsM = {0.0, 40.0};
    m.resistivityOhmM = {upper, lower};
    m.doiM = 120.0;
    m.misfit = 1.1;
    m.converged = true;
    m.iterations = 6;
    m.timesUs = {100.0, 200.0, 400.0};
    m.observed = {3.0e-6, 1.1e-6, 4.0e-7};
    m.predicted = {3.1e-6, 1.0e-6, 4.1e-7};
    m.stdError = {1.0e-7, 5.0e-8, 2.0e-8};
    m.computedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    return m;
}

QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    // A missing or unreadable file gives an empty array, so two missing files would compare equal.
    // That is why the test first checks that the exported model table is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLineModelExport : public QObject
{
    Q_OBJECT

private slots:
    void writesTheThreeFilesAsThePiecesDo();
    void firstFileThatCannotBeWrittenStopsTheRest_data();
    void firstFileThatCannotBeWrittenStopsTheRest();

private:
    // QTemporaryDir removes itself and its contents when the test object is destroyed. The failure
    // test makes its own directory instead, so its blocking directories never land here.
    QTemporaryDir m_dir;
};

void TestLineModelExport::writesTheThreeFilesAsThePiecesDo()
{
    QVERIFY(m_dir.isValid());
    const QVector<StationModel> models{twoLayers(7, 100.0, 80.0, 15.0), twoLayers(8, 120.0, 90.0, 20.0)};
    ModelSectionData section;
    // The section is fed the same models as the tables, so the exported grid and the reference
    // grid describe the same line.
    section.setModels(models);

    // The chosen file's name up to its first dot names the three.
    const QString chosen = m_dir.filePath(QStringLiteral("line-3.result.1d.dat"));
    // The last argument is the same 5.0 passed to ModelSectionGrid::write below, so the exported
    // grid can be compared byte for byte with the reference.
    const LineModelExport::Result result = LineModelExport::write(chosen, models, section, 5.0);
    QVERIFY2(result.written, qPrintable(result.error));
    // Cutting "line-3.result.1d.dat" at its first dot leaves "line-3". The three suffixes are
    // added in the order model table, fit table, section grid, and result.files reports them in
    // that order.
    const QString prefix = m_dir.filePath(QStringLiteral("line-3"));
    QCOMPARE(result.files, (QStringList{prefix + ".model.csv", prefix + ".fit.csv", prefix + ".model.xyz"}));

    QString error;
    const QString modelReference = m_dir.filePath(QStringLiteral("reference.model.csv"));
    const QString fitReference = m_dir.filePath(QStringLiteral("reference.fit.csv"));
    QVERIFY(StationModelTables::writeModelFile(modelReference, models, &error));
    QVERIFY(StationModelTables::writeFitFile(fitReference, models, &error));
    // The reference grid is written to a memory buffer, and its data() is compared with the
    // exported .model.xyz.
    QBuffer grid;
    QVERIFY(grid.open(QIODevice::WriteOnly | QIODevice::Text));
    QVERIFY(ModelSectionGrid::write(&grid, section, 5.0));

    QVERIFY(!bytesOf(prefix + ".model.csv").isEmpty());
    QCOMPARE(bytesOf(prefix + ".model.csv"), bytesOf(modelReference));
    QCOMPARE(bytesOf(prefix + ".fit.csv"), bytesOf(fitReference));
    QCOMPARE(bytesOf(prefix + ".model.xyz"), grid.data());
    // The 5 m grid reaches both layers of both columns.
    QVERIFY(grid.data().contains(",80,") && grid.data().contains(",20,"));
}

void TestLineModelExport::firstFileThatCannotBeWrittenStopsTheRest_data()
{
    QTest::addColumn<QString>("blocked"); // made a directory, so no file can take its name
    // This is how many files the export reports as written before it reaches the blocked one,
    // counted in the order model table, fit table, section grid.
    QTest::addColumn<int>("writtenBefore");
    QTest::newRow("model table") << QStringLiteral("x.model.csv") << 0;
    QTest::newRow("fit table") << QStringLiteral("x.fit.csv") << 1;
    QTest::newRow("section grid") << QStringLiteral("x.model.xyz") << 2;
}

void TestLineModelExport::firstFileThatCannotBeWrittenStopsTheRest()
{
    QFETCH(QString, blocked);
    QFETCH(int, writtenBefore);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory with the target's name makes that one write fail, while the directory itself
    // stays writable for the other files.
    QVERIFY(QDir(dir.path()).mkdir(blocked));
    const QVector<StationModel> models{twoLayers(7, 100.0, 80.0, 15.0)};
    ModelSectionData section;
    section.setModels(models);

    const LineModelExport::Result result =
        LineModelExport::write(dir.filePath(QStringLiteral("x.dat")), models, section, 5.0);
    QVERIFY(!result.written);
    QVERIFY(!result.error.isEmpty());
    // The files list holds only what was written before the failure. For example, blocking
    // x.fit.csv leaves just x.model.csv.
    QCOMPARE(result.files.size(), writtenBefore);
    const QStringList all{"x.model.csv", "x.fit.csv", "x.model.xyz"};
    // The loop starts after the blocked name, because that name exists as a directory. With the
    // model table blocked it checks the fit table and the grid; with the grid blocked it runs zero
    // times.
    for (int i = writtenBefore + 1; i < all.size(); ++i)
        QVERIFY2(!QFile::exists(dir.filePath(all.at(i))), qPrintable(all.at(i)));
}

QTEST_GUILESS_MAIN(TestLineModelExport)
#include "tst_linemodelexport.moc"
