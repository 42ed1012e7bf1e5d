// SPDX-License-Identifier: GPL-3.0-or-later
// Station coordinates in the project file: a file imports and exports back
// to the same text, a re-import replaces, every bad row is reported by its
// line number and then nothing changes, the command line's EPSG code wins
// over the file's, a project without coordinates reads as none, and the
// messages speak the interface's language (Chinese, English with the
// catalogue installed).
#include "AppLanguage.h"
#include "StationCoordinateCsv.h"
#include "StationCoordinateStore.h"
#include "SurveyFixture.h"
#include "SurveyStations.h"

#include <QFile>
#include <QtTest>

namespace
{

// Writes the bytes to the path and gives the path back, or an empty string if the file won't open
// or not every byte was written; callers pass the result straight to the import.
QString writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

// Four rows, one with an empty elevation (1/110) and one at a fractional station (2/102.5);
// stations 1/120 and 3/8 are left out. roundTrip compares the export byte for byte with this text,
// so these number forms (500013, 4100100.125, an empty elevation) are the ones export must write.
QByteArray kGood = "# crs: EPSG:32615\n"
                   "line,station,easting_m,northing_m,elevation_m\n"
                   "1,100,500010.5,4100020.25,312.4\n"
                   "1,110,500020.5,4100020.25,\n"
                   "2,100,500010.5,4100100.125,298.75\n"
                   "2,102.5,500013,4100100.125,299\n";

} // namespace

// Each slot gets a new project from init(); cleanup() removes any language a slot installed.
class TestStationCoordinates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roundTrip();
    void reimportReplaces();
    void commandLineCodeWins();
    void badRows_data();
    void badRows();
    void noCoordinates();
    void messagesFollowTheLanguage_data();
    void messagesFollowTheLanguage();

private:
    // Reset in every init(), which drops the previous test's project.
    std::unique_ptr<SurveyFixture> m_survey;
    QHash<QString, int> m_points; // "line/station" -> point ID
};

// The project holds three lines: 1 with stations 100, 110 and 120, 2 with 100 and 102.5, and 3
// with 7 twice and 8.
void TestStationCoordinates::init()
{
    m_survey.reset(new SurveyFixture);
    QVERIFY(m_survey->isReady());
    m_points.clear();
    const int line1 = m_survey->addLine(1);
    const int line2 = m_survey->addLine(2);
    const int line3 = m_survey->addLine(3);
    for (double s : {100.0, 110.0, 120.0})
        m_points.insert(QStringLiteral("1/%1").arg(s), m_survey->addPoint(line1, s));
    for (double s : {100.0, 102.5})
        m_points.insert(QStringLiteral("2/%1").arg(s), m_survey->addPoint(line2, s));
    // Line 3 holds station 7 twice (a rename can do that).
    m_survey->addPoint(line3, 7);
    // The second station 7 is what makes "3,7,…" ambiguous in badRows.
    m_survey->addPoint(line3, 7);
    m_points.insert(QStringLiteral("3/8"), m_survey->addPoint(line3, 8));
}

// Slots that install no language (commandLineCodeWins, noCoordinates) expect Chinese messages, so
// a catalogue left installed would break them.
void TestStationCoordinates::cleanup()
{
    AppLanguage::uninstall(QCoreApplication::instance());
}

void TestStationCoordinates::roundTrip()
{
    const QString in = writeText(m_survey->path() + ".in.csv", kGood);
    QStringList errors;
    int imported = 0;
    // A code of 0 means the command line gave none, so the file's "# crs:" line decides.
    QVERIFY2(StationCoordinateCsv::importFile(m_survey->db(), in, 0, &errors, &imported),
             qPrintable(errors.join('\n')));
    // One count per data row; the comment and header lines are not counted.
    QCOMPARE(imported, 4);

    QHash<int, StationCoordinate> stored;
    int epsg = 0;
    QString error;
    QVERIFY(StationCoordinateStore::load(m_survey->db(), &stored, &epsg, &error));
    QCOMPARE(epsg, 32615);
    // Only the four rows in the file are stored; 1/120 has no entry at all (checked below).
    QCOMPARE(stored.size(), 4);
    const StationCoordinate a = stored.value(m_points.value("1/100"));
    QCOMPARE(a.eastingM, 500010.5);
    QCOMPARE(a.northingM, 4100020.25);
    QCOMPARE(a.elevationM, 312.4);
    // An empty elevation field is stored as "no elevation", not as 0.
    QVERIFY(!stored.value(m_points.value("1/110")).hasElevation());
    QCOMPARE(stored.value(m_points.value("2/102.5")).eastingM, 500013.0);
    QVERIFY(!stored.contains(m_points.value("1/120")));

    // Export writes the same text back, and it imports again unchanged.
    const QString out = m_survey->path() + ".out.csv";
    QVERIFY2(StationCoordinateCsv::exportFile(m_survey->db(), out, &error), qPrintable(error));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte-for-byte: the crs line, header, row order and number formats must all match kGood.
    QCOMPARE(file.readAll(), kGood);
    QVERIFY(StationCoordinateCsv::importFile(m_survey->db(), out, 0, &errors));
    QHash<int, StationCoordinate> again;
    QVERIFY(StationCoordinateStore::load(m_survey->db(), &again, &epsg, &error));
    // The import of its own export must give the same points and values.
    QCOMPARE(again.keys().size(), stored.size());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        QCOMPARE(again.value(it.key()).eastingM, it->eastingM);
        QCOMPARE(again.value(it.key()).northingM, it->northingM);
        QCOMPARE(again.value(it.key()).hasElevation(), it->hasElevation());
    }
}

// Imports kGood, then a file with only 1/120; afterwards only that point and the second code
// remain, so an import replaces everything stored and does not merge.
void TestStationCoordinates::reimportReplaces()
{
    QStringList errors;
    QVERIFY(StationCoordinateCsv::importFile(m_survey->db(), writeText(m_survey->path() + ".a.csv", kGood), 0,
                                             &errors));
    // Windows line ends, no header, a byte order mark, four columns: read alike.
    const QByteArray second = "\xEF\xBB\xBF# crs: epsg:32616\r\n1,120,600000,5000000\r\n";
    // A lowercase "epsg:" prefix is accepted too; the stored code becomes 32616.
    QVERIFY2(StationCoordinateCsv::importFile(m_survey->db(), writeText(m_survey->path() + ".b.csv", second),
                                              0, &errors),
             qPrintable(errors.join('\n')));
    QHash<int, StationCoordinate> stored;
    int epsg = 0;
    // The error pointer may be null.
    QVERIFY(StationCoordinateStore::load(m_survey->db(), &stored, &epsg, nullptr));
    QCOMPARE(epsg, 32616);
    QCOMPARE(stored.keys(), QList<int>{m_points.value("1/120")});
    QCOMPARE(stored.value(m_points.value("1/120")).northingM, 5000000.0);
}

// parse() works on text and the station list alone, without writing to the project.
void TestStationCoordinates::commandLineCodeWins()
{
    SurveyStations stations;
    QVERIFY(stations.read(m_survey->db(), nullptr));
    // A non-zero code from the command line wins over the file's 32615.
    QCOMPARE(StationCoordinateCsv::parse(kGood, stations, 2154).epsg, 2154);
    QCOMPARE(StationCoordinateCsv::parse(kGood, stations, 0).epsg, 32615);
    // Without a code in the file, the command line's is the only one.
    QByteArray bare = kGood;
    // Drops the first line (the crs comment) and keeps the header and the rows.
    bare.remove(0, bare.indexOf('\n') + 1);
    QCOMPARE(StationCoordinateCsv::parse(bare, stations, 32633).epsg, 32633);
    // No code in the file and none given: the first error is the Chinese "no coordinate system"
    // text, since no language is installed.
    QVERIFY(StationCoordinateCsv::parse(bare, stations, 0).errors.value(0).contains("没有坐标系"));
}

void TestStationCoordinates::badRows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("override");
    // A reported error passes if it starts with or contains its fragment, and the counts must
    // match.
    QTest::addColumn<QStringList>("errors"); // each a fragment of one reported error, in order

    const QByteArray head = "# crs: EPSG:32615\nline,station,easting_m,northing_m,elevation_m\n";
    QTest::newRow("unknown line") << head + "1,100,1,2,3\n9,100,1,2,3\n"
                                  << 0 << QStringList{"line 4: no line 9 in the project"};
    QTest::newRow("unknown station") << head + "1,105,1,2,3\n"
                                     << 0 << QStringList{"line 3: line 1 has no station 105"};
    QTest::newRow("ambiguous station") << head + "3,7,1,2,3\n"
                                       << 0 << QStringList{"line 3: line 3 has two stations 7"};
    // "nan" is refused, like any other text that is not a number.
    QTest::newRow("not numbers") << head + "1,100,east,2,3\n1,110,1,2,high\n1,120,1,nan,3\n"
                                 << 0
                                 << QStringList{"line 3: easting \"east\" is not a number",
                                                "line 4: elevation \"high\" is not a number",
                                                "line 5: northing \"nan\" is not a number"};
    QTest::newRow("duplicate") << head + "1,100,1,2,3\n2,100,1,2,3\n1,100.0,4,5,6\n"
                               << 0
                               << QStringList{
                                      "line 5: line 1 station 100.0 is given twice (first on line 3)"};
    QTest::newRow("missing column") << head + "1,100,1,2\n1,110,1,2,3,4\n"
                                    << 0
                                    << QStringList{"line 3: 4 fields, 5 expected",
                                                   "line 4: 6 fields, 5 expected"};
    QTest::newRow("all errors, every line")
        << head + "1,100,1,2,3\n7,1,1,2,3\n\n1,100,x,2,3\n"
        << 0
        << QStringList{"line 4: no line 7",
                       "line 6: line 1 station 100 is given twice (first on line 3); easting \"x\""};
    QTest::newRow("unknown EPSG") << QByteArray("# crs: EPSG:999999\n1,100,1,2,3\n") << 0
                                  << QStringList{"line 1: EPSG:999999 is not a known coordinate system"};
    // A bad code from the command line is reported under "--crs:", not under a line number.
    QTest::newRow("unknown EPSG on the command line")
        << QByteArray("1,100,1,2,3\n") << 999999 << QStringList{"--crs: EPSG:999999 is not a known"};
    // A geographic code is known but refused; the message names the system.
    QTest::newRow("geographic system") << QByteArray("# crs: EPSG:4326\n1,100,1,2,3\n") << 0
                                       << QStringList{"line 1: EPSG:4326 (WGS 84) is not a projected"};
    QTest::newRow("malformed crs line") << QByteArray("# crs: UTM 15\n1,100,1,2,3\n") << 0
                                        << QStringList{"line 1: \"UTM 15\" is not an EPSG code"};
    QTest::newRow("no crs") << QByteArray("1,100,1,2,3\n") << 0 << QStringList{"no coordinate system"};
    // Once a header is present it must match the expected one exactly.
    QTest::newRow("bad header") << QByteArray("# crs: EPSG:32615\nline,stn,x,y,z\n1,100,1,2,3\n") << 0
                                << QStringList{"line 2: the header must be"};
    // A crs line with no rows is an error, not an empty import.
    QTest::newRow("empty") << QByteArray("# crs: EPSG:32615\n") << 0 << QStringList{"no station coordinates"};
}

void TestStationCoordinates::badRows()
{
    QFETCH(QByteArray, text);
    QFETCH(int, override);
    QFETCH(QStringList, errors);

    // The expected texts are the English ones.
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::English));
    // Coordinates already stored stay as they were.
    QStringList reported;
    // Stores kGood first, so the check below sees whether a failed import left it alone.
    QVERIFY(StationCoordinateCsv::importFile(m_survey->db(), writeText(m_survey->path() + ".a.csv", kGood), 0,
                                             &reported));
    QVERIFY(!StationCoordinateCsv::importFile(m_survey->db(), writeText(m_survey->path() + ".bad.csv", text),
                                              override, &reported));
    QCOMPARE(reported.size(), errors.size());
    // Checked in order: the i-th message must hold the i-th fragment.
    for (int i = 0; i < errors.size(); ++i)
        QVERIFY2(reported.at(i).startsWith(errors.at(i)) || reported.at(i).contains(errors.at(i)),
                 qPrintable(reported.at(i)));
    QHash<int, StationCoordinate> stored;
    int epsg = 0;
    QVERIFY(StationCoordinateStore::load(m_survey->db(), &stored, &epsg, nullptr));
    // The good import's four points and its code 32615 are still there after the failed import.
    QCOMPARE(stored.size(), 4);
    QCOMPARE(epsg, 32615);
}

void TestStationCoordinates::noCoordinates()
{
    const QStringList tablesBefore = m_survey->db().tables();
    QHash<int, StationCoordinate> stored;
    // Fills both outputs first, to show that load() clears them when nothing is stored.
    stored.insert(1, StationCoordinate());
    int epsg = -5;
    QString error;
    QVERIFY(StationCoordinateStore::load(m_survey->db(), &stored, &epsg, &error));
    QVERIFY(stored.isEmpty());
    QCOMPARE(epsg, 0);
    QVERIFY(!StationCoordinateStore::hasCoordinates(m_survey->db()));
    // load() and hasCoordinates() create no table on a project without coordinates.
    QCOMPARE(m_survey->db().tables(), tablesBefore); // reading creates nothing
    QVERIFY(!StationCoordinateCsv::exportFile(m_survey->db(), m_survey->path() + ".csv", &error));
    // The message is Chinese, since no language is installed in this slot.
    QCOMPARE(error, QStringLiteral("工程中没有测点坐标"));
}

void TestStationCoordinates::messagesFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("errors");

    // Each row's errors are joined into one message: row 4 has both an unknown station and a bad
    // elevation, and row 5's message also gives the expected header.
    QTest::newRow("Chinese") << int(QLocale::Chinese)
                             << QStringList{QStringLiteral("第 3 行：工程中没有测线 9"),
                                            QStringLiteral("第 4 行：测线 1 没有测点 105；高程“high”不是数值"),
                                            QStringLiteral("第 5 行：有 4 个字段，应为 5 个"
                                                           "（line,station,easting_m,northing_m,elevation_m）")};
    QTest::newRow("English") << int(QLocale::English)
                             << QStringList{QStringLiteral("line 3: no line 9 in the project"),
                                            QStringLiteral("line 4: line 1 has no station 105; "
                                                           "elevation \"high\" is not a number"),
                                            QStringLiteral("line 5: 4 fields, 5 expected "
                                                           "(line,station,easting_m,northing_m,elevation_m)")};
}

void TestStationCoordinates::messagesFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, errors);
    // The column holds the language as an int, so it is cast back to QLocale::Language here.
    QVERIFY(AppLanguage::install(QCoreApplication::instance(), QLocale::Language(language)));
    SurveyStations stations;
    QVERIFY(stations.read(m_survey->db(), nullptr));
    const QByteArray text = "# crs: EPSG:32615\nline,station,easting_m,northing_m,elevation_m\n"
                            "9,100,1,2,3\n1,105,1,2,high\n1,100,1,2\n";
    // Unlike badRows, the whole list must match exactly, word for word.
    QCOMPARE(StationCoordinateCsv::parse(text, stations, 0).errors, errors);
}

QTEST_GUILESS_MAIN(TestStationCoordinates)
#include "tst_stationcoordinates.moc"
