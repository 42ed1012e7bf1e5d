// SPDX-License-Identifier: GPL-3.0-or-later
// orova-batch's map commands on a generated survey: the generator's
// coordinates import (parallel lines the set distance apart), export back and
// import again unchanged; a file with bad rows names each and imports nothing;
// export-gis without coordinates says so in one line and exits 1, with
// coordinates and stored models it writes the GeoPackage, the slices and the
// VTK file; a line's terrain from the imported elevations corrects the
// sections exactly as a topography file of the same points does.
#include "LibKIVO.h"
#include "StationCoordinateStore.h"
#include "StationModelStore.h"
#include "SurveyCoordinates.h"
#include "SurveyPlan.h"
#include "SurveyStations.h"
#include "SurveyWriter.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>

namespace
{

// Outcome of one batch run; exitCode stays -1 after a timeout or an abnormal end.
struct BatchRun {
    int exitCode = -1;
    QString out;
    QString err;
    // Standard error split into non-empty lines, so a trailing newline adds no line.
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// The stored coordinates of a file, read in a session of their own.
QHash<int, StationCoordinate> storedCoordinates(const QString &file, int *epsg)
{
    QHash<int, StationCoordinate> result;
    LibKIVO kivo;
    // When the project does not open, the hash stays empty and epsg is not set here.
    if (kivo.SetSQLiteName(file))
        StationCoordinateStore::load(*kivo.Database(), &result, epsg, nullptr);
    return result;
}

} // namespace

// Each slot works on a three-line survey and its coordinates file, both written fresh before each
// test, and runs the batch program as a separate process.
class TestBatchMap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void coordinatesRoundTrip();
    void badCoordinatesImportNothing();
    void exportGisNeedsCoordinates();
    void exportGisWritesEveryFile();
    void terrainFromCoordinates();

private:
    BatchRun run(const QStringList &args) const;

    QScopedPointer<QTemporaryDir> m_dir;
    SurveyPlan m_plan;
    QString m_project;
    QString m_coordinates;
};

void TestBatchMap::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_plan = SurveyPlan();
    m_plan.lines = 3;
    m_plan.stations = 5;
    m_plan.values = 120;
    m_plan.lineSpacing = 80.0;
    m_project = m_dir->filePath(QStringLiteral("survey.OROVA"));
    m_coordinates = m_dir->filePath(QStringLiteral("survey.coords.csv"));
    SurveyWriter writer(m_plan);
    QVERIFY2(writer.write(m_project), qPrintable(writer.errorString()));
    QString error;
    QVERIFY2(SurveyCoordinates::write(m_plan, m_coordinates, &error), qPrintable(error));
}

// Same as the invert test's runner but with a 120 s limit; on timeout the process is killed and
// exit code -1 is returned.
BatchRun TestBatchMap::run(const QStringList &args) const
{
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral(OROVA_BATCH_PROGRAM), args);
    BatchRun result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestBatchMap::coordinatesRoundTrip()
{
    BatchRun r = run({"coords", m_project, "--import", m_coordinates});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // 15 = 3 lines × 5 stations, all from the generator's file.
    QVERIFY(r.out.contains(QStringLiteral(": 15 station coordinates imported from ")));
    int epsg = 0;
    const QHash<int, StationCoordinate> first = storedCoordinates(m_project, &epsg);
    // The EPSG code carried by the generator's file; the --crs check below expects it replaced.
    QCOMPARE(epsg, 32615);
    QCOMPARE(first.size(), 15);

    // The generator's lines are parallel and lineSpacing apart.
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(m_project));
    SurveyStations survey;
    QVERIFY(survey.read(*kivo.Database(), nullptr));
    const SurveyStations::Line &a = survey.lines().at(0), &b = survey.lines().at(1);
    QCOMPARE(a.stations.size(), m_plan.stations);
    for (const SurveyStations::Station &sa : a.stations) {
        // Stations are paired by name across the two lines, because their point ids differ.
        const auto sb = std::find_if(b.stations.cbegin(), b.stations.cend(),
                                     [&](const SurveyStations::Station &x) { return x.name == sa.name; });
        QVERIFY(sb != b.stations.cend());
        const StationCoordinate p = first.value(sa.pointId), q = first.value(sb->pointId);
        // Same-named stations on neighbouring lines must be within 2 m of the 80 m line spacing.
        QVERIFY2(std::abs(std::hypot(p.eastingM - q.eastingM, p.northingM - q.northingM) - 80.0) < 2.0,
                 qPrintable(QString::number(std::hypot(p.eastingM - q.eastingM, p.northingM - q.northingM))));
        QVERIFY(p.hasElevation() && p.elevationM > 50.0);
    }

    // Export, a second project imports the export: the same coordinates.
    const QString exported = m_dir->filePath(QStringLiteral("exported.csv"));
    r = run({"coords", m_project, "--export", exported});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("wrote %1 (15 stations)").arg(exported));
    const QString other = m_dir->filePath(QStringLiteral("other.OROVA"));
    // The backup that the first import left beside the project, survey_raw.OROVA, becomes a second
    // project to import into.
    QVERIFY(QFile::copy(m_dir->filePath(QStringLiteral("survey_raw.OROVA")), other));
    r = run({"coords", other, "--import", exported});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QHash<int, StationCoordinate> second = storedCoordinates(other, &epsg);
    QCOMPARE(second.size(), first.size());
    // Keys are point ids, which are the same in the copy, so each station is compared with itself
    // to the exact value.
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        QCOMPARE(second.value(it.key()).eastingM, it->eastingM);
        QCOMPARE(second.value(it.key()).northingM, it->northingM);
        QCOMPARE(second.value(it.key()).elevationM, it->elevationM);
    }

    // --crs wins over the file's line.
    r = run({"coords", m_project, "--import", exported, "--crs", "EPSG:32616"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    storedCoordinates(m_project, &epsg);
    QCOMPARE(epsg, 32616);
}

void TestBatchMap::badCoordinatesImportNothing()
{
    QFile file(m_coordinates);
    QVERIFY(file.open(QIODevice::Append));
    file.write("9,100,1,2,3\n1,100,1,2,3\n1,120,x,2,3\n");
    file.close();
    const BatchRun r = run({"coords", m_project, "--import", m_coordinates});
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.errLines();
    // One line per bad row plus a summary line.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("line 18: no line 9 in the project")),
             qPrintable(lines.at(0)));
    QVERIFY2(
        lines.at(1).endsWith(QStringLiteral("line 19: line 1 station 100 is given twice (first on line 3)")),
        qPrintable(lines.at(1)));
    QVERIFY2(
        lines.at(2).contains(QStringLiteral("line 20: line 1 station 120 is given twice (first on line 4); "
                                            "easting \"x\" is not a number")),
        qPrintable(lines.at(2)));
    QVERIFY(lines.at(3).endsWith(QStringLiteral("nothing imported (3 errors)")));
    int epsg = 0;
    // A single bad row rejects the whole file, so no coordinates are stored.
    QVERIFY(storedCoordinates(m_project, &epsg).isEmpty());

    // An unknown EPSG code on the command line, and usage errors.
    QCOMPARE(run({"coords", m_project, "--import", m_dir->filePath("survey.coords.csv"), "--crs", "EPSG:1"})
                 .exitCode,
             1);
    // An EPSG code that parses but is unknown fails with 1, while a CRS that is not in EPSG form
    // is a usage error, status 2.
    QCOMPARE(run({"coords", m_project, "--import", m_coordinates, "--crs", "UTM15"}).exitCode, 2);
    QCOMPARE(run({"coords", m_project}).exitCode, 2);
    // coords needs --import or --export and does not take --line; both mistakes give status 2.
    QCOMPARE(run({"coords", m_project, "--import", m_coordinates, "--line", "1"}).exitCode, 2);
}

void TestBatchMap::exportGisNeedsCoordinates()
{
    const BatchRun r = run({"export-gis", m_project, "--out", m_dir->filePath("gis")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.errLines().size(), 1);
    QVERIFY2(r.err.contains(QStringLiteral("no station coordinates")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(m_dir->filePath("gis.gpkg")));
    // A negative depth in the list is refused as a usage error before the missing coordinates
    // would matter.
    QCOMPARE(run({"export-gis", m_project, "--out", m_dir->filePath("gis"), "--depths", "10,-5"}).exitCode,
             2);
}

void TestBatchMap::exportGisWritesEveryFile()
{
    QCOMPARE(run({"coords", m_project, "--import", m_coordinates}).exitCode, 0);
    // Models as an inversion stores them (a hand-made three-layer earth).
    {
        // The block closes this session before the batch program opens the file.
        LibKIVO kivo;
        QVERIFY(kivo.SetSQLiteName(m_project));
        SurveyStations survey;
        QVERIFY(survey.read(*kivo.Database(), nullptr));
        QVector<StationModel> models;
        for (const SurveyStations::Line &line : survey.lines()) {
            for (const SurveyStations::Station &s : line.stations) {
                StationModel m;
                m.pointId = s.pointId;
                m.lineId = line.lineId;
                m.stationName = s.name;
                m.topsM = {0.0, 30.0, 90.0};
                m.resistivityOhmM = {100.0, 20.0 + line.name, 300.0};
                m.doiM = 150.0;
                models << m;
            }
        }
        StationModelStore store(&kivo);
        QString error;
        QVERIFY2(store.save(models, &error), qPrintable(error));
    }
    const QString prefix = m_dir->filePath(QStringLiteral("out/gis"));
    const BatchRun r =
        run({"export-gis", m_project, "--out", prefix, "--depths", "10,50", "--elevations", "40"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The expected order is the GeoPackage, one GeoTIFF per depth, then one per elevation, and
    // finally the VTK file; standard output must list exactly these, in this order, and each file
    // must be non-empty.
    const QStringList expected = {prefix + ".gpkg", prefix + ".depth_10m.tif", prefix + ".depth_50m.tif",
                                  prefix + ".elevation_40m.tif", prefix + ".vtu"};
    QStringList wrote;
    for (const QString &name : expected) {
        wrote << QStringLiteral("wrote ") + name;
        QVERIFY2(QFileInfo(name).size() > 0, qPrintable(name));
    }
    QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), wrote);
}

// export --terrain coords against export --topo FILE, FILE written from the
// imported elevations of line 1 (station number, elevation): the same
// sections; without elevations the run says so and corrects nothing.
void TestBatchMap::terrainFromCoordinates()
{
    {
        // The settings object writes parameters.ini when its scope ends, before any run reads it.
        QSettings ini(m_dir->filePath(QStringLiteral("parameters.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ConstraintParam"), 1);
        ini.setValue(QStringLiteral("SmoothParam"), 1);
        ini.setValue(QStringLiteral("BaseResistivity"), 100);
        ini.setValue(QStringLiteral("MinTopo"), 300);
        ini.setValue(QStringLiteral("startTime"), 0);
    }
    const auto exportLine = [&](const QString &name, const QStringList &flags) {
        const QString prefix = m_dir->filePath(QStringLiteral("out/") + name);
        const BatchRun r = run(QStringList{"export", m_project, "--line", "1", "--out", prefix} + flags);
        return qMakePair(r, prefix);
    };
    // Returns the file's bytes, or an empty array when it cannot be opened.
    const auto read = [](const QString &fileName) {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // No coordinates yet: the run goes on without the correction and says so.
    const auto flat = exportLine(QStringLiteral("flat"), {});
    QVERIFY2(flat.first.exitCode == 0, qPrintable(flat.first.err));
    const auto none = exportLine(QStringLiteral("none"), {"--terrain", "coords"});
    QVERIFY2(none.first.exitCode == 0, qPrintable(none.first.err));
    QCOMPARE(none.first.errLines().size(), 1);
    // With no coordinates stored the run still succeeds, warns in one line, and its output equals
    // the uncorrected run.
    QVERIFY2(none.first.err.contains(QStringLiteral("line 1: no terrain correction: only 0 stations")),
             qPrintable(none.first.err));
    QCOMPARE(read(none.second + ".1d.dat"), read(flat.second + ".1d.dat"));

    QCOMPARE(run({"coords", m_project, "--import", m_coordinates}).exitCode, 0);
    QString topography;
    {
        QFile csv(m_coordinates);
        QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
        // Rows with five fields whose line field is "1" become "station elevation" lines, taking
        // fields 1 and 4; all other rows are skipped.
        for (const QByteArray &row : csv.readAll().split('\n')) {
            const QList<QByteArray> f = row.split(',');
            if (f.size() == 5 && f.at(0) == "1")
                topography += QString::fromLatin1(f.at(1) + ' ' + f.at(4) + '\n');
        }
    }
    QCOMPARE(topography.count(QLatin1Char('\n')), m_plan.stations);
    const QString topoFile = m_dir->filePath(QStringLiteral("line1.dat"));
    {
        QFile file(topoFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(topography.toLatin1());
    }
    const auto coords = exportLine(QStringLiteral("coords"), {"--terrain", "coords"});
    // Once elevations are stored, the coordinate terrain runs without any warning.
    QVERIFY2(coords.first.exitCode == 0 && coords.first.err.isEmpty(), qPrintable(coords.first.err));
    const auto file = exportLine(QStringLiteral("file"), {"--topo", topoFile});
    QVERIFY2(file.first.exitCode == 0, qPrintable(file.first.err));
    // Both the 1d and 2d outputs must match byte for byte.
    for (const char *suffix : {".1d.dat", ".2d.dat"}) {
        const QByteArray fromCoords = read(coords.second + suffix);
        QVERIFY(!fromCoords.isEmpty());
        QCOMPARE(fromCoords, read(file.second + suffix));
    }
    // The correction is on: the depths hang from the elevations (50 m and more).
    QVERIFY(read(coords.second + ".1d.dat") != read(flat.second + ".1d.dat"));

    // The choice remembered in parameters.ini counts without the flag; a
    // --topo file given on the command line wins over it.
    {
        QSettings ini(m_dir->filePath(QStringLiteral("parameters.ini")), QSettings::IniFormat);
        // TerrainSource set to coordinates acts like --terrain coords when no flag is given.
        ini.setValue(QStringLiteral("TerrainSource"), QStringLiteral("coordinates"));
    }
    const auto remembered = exportLine(QStringLiteral("remembered"), {});
    QVERIFY2(remembered.first.exitCode == 0, qPrintable(remembered.first.err));
    QCOMPARE(read(remembered.second + ".1d.dat"), read(coords.second + ".1d.dat"));
    const QString raisedFile = m_dir->filePath(QStringLiteral("raised.dat"));
    {
        QFile raised(raisedFile);
        QVERIFY(raised.open(QIODevice::WriteOnly));
        // Two terrain points whose elevations differ from the imported ones, so the sections must
        // come out different.
        raised.write("100 300\n400 340\n");
    }
    // --topo given alone overrides the remembered coordinates source and matches an explicit
    // --terrain file with the same file.
    const auto override = exportLine(QStringLiteral("override"), {"--topo", raisedFile});
    QVERIFY2(override.first.exitCode == 0, qPrintable(override.first.err));
    const auto explicitFile = exportLine(QStringLiteral("explicit"), {"--terrain", "file", "--topo", raisedFile});
    QCOMPARE(read(override.second + ".1d.dat"), read(explicitFile.second + ".1d.dat"));
    QVERIFY(read(override.second + ".1d.dat") != read(coords.second + ".1d.dat"));

    // Naming both the coordinates source and a --topo file, or an unknown source, is a usage
    // error, status 2.
    QCOMPARE(exportLine(QStringLiteral("both"), {"--terrain", "coords", "--topo", topoFile}).first.exitCode, 2);
    QCOMPARE(exportLine(QStringLiteral("bad"), {"--terrain", "gps"}).first.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestBatchMap)
#include "tst_batch_map.moc"
