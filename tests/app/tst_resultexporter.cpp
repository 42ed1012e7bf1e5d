// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultExporter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// Registers the Format enum with QMetaType so that QTest::addColumn and QFETCH in formatBySuffix
// can carry it as a data column.
Q_DECLARE_METATYPE(ResultExporter::Format)

namespace {

// Builds one record from a point name and parallel depth and resistivity lists. The vectors are
// moved in, so callers pass brace-initialised temporaries. The name is a double because every
// caller passes a number such as 105 or 7.5.
DataType_ResultData record(double name, QVector<double> depths, QVector<double> rhos)
{
    DataType_ResultData r;
    r.pointName = name;
    r.depthList = std::move(depths);
    r.resistivityList = std::move(rhos);
    return r;
}

// Returns the file's bytes, or the marker "<unreadable>" when the open fails. A missing file
// therefore cannot match the empty QByteArray that the NoFormat rows expect.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// One record per format so a file shows at once which list it came from.
ResultExporter::ExportData smallData()
{
    // Traced through the expected texts: the 1d list gives two lines (depths 0 and -10), and the
    // 2d list gives one line because 1e-30 is dropped as an empty cell. The raw section gives a
    // header and two time rows over two points.
    ResultExporter::ExportData d;
    d.lineInvDataList << record(105, {0, -10}, {100, 250.5});
    d.lineInv2dDataList << record(7.5, {-1, -2}, {33, 1e-30});
    d.recvTimeArray << 10 << 20;
    d.pointNameList << 1 << 2;
    d.recvDataMatrix << QVector<double>{1.5, 2.5} << QVector<double>{0.5, 0.25};
    return d;
}

} // namespace

class TestResultExporter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void formatBySuffix_data();
    void formatBySuffix();

    void oneDimensionalFormat();
    void twoDimensionalDropsEmptyCells();
    void rawSectionLayout();
    void rawSectionShortRowsStayInBounds();

    void unknownEndingTruncatesAndStaysSilent();
    void cannotOpen();
    void writeErrorIsReported_data();
    void writeErrorIsReported();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

// Runs before every test function and every data row. reset deletes the previous QTemporaryDir,
// which removes its files, so each row starts in an empty directory.
void TestResultExporter::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Traced through the rows: a "1d.dat" inside the file's suffix wins over a later 2d or raw ending
// and over a prefix such as "x". "raw.dat" must be the whole suffix after the first dot. Matching
// is case-sensitive.
void TestResultExporter::formatBySuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ResultExporter::Format>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Each 1d line is name,depth,resistivity for one paired entry of smallData's only 1d record.
    const QByteArray oneD = "105,0,100\n105,-10,250.5\n";
    const QByteArray twoD = "7.5,-1,33\n";
    // Built from UTF-8 so the Chinese header label compares byte for byte with what the exporter
    // writes. The header is the label followed by the point names, and each later row is a time
    // followed by that time's matrix row.
    const QByteArray raw = QString::fromUtf8("时间(us)\\点号(m),1,2\n10,1.5,2.5\n20,0.5,0.25\n").toUtf8();

    QTest::newRow("1d") << "a.1d.dat" << ResultExporter::OneDimensional << oneD << QString::fromUtf8("保存数据成功");
    QTest::newRow("2d-then-1d") << "a.2d.dat.1d.dat" << ResultExporter::OneDimensional << oneD
                                << QString::fromUtf8("保存数据成功");
    QTest::newRow("1d-before-raw") << "a.1d.dat.raw.dat" << ResultExporter::OneDimensional << oneD
                                   << QString::fromUtf8("保存数据成功");
    QTest::newRow("1d-inside-suffix") << "a.x1d.dat" << ResultExporter::OneDimensional << oneD
                                      << QString::fromUtf8("保存数据成功");
    QTest::newRow("2d") << "a.2d.dat" << ResultExporter::TwoDimensional << twoD
                        << QString::fromUtf8("二维反演数据保存成功");
    QTest::newRow("raw") << "a.raw.dat" << ResultExporter::RawSection << raw << QString::fromUtf8("剖面数据保存成功");
    // Rows that pick no format expect NotWritten, an empty message and an empty file.
    QTest::newRow("xraw") << "a.xraw.dat" << ResultExporter::NoFormat << QByteArray() << QString();
    QTest::newRow("upper-case") << "A.RAW.DAT" << ResultExporter::NoFormat << QByteArray() << QString();
    QTest::newRow("raw-not-whole-suffix") << "a.b.raw.dat" << ResultExporter::NoFormat << QByteArray() << QString();
    QTest::newRow("no-dot") << "a1d" << ResultExporter::NoFormat << QByteArray() << QString();
    QTest::newRow("txt") << "a.txt" << ResultExporter::NoFormat << QByteArray() << QString();
}

// The directory's dots must not count: only the file name's suffix chooses.
void TestResultExporter::formatBySuffix()
{
    QFETCH(QString, name);
    QFETCH(ResultExporter::Format, format);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    // The parent directory is named like a 1d file. If the format were chosen from the whole path,
    // every NoFormat row would turn into OneDimensional.
    QVERIFY(QDir(m_dir->path()).mkdir("dir.1d.dat"));
    const QString path = m_dir->filePath("dir.1d.dat/" + name);
    QCOMPARE(ResultExporter::formatFor(path), format);

    // The exists check holds for every row, NoFormat ones included, so write creates or truncates
    // the file before it finds out that the suffix is unknown.
    const ResultExporter::Outcome outcome = ResultExporter::write(path, smallData());
    QCOMPARE(outcome.status, format == ResultExporter::NoFormat ? ResultExporter::NotWritten : ResultExporter::Written);
    QCOMPARE(outcome.message, message);
    QVERIFY(QFile::exists(path));
    QCOMPARE(readAll(path), content);
}

void TestResultExporter::oneDimensionalFormat()
{
    // Numbers are formatted with six significant digits in %g style. 1234567 becomes 1.23457e+06,
    // -0.00001 becomes -1e-05 and NaN becomes "nan". The point name is formatted the same way.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ResultExporter::ExportData d;
    d.lineInvDataList << record(105, {0, -0.0001, -0.00001}, {1234567, 123456, 0.5})
                      << record(1234567.0, {-12.25}, {nan})
                      // Mismatched lengths: only the paired part is written.
                      << record(3, {-1, -2, -3}, {10});
    d.lineInv2dDataList << record(1, {0}, {1}); // must not appear

    const QString path = m_dir->filePath("line.1d.dat");
    QCOMPARE(ResultExporter::write(path, d).status, ResultExporter::Written);
    QCOMPARE(readAll(path), QByteArray("105,0,1.23457e+06\n"
                                       "105,-0.0001,123456\n"
                                       "105,-1e-05,0.5\n"
                                       "1.23457e+06,-12.25,nan\n"
                                       "3,-1,10\n"));
}

void TestResultExporter::twoDimensionalDropsEmptyCells()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ResultExporter::ExportData d;
    // Trace for point 0: 1e-18 is dropped (not above 1e-18), 1.1e-18 is kept, 0 and -3 are
    // dropped, NaN is dropped and 42 is kept. Point 5 loses both cells and writes no line at all.
    // Point 10 keeps 9.5.
    d.lineInv2dDataList << record(0, {0, -5, -10, -15, -20, -25}, {1e-18, 1.1e-18, 0, -3, nan, 42})
                        << record(5, {0, -5}, {nan, 1e-19})
                        << record(10, {0}, {9.5});

    const QString path = m_dir->filePath("grid.2d.dat");
    const ResultExporter::Outcome outcome = ResultExporter::write(path, d);
    QCOMPARE(outcome.status, ResultExporter::Written);
    const QByteArray text = readAll(path);
    QCOMPARE(text, QByteArray("0,-5,1.1e-18\n"
                              "0,-25,42\n"
                              "10,0,9.5\n"));
    // Restates the rule apart from the exact text: every written resistivity is above 1e-18. split
    // leaves an empty piece after the final newline, which is skipped.
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const double rho = line.split(',').value(2).toDouble();
        QVERIFY2(rho > 1e-18, line.constData());
    }
}

void TestResultExporter::rawSectionLayout()
{
    ResultExporter::ExportData d;
    d.pointNameList << 100 << 105 << 1234567;
    for (int i = 0; i < 20; ++i) {
        // Times grow by a factor of 1.25 from 8, so row 2 is 12.5. Row 19 is compared through
        // QString::number with 'g' and 6 digits, so the test does not hard-code its rounding.
        d.recvTimeArray << 8.0 * std::pow(1.25, i);
        // Row i holds k/(i+1) for the three points. Row 2 gives 0.333333,0.666667,1, and row 19
        // ends with 3/20 = 0.15.
        d.recvDataMatrix << QVector<double>{1.0 / (i + 1), 2.0 / (i + 1), 3.0 / (i + 1)};
    }

    const QString path = m_dir->filePath("profile.raw.dat");
    QCOMPARE(ResultExporter::write(path, d).status, ResultExporter::Written);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    // Decoding as UTF-8 lets the Chinese header label compare equal to the fromUtf8 literal.
    in.setCodec("UTF-8");
    const QStringList lines = in.readAll().split('\n');
    QCOMPARE(lines.size(), 22); // 21 lines and the empty rest after the last "\n"
    QVERIFY(lines.last().isEmpty());
    // The header and all 20 data rows each have the first column plus one field per point.
    for (int i = 0; i < 21; ++i)
        QCOMPARE(lines.at(i).split(',').size(), 4);
    QCOMPARE(lines.at(0), QString::fromUtf8("时间(us)\\点号(m),100,105,1.23457e+06"));
    QCOMPARE(lines.at(1), QStringLiteral("8,1,2,3"));
    QCOMPARE(lines.at(3), QStringLiteral("12.5,0.333333,0.666667,1"));
    const QStringList last = lines.at(20).split(',');
    QCOMPARE(last.at(0), QString::number(8.0 * std::pow(1.25, 19), 'g', 6));
    QCOMPARE(last.at(3), QStringLiteral("0.15"));
}

// A matrix with fewer rows or shorter rows than the names and times says.
void TestResultExporter::rawSectionShortRowsStayInBounds()
{
    // The second matrix row has one value and the third row is absent. The expected text pads the
    // absent cells with empty fields, so each row still has four columns ("20,4,," and "30,,,").
    ResultExporter::ExportData d;
    d.pointNameList << 1 << 2 << 3;
    d.recvTimeArray << 10 << 20 << 30;
    d.recvDataMatrix << QVector<double>{1, 2, 3} << QVector<double>{4};

    const QString path = m_dir->filePath("short.raw.dat");
    QCOMPARE(ResultExporter::write(path, d).status, ResultExporter::Written);
    QCOMPARE(readAll(path), QString::fromUtf8("时间(us)\\点号(m),1,2,3\n10,1,2,3\n20,4,,\n30,,,\n").toUtf8());
}

void TestResultExporter::unknownEndingTruncatesAndStaysSilent()
{
    // Writes old content first, so the test shows that a bare ".dat" name empties the file to zero
    // bytes even though the result is NotWritten with no message.
    const QString path = m_dir->filePath("old.dat");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous content\n");
    }
    const ResultExporter::Outcome outcome = ResultExporter::write(path, smallData());
    QCOMPARE(outcome.status, ResultExporter::NotWritten);
    QVERIFY(outcome.message.isEmpty());
    QCOMPARE(QFileInfo(path).size(), qint64(0));
}

void TestResultExporter::cannotOpen()
{
    // The parent directory does not exist, so the open fails and no file is created. title()
    // returns a fixed text and is checked here next to the error message.
    const QString path = m_dir->filePath("missing-dir/a.1d.dat");
    const ResultExporter::Outcome outcome = ResultExporter::write(path, smallData());
    QCOMPARE(outcome.status, ResultExporter::CannotOpen);
    QCOMPARE(outcome.message, QString::fromUtf8("导出文件不能打开"));
    QCOMPARE(ResultExporter::title(), QString::fromUtf8("导出数据"));
    QVERIFY(!QFile::exists(path));
}

void TestResultExporter::writeErrorIsReported_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::newRow("1d") << "full.1d.dat";
    QTest::newRow("2d") << "full.2d.dat";
    QTest::newRow("raw") << "full.raw.dat";
}

// /dev/full accepts the open and fails every write; the name picks the format
// through a symbolic link.
void TestResultExporter::writeErrorIsReported()
{
    QFETCH(QString, linkName);
    // On systems without a writable /dev/full the test is skipped rather than failed.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("no writable /dev/full on this system");
    const QString link = m_dir->filePath(linkName);
    // The symbolic link carries the format suffix, so formatFor sees the link's name while the
    // writes go to /dev/full.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), link));

    const ResultExporter::Outcome outcome = ResultExporter::write(link, smallData());
    QCOMPARE(outcome.status, ResultExporter::WriteFailed);
    QVERIFY(!outcome.message.isEmpty());
    // Every Written message in formatBySuffix_data contains 成功, so a failure must not read as a
    // success.
    QVERIFY(!outcome.message.contains(QString::fromUtf8("成功")));
}

// QTEST_GUILESS_MAIN gives a QCoreApplication; the exporter needs no widgets here.
QTEST_GUILESS_MAIN(TestResultExporter)
#include "tst_resultexporter.moc"
