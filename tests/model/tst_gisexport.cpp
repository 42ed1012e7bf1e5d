// SPDX-License-Identifier: GPL-3.0-or-later
// The GIS and 3D export read back by GDAL's and VTK's own readers (Debian's
// python3-gdal and python3-vtk9): the GeoPackage's coordinate system, layers,
// feature counts and fields; each slice's GeoTIFF with its coordinate system
// and, at every station, the stored model's resistivity at the slice (no-data
// below the DOI and at a station without a model); the VTK file's cell count
// and values. A project without coordinates exports nothing.
#include "AppLanguage.h"
#include "GisExport.h"
#include "LibKIVO.h"
#include "MapStations.h"
#include "StationCoordinateStore.h"
#include "StationModelStore.h"
#include "SurveyFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cpl_conv.h>

#include <cmath>

namespace
{

constexpr int kLines = 3, kStations = 6;
constexpr double kX0 = 500000.0, kY0 = 4100000.0, kSpacing = 10.0, kLineGap = 60.0;

// The stations the models vary over; (1, 3) has a shallow DOI and (2, 5) no model.
StationModel modelFor(int line, int s)
{
    StationModel m;
    m.mode = 0;
    m.topsM = {0.0, 20.0, 50.0};
    m.resistivityOhmM = {100.0 * (1 + line) + s, 10.0 + s + line, 500.0};
    // Any slice whose depth below ground passes 40 m must be no-data at this one station.
    // Elsewhere the stations keep the 120 m DOI.
    m.doiM = line == 1 && s == 3 ? 40.0 : 120.0;
    m.misfit = 1.0 + 0.1 * s;
    m.converged = true;
    return m;
}

bool hasModel(int line, int s)
{
    // Only (2, 5) lacks a model. init saves 17 models, so readBack expects 17 models and 3 * 17 =
    // 51 VTK cells.
    return !(line == 2 && s == 5);
}

double groundOf(int line)
{
    // Ground elevation per line is 300, 302 and 304 m. It is stored as the station elevation,
    // turns a slice into a depth below ground, and sets the VTK z bounds.
    return 300.0 + 2.0 * line;
}

} // namespace

// Builds a surveyed project per test row and exports it with GisExport. The files are read back
// through an external Python reader and checked against modelFor, hasModel and groundOf.
class TestGisExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readBack_data();
    void readBack();
    void withoutCoordinates_data();
    void withoutCoordinates();

private:
    // Returns the reader's JSON, or an empty object if the reader cannot run or fails.
    QJsonObject runReader(const QStringList &files);

    std::unique_ptr<SurveyFixture> m_survey;
    // Filled in the same order as m_coordinates.
    QVector<int> m_points; // line * kStations + s -> point ID
    // Index line * kStations + s. readBack may shift these coordinates before storing them.
    QVector<StationCoordinate> m_coordinates;
};

void TestGisExport::initTestCase()
{
    // Stops GDAL in this process from writing .aux.xml sidecar files beside the exported rasters.
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
}

void TestGisExport::init()
{
    // Qt Test runs init before each row. Each row therefore gets a fresh survey and unshifted
    // coordinates.
    m_survey.reset(new SurveyFixture);
    QVERIFY(m_survey->isReady());
    m_points.clear();
    m_coordinates.clear();
    QVector<StationModel> models;
    for (int line = 0; line < kLines; ++line) {
        // Line numbers run 1 to 3 and station names 100 to 150, while the loop counters start at
        // 0.
        const int lineId = m_survey->addLine(line + 1);
        for (int s = 0; s < kStations; ++s) {
            const int pointId = m_survey->addPoint(lineId, 100 + 10 * s);
            m_points << pointId;
            StationCoordinate c;
            c.pointId = pointId;
            c.eastingM = kX0 + kSpacing * s;
            c.northingM = kY0 + kLineGap * line;
            c.elevationM = groundOf(line);
            m_coordinates << c;
            // The station without a model still keeps its coordinate, so it still appears in the
            // GeoPackage, with null fields.
            if (!hasModel(line, s))
                continue;
            StationModel m = modelFor(line, s);
            m.pointId = pointId;
            m.lineId = lineId;
            m.stationName = 100 + 10 * s;
            models << m;
        }
    }
    // Only the models are saved here. Coordinates are stored by readBack itself, and
    // withoutCoordinates relies on there being none.
    StationModelStore store(m_survey->kivo());
    QString error;
    QVERIFY2(store.save(models, &error), qPrintable(error));
}

QJsonObject TestGisExport::runReader(const QStringList &files)
{
    // One easting,northing row per station in m_coordinates order, written with 3 decimals. Raster
    // samples come back in this same order.
    const QString positions = m_survey->path() + ".positions.csv";
    QFile file(positions);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const StationCoordinate &c : m_coordinates)
        file.write(
            QStringLiteral("%1,%2\n").arg(c.eastingM, 0, 'f', 3).arg(c.northingM, 0, 'f', 3).toLatin1());
    file.close();
    QProcess reader;
    // Arguments are the script, the GeoPackage, the last file (the VTU), the positions CSV, then
    // the rasters. With six files, mid(1, 4) gives the four .tif names.
    reader.start(QStringLiteral(OROVA_DEBIAN_PYTHON),
                 QStringList{QStringLiteral(OROVA_READ_GIS_SCRIPT)} + files.mid(0, 1) +
                     files.mid(files.size() - 1) + QStringList{positions} + files.mid(1, files.size() - 2));
    // A timeout or non-zero exit logs the reader's stderr and returns an empty object, which
    // readBack's isEmpty check then fails on.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning("%s", reader.readAllStandardError().constData());
        return {};
    }
    // Output that is not a JSON object also yields an empty object.
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

void TestGisExport::readBack_data()
{
    // 0 asks for the exporter's default cell size.
    QTest::addColumn<double>("cellM");
    QTest::addColumn<double>("tolerance"); // relative, of the resistivity at a station
    // On a 5 m cell the stations sit on nodes: the raster holds their values.
    QTest::newRow("stations on nodes") << 5.0 << 1e-6;
    // The default cell (a quarter of the spacing) on stations between nodes.
    QTest::newRow("default cell, shifted stations") << 0.0 << 0.02;
}

void TestGisExport::readBack()
{
    QFETCH(double, cellM);
    QFETCH(double, tolerance);
    // The default-cell row moves every station 0.9 m east and 0.4 m north, off the raster nodes.
    // It is done before the store and before runReader writes positions, so both see the shifted
    // places.
    if (cellM == 0.0) {
        for (StationCoordinate &c : m_coordinates) {
            c.eastingM += 0.9;
            c.northingM += 0.4;
        }
    }
    QString error;
    QVERIFY2(StationCoordinateStore::replace(m_survey->db(), m_coordinates, 32615, &error),
             qPrintable(error));
    MapStations stations;
    QVERIFY2(stations.load(m_survey->kivo(), 0, &error), qPrintable(error));
    QCOMPARE(stations.stations().size(), kLines * kStations);
    // 18 stations, of which 17 have models.
    QCOMPARE(stations.modelCount(), kLines * kStations - 1);

    GisExport::Options options;
    options.cellM = cellM;
    const QVector<MapSlice> slices = {MapSlice::depth(10), MapSlice::depth(30), MapSlice::depth(60),
                                      MapSlice::elevation(270)};
    options.slices = slices;
    QStringList files;
    const QString prefix = m_survey->path() + ".gis";
    QVERIFY2(GisExport::write(stations, prefix, options, &files, &error), qPrintable(error));
    // The order is GeoPackage, rasters in slice order, then VTU. runReader's arguments and the
    // raster lookup at files.at(k + 1) both depend on it.
    QCOMPARE(files,
             QStringList({prefix + ".gpkg", prefix + ".depth_10m.tif", prefix + ".depth_30m.tif",
                          prefix + ".depth_60m.tif", prefix + ".elevation_270m.tif", prefix + ".vtu"}));

    const QJsonObject read = runReader(files);
    QVERIFY(!read.isEmpty());

    // GeoPackage: coordinate system, two layers, every station and line.
    const QJsonObject gpkg = read["gpkg"].toObject();
    QCOMPARE(gpkg["driver"].toString(), QStringLiteral("GPKG"));
    const QJsonObject points = gpkg["layers"].toObject()["stations"].toObject();
    const QJsonObject lines = gpkg["layers"].toObject()["lines"].toObject();
    QCOMPARE(points["epsg"].toInt(), 32615);
    QCOMPARE(lines["epsg"].toInt(), 32615);
    QCOMPARE(points["count"].toInt(), kLines * kStations);
    QCOMPARE(lines["count"].toInt(), kLines);
    for (const char *field : {"line", "station", "doi_m", "misfit", "res_1", "res_2", "res_3"})
        QVERIFY2(points["fields"].toArray().contains(QString::fromLatin1(field)), field);
    const QJsonArray features = points["features"].toArray();
    for (int line = 0; line < kLines; ++line) {
        for (int s = 0; s < kStations; ++s) {
            // Features are expected in the same line * kStations + s order.
            const QJsonObject f = features.at(line * kStations + s).toObject();
            const QJsonObject fields = f["fields"].toObject();
            QCOMPARE(fields["line"].toDouble(), double(line + 1));
            QCOMPARE(fields["station"].toDouble(), 100.0 + 10 * s);
            const QJsonArray xy = f["points"].toArray().at(0).toArray();
            QCOMPARE(xy.at(0).toDouble(), m_coordinates.at(line * kStations + s).eastingM);
            QCOMPARE(xy.at(1).toDouble(), m_coordinates.at(line * kStations + s).northingM);
            if (!hasModel(line, s)) {
                // A station without a model carries null resistivity and DOI fields rather than
                // zeros.
                QVERIFY(fields["res_1"].isNull() && fields["doi_m"].isNull());
                continue;
            }
            const StationModel m = modelFor(line, s);
            for (int k = 0; k < 3; ++k)
                QCOMPARE(fields[QStringLiteral("res_%1").arg(k + 1)].toDouble(), m.resistivityOhmM.at(k));
            QCOMPARE(fields["doi_m"].toDouble(), m.doiM);
        }
    }
    const QJsonObject firstLine = lines["features"].toArray().at(0).toObject();
    // One polyline per survey line, with a vertex at each of its 6 stations.
    QCOMPARE(firstLine["geometry"].toString(), QStringLiteral("Line String"));
    QCOMPARE(firstLine["points"].toArray().size(), kStations);

    // Each slice: the model at the station, no-data below the DOI and where no model is.
    for (int k = 0; k < slices.size(); ++k) {
        const QJsonObject tif = read["tifs"].toObject()[files.at(k + 1)].toObject();
        QCOMPARE(tif["driver"].toString(), QStringLiteral("GTiff"));
        QCOMPARE(tif["epsg"].toInt(), 32615);
        // A sample at -9999 no-data arrives from the reader as JSON null, which the checks below
        // test for.
        QCOMPARE(tif["nodata"].toDouble(), -9999.0);
        const QJsonArray samples = tif["samples"].toArray();
        for (int line = 0; line < kLines; ++line) {
            for (int s = 0; s < kStations; ++s) {
                const QJsonValue v = samples.at(line * kStations + s);
                const double depth = slices.at(k).depthBelow(groundOf(line));
                const StationModel m = modelFor(line, s);
                const QString where = QStringLiteral("%1 line %2 station %3: %4")
                                          .arg(slices.at(k).name())
                                          .arg(line)
                                          .arg(s)
                                          .arg(v.toVariant().toString());
                // Outside the model's reach, either with no model or deeper than its DOI, the
                // raster must hold no-data.
                if (!hasModel(line, s) || depth > m.doiM) {
                    QVERIFY2(v.isNull(), qPrintable(where));
                    continue;
                }
                const double expected = m.resistivityAt(depth);
                // Compared as a ratio, so the 2% tolerance scales with each station's resistivity.
                QVERIFY2(v.isDouble() && std::abs(v.toDouble() / expected - 1.0) <= tolerance,
                         qPrintable(where));
            }
        }
    }

    // VTK: one hexahedron per layer of every model, in the stations' order.
    const QJsonObject vtu = read["vtu"].toObject();
    QCOMPARE(vtu["errors"].toInt(), 0);
    // 17 models of 3 layers each; type 12 is VTK's hexahedron.
    QCOMPARE(vtu["cells"].toInt(), 3 * (kLines * kStations - 1));
    QCOMPARE(vtu["types"].toArray(), QJsonArray({12}));
    const QJsonObject arrays = vtu["arrays"].toObject();
    // cell counts only stations with models, matching the export's order of cells.
    int cell = 0;
    for (int line = 0; line < kLines; ++line) {
        for (int s = 0; s < kStations; ++s) {
            if (!hasModel(line, s))
                continue;
            const StationModel m = modelFor(line, s);
            const StationCoordinate &c = m_coordinates.at(line * kStations + s);
            for (int k = 0; k < 3; ++k, ++cell) {
                QCOMPARE(arrays["resistivity_ohm_m"].toArray().at(cell).toDouble(), m.resistivityOhmM.at(k));
                QVERIFY(std::abs(arrays["log10_resistivity"].toArray().at(cell).toDouble() -
                                 std::log10(m.resistivityOhmM.at(k))) < 1e-9);
                // Only a layer whose top is at or below the DOI is flagged. At (1, 3), DOI 40
                // flags the 50 m layer; the 120 m DOI flags none.
                QCOMPARE(arrays["below_doi"].toArray().at(cell).toInt(), m.topsM.at(k) >= m.doiM ? 1 : 0);
                const QJsonArray b = vtu["bounds"].toArray().at(cell).toArray(); // x0 x1 y0 y1 z0 z1
                // Each cell's west edge is 4 m west of the station and its north edge 4 m north.
                QVERIFY(std::abs(b.at(0).toDouble() - (c.eastingM - 4.0)) < 1e-6);
                QVERIFY(std::abs(b.at(3).toDouble() - (c.northingM + 4.0)) < 1e-6);
                QVERIFY(std::abs(b.at(5).toDouble() - (groundOf(line) - m.topsM.at(k))) < 1e-6);
                if (k < 2)
                    QVERIFY(std::abs(b.at(4).toDouble() - (groundOf(line) - m.topsM.at(k + 1))) < 1e-6);
            }
        }
    }
}

void TestGisExport::withoutCoordinates_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Chinese") << int(QLocale::Chinese) << QStringLiteral("项目中没有测点坐标（请先导入坐标）");
    QTest::newRow("English") << int(QLocale::English)
                             << QStringLiteral("the project has no station coordinates (import them first)");
}

// The reason reaches the workstation's dialog in its language.
void TestGisExport::withoutCoordinates()
{
    QFETCH(int, language);
    QFETCH(QString, expected);
    // Installs the translation for this row only.
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::Language(language)));
    MapStations stations;
    QString error;
    // init stores no coordinates, so loading succeeds but yields no stations.
    QVERIFY(stations.load(m_survey->kivo(), 0, &error));
    QVERIFY(stations.isEmpty());
    QStringList files;
    const bool written = GisExport::write(stations, m_survey->path() + ".gis", {}, &files, &error);
    // Uninstalled before the checks, so a failing check still leaves later tests in the default
    // language.
    AppLanguage::uninstall(QCoreApplication::instance());
    QVERIFY(!written);
    QCOMPARE(error, expected);
    QVERIFY(files.isEmpty());
    // A refused export leaves no GeoPackage on disk.
    QVERIFY(!QFile::exists(m_survey->path() + ".gis.gpkg"));
}

QTEST_GUILESS_MAIN(TestGisExport)
#include "tst_gisexport.moc"
