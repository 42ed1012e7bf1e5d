// SPDX-License-Identifier: GPL-3.0-or-later
// GDAL loaded on demand: the module beside the persistence library gives a
// table whose functions are GDAL's own, and a missing or wrong module is
// refused with its name and reason instead of crashing the caller.
#include "CoordinateSystem.h"
#include "GdalApi.h"
#include "GdalLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestGdalLibrary : public QObject
{
    Q_OBJECT

private slots:
    void moduleBesideThePersistenceLibrary();
    void brokenModuleRefused_data();
    void brokenModuleRefused();
};

void TestGdalLibrary::moduleBesideThePersistenceLibrary()
{
    const QString path = GdalLibrary::modulePath();
    QVERIFY2(path.endsWith(QStringLiteral("/orova/orova-gdal.so")), qPrintable(path));
    QString error;
    const GdalApi *api = GdalLibrary::api(&error);
    QVERIFY2(api, qPrintable(error));
    QCOMPARE(api->size, int(sizeof(GdalApi)));
    // Loading the same file again hands out the same table.
    QCOMPARE(GdalLibrary::load(path, &error), api);

    // The table reaches GDAL's registry: a projected system in metres, and
    // a geographic one that the coordinate check refuses.
    OGRSpatialReferenceH srs = api->OSRNewSpatialReference(nullptr);
    QCOMPARE(api->OSRImportFromEPSG(srs, 32615), OGRErr(OGRERR_NONE));
    QVERIFY(api->OSRIsProjected(srs));
    QCOMPARE(QString::fromUtf8(api->OSRGetName(srs)), QStringLiteral("WGS 84 / UTM zone 15N"));
    api->OSRDestroySpatialReference(srs);
    QString name;
    QVERIFY(CoordinateSystem::validate(32615, &name, &error));
    QCOMPARE(name, QStringLiteral("WGS 84 / UTM zone 15N"));
    QVERIFY(!CoordinateSystem::validate(4326, &name, &error));
    QVERIFY(CoordinateSystem::wkt(32615).contains("UTM zone 15N"));
}

void TestGdalLibrary::brokenModuleRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("not a library") << "text";
    QTest::newRow("a library without the entry") << "library";
}

void TestGdalLibrary::brokenModuleRefused()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("orova-gdal.so"));
    if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an ELF file\n");
    } else if (kind == QLatin1String("library")) {
        path = QStringLiteral(OROVA_PERSISTENCE_LIBRARY);
    }
    QString error;
    QVERIFY(!GdalLibrary::load(path, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    if (kind == QLatin1String("library"))
        QVERIFY2(error.contains(QStringLiteral(OROVA_GDAL_ENTRY)), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestGdalLibrary)
#include "tst_gdallibrary.moc"
