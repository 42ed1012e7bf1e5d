// SPDX-License-Identifier: GPL-3.0-or-later
// The sounding file: what the reader accepts (defaults, free column order,
// comments, quoted names), the one error it gives for a malformed file (the
// line and the column named), the writer's round trip, the forward
// prediction in the file's unit and the inversion job built from a file.
#include "CentralLoopResponse.h"
#include "SoundingFileReader.h"
#include "SoundingFileWriter.h"
#include "SoundingForward.h"
#include "SoundingInversionJob.h"
#include "TestSupport.h"

#include <QtTest>

#include <cmath>

namespace {

// This is the vacuum permeability in H/m, used only by the late-time formula.
constexpr double kMu0 = 4e-7 * M_PI;

// This header holds the nine columns that the inversion read needs; the other columns in these
// tests are optional.
const char kHeader[] = "sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std\n";

QByteArray rows(const QByteArray &body)
{
    return QByteArray(kHeader) + body;
}

} // namespace

class tst_SoundingFile : public QObject
{
    Q_OBJECT

private slots:
    void malformed_data();
    void malformed();
    void defaultsOrderAndComments();
    void writerKeepsEverythingButDbdt();
    void forwardWithoutData();
    void forwardIsTheResponseOfTheFileSystem();
    void forwardUnitAgainstLateTimeHalfSpace();
    void negativeDataLeftOutWithNote();
    void jobSpacingFromCoordinates();
    void parseEarth_data();
    void parseEarth();
};

void tst_SoundingFile::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("where"); // the start of the error: line and column

    const QByteArray good = "a,0,0,central,100,10,12,1e-6,1e-8\n";
    QTest::newRow("empty file") << QByteArray() << "line 1:";
    QTest::newRow("comments only") << QByteArray("# nothing\n") << "line 2:";
    QTest::newRow("header only") << QByteArray(kHeader) << "line 2:";
    QTest::newRow("missing column std")
        << QByteArray("# c\nsounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt\n") << "line 2, column \"std\"";
    QTest::newRow("column twice") << QByteArray("sounding,x_m,x_m\n") << "line 1, column \"x_m\"";
    QTest::newRow("too few fields") << rows(good + "a,0,0,central,100,12,14,1e-6\n") << "line 3, column \"std\"";
    // A tenth field has no header name, so the error gives its column by 1-based number.
    QTest::newRow("too many fields") << rows(good + "a,0,0,central,100,12,14,1e-6,1e-8,5\n") << "line 3, column 10";
    QTest::newRow("unknown config") << rows("a,0,0,loop,100,10,12,1e-6,1e-8\n") << "line 2, column \"config\"";
    // The side reads 1 followed by two letters O, which is not a number.
    QTest::newRow("side not a number") << rows("a,0,0,central,1OO,10,12,1e-6,1e-8\n") << "line 2, column \"tx_side_m\"";
    QTest::newRow("side zero") << rows("a,0,0,central,0,10,12,1e-6,1e-8\n") << "line 2, column \"tx_side_m\"";
    QTest::newRow("x empty") << rows("a,,0,central,100,10,12,1e-6,1e-8\n") << "line 2, column \"x_m\"";
    QTest::newRow("x beyond any survey") << rows("a,-1e300,0,central,100,10,12,1e-6,1e-8\n") << "line 2, column \"x_m\"";
    QTest::newRow("y nan") << rows("a,0,nan,central,100,10,12,1e-6,1e-8\n") << "line 2, column \"y_m\"";
    QTest::newRow("no name") << rows(good + " ,0,0,central,100,12,14,1e-6,1e-8\n") << "line 3, column \"sounding\"";
    QTest::newRow("gate closes before it opens") << rows(good + "a,0,0,central,100,14,12,1e-6,1e-8\n")
                                                 << "line 3, column \"gate_close_us\"";
    QTest::newRow("gate opens at 0") << rows("a,0,0,central,100,0,12,1e-6,1e-8\n") << "line 2, column \"gate_open_us\"";
    QTest::newRow("dbdt empty") << rows(good + "a,0,0,central,100,12,14,,1e-8\n") << "line 3, column \"dbdt\"";
    QTest::newRow("dbdt inf") << rows(good + "a,0,0,central,100,12,14,inf,1e-8\n") << "line 3, column \"dbdt\"";
    QTest::newRow("std zero") << rows(good + "a,0,0,central,100,12,14,1e-6,0\n") << "line 3, column \"std\"";
    QTest::newRow("std negative") << rows(good + "a,0,0,central,100,12,14,1e-6,-1e-8\n") << "line 3, column \"std\"";
    // The second row of sounding a changes the side from 100 to 50. A sounding's own columns must
    // repeat unchanged on each of its rows.
    QTest::newRow("sounding column changes") << rows(good + "a,0,0,central,50,12,14,1e-6,1e-8\n")
                                             << "line 3, column \"tx_side_m\"";
    QTest::newRow("rows not consecutive")
        << rows(good + "b,10,0,central,100,10,12,1e-6,1e-8\n" + good) << "line 4, column \"sounding\"";
    // An opening quote that is never closed fails with a line but no column.
    QTest::newRow("unclosed quote") << rows("\"a,0,0,central,100,10,12,1e-6,1e-8\n") << "line 2:";
    QTest::newRow("turns not whole")
        << QByteArray("sounding,x_m,y_m,config,tx_side_m,tx_turns,gate_open_us,gate_close_us,dbdt,std\n"
                      "a,0,0,central,100,1.5,10,12,1e-6,1e-8\n")
        << "line 2, column \"tx_turns\"";
    QTest::newRow("turns beyond any loop")
        << QByteArray("sounding,x_m,y_m,config,tx_side_m,tx_turns,gate_open_us,gate_close_us,dbdt,std\n"
                      "a,0,0,central,100,1e300,10,12,1e-6,1e-8\n")
        << "line 2, column \"tx_turns\"";
    // The shown files accept use as 0, 1 or empty, and 2 is rejected.
    QTest::newRow("use 2")
        << QByteArray("sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std,use\n"
                      "a,0,0,central,100,10,12,1e-6,1e-8,2\n")
        << "line 2, column \"use\"";
    QTest::newRow("ramp longer than the on-time")
        << QByteArray("sounding,x_m,y_m,config,tx_side_m,ramp_us,base_frequency_hz,gate_open_us,gate_close_us,dbdt,std\n"
                      "a,0,0,central,100,9000,30,10,12,1e-6,1e-8\n")
        << "line 2, column \"ramp_us\"";
    QTest::newRow("negative lowpass")
        << QByteArray("sounding,x_m,y_m,config,tx_side_m,lowpass_hz,gate_open_us,gate_close_us,dbdt,std\n"
                      "a,0,0,central,100,-1,10,12,1e-6,1e-8\n")
        << "line 2, column \"lowpass_hz\"";
}

void tst_SoundingFile::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, where);
    SoundingFile file;
    QString error;
    // Each case must fail under the Inversion purpose and leave no soundings behind.
    QVERIFY(!SoundingFileReader::parse(text, SoundingFileReader::Purpose::Inversion, &file, &error));
    // startsWith fixes the reported position while leaving the wording after it free.
    QVERIFY2(error.startsWith(where), qPrintable(error));
    QVERIFY(file.soundings.isEmpty());
}

void tst_SoundingFile::defaultsOrderAndComments()
{
    // Columns in another order, a comment between rows, a quoted name with
    // a comma, CRLF line ends, a byte-order mark and an unknown column.
    const QByteArray text = "\xEF\xBB\xBF# survey 7\r\n"
                            "std,dbdt,gate_close_us,gate_open_us,tx_side_m,config,y_m,x_m,sounding,note,use\r\n"
                            "1e-8,2e-6,12,10,100,CENTRAL,5,1,\"A, north\",x,\r\n"
                            "# a comment inside\r\n"
                            "2e-9,1e-7,120,100,100,central,5,1,\"A, north\",y,0\r\n"
                            "1e-9,3e-8,14,12,40,offset,8,4,B,z,1\r\n";
    // The first sounding spans two rows with a comment between them. "CENTRAL" in capitals, an
    // empty use field and the unknown note column are all accepted.
    SoundingFile file;
    QString error;
    QVERIFY2(SoundingFileReader::parse(text, SoundingFileReader::Purpose::Inversion, &file, &error), qPrintable(error));
    QCOMPARE(file.soundings.size(), 2);
    const GatedSounding &a = file.soundings.at(0);
    QCOMPARE(a.name, QStringLiteral("A, north"));
    QCOMPARE(a.xM, 1.0);
    QCOMPARE(a.yM, 5.0);
    // Columns absent from the file take defaults: elevation 0, one turn, 1 A, a 1 m^2 receiver, a
    // step turn-off, and neither a base frequency nor a lowpass.
    QCOMPARE(a.elevationM, 0.0);
    QCOMPARE(a.system.layout, ReceiverLayout::Central);
    QCOMPARE(a.system.loopSideM, 100.0);
    QCOMPARE(a.system.loopWidthM, 100.0); // width defaults to the side
    QCOMPARE(a.system.turns, 1);
    QCOMPARE(a.system.currentA, 1.0);
    QCOMPARE(a.system.rxAreaM2, 1.0);
    QVERIFY(a.system.turnOff.isStep());
    QCOMPARE(a.system.baseFrequencyHz, 0.0);
    QCOMPARE(a.system.lowpassHz, 0.0);
    QCOMPARE(a.gateCount(), 2);
    // Gates are converted from microseconds to seconds, so the second gate, 100 to 120 us, becomes
    // 100e-6 to 120e-6 s.
    ORV_COMPARE_NEAR(a.gates[1].startS, 100e-6, 1e-14);
    ORV_COMPARE_NEAR(a.gates[1].endS, 120e-6, 1e-14);
    QCOMPARE(a.dbdt, (QVector<double>{2e-6, 1e-7}));
    // An empty use field counts as used, and 0 counts as unused.
    QCOMPARE(a.use, (QVector<bool>{true, false}));
    QCOMPARE(a.lines, (QVector<int>{3, 5}));
    const GatedSounding &b = file.soundings.at(1);
    QCOMPARE(b.system.layout, ReceiverLayout::Offset);
    // Without rx_x_m, the offset receiver sits at x = 0.
    QCOMPARE(b.system.rxXM, 0.0);
    QVERIFY(file.notes.isEmpty());

    // Every sounding column given.
    const QByteArray full = "sounding,x_m,y_m,elevation_m,config,tx_side_m,tx_width_m,tx_turns,rx_x_m,rx_y_m,"
                            "ramp_us,base_frequency_hz,lowpass_hz,gate_open_us,gate_close_us,dbdt,std,use\n"
                            "c,1,2,3,coincident,40,20,4,5,-6,30,25,300000,50,60,1e-6,1e-8,1\n";
    // Parsing into the same file replaces its soundings, so at(0) is now sounding c.
    QVERIFY2(SoundingFileReader::parse(full, SoundingFileReader::Purpose::Inversion, &file, &error), qPrintable(error));
    const LoopSystem &c = file.soundings.at(0).system;
    QCOMPARE(file.soundings.at(0).elevationM, 3.0);
    QCOMPARE(c.layout, ReceiverLayout::Coincident);
    QCOMPARE(c.loopSideM, 40.0);
    QCOMPARE(c.loopWidthM, 20.0);
    QCOMPARE(c.turns, 4);
    QCOMPARE(c.rxXM, 5.0);
    QCOMPARE(c.rxYM, -6.0);
    QCOMPARE(c.baseFrequencyHz, 25.0);
    QCOMPARE(c.lowpassHz, 300000.0);
    // Time zero is the end of the ramp: the current falls from 1 at -30 us to 0 at 0.
    QCOMPARE(c.turnOff.timesS.size(), std::size_t(2));
    ORV_COMPARE_NEAR(c.turnOff.timesS[0], -30e-6, 1e-14);
    QCOMPARE(c.turnOff.timesS[1], 0.0);
    QCOMPARE(c.turnOff.current, (std::vector<double>{1.0, 0.0}));
}

void tst_SoundingFile::writerKeepsEverythingButDbdt()
{
    // The input has comments, a blank line, spaces in the header and around a dbdt value, a quoted
    // name, an extra column and an empty last field, and the writer must reproduce all of them.
    const QByteArray text = "# header comment\n"
                            "\n"
                            "sounding , x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std,extra\n"
                            "\"A, north\",1.50,5,central,100,10,12, 2.0e-6 ,1e-8,keep me\n"
                            "# between\n"
                            "\"A, north\",1.5,5,central,100,100,120,-1e-9,2e-9,\n";
    SoundingFile file;
    QString error;
    QVERIFY2(SoundingFileReader::parse(text, SoundingFileReader::Purpose::Inversion, &file, &error), qPrintable(error));
    // There is one inner vector per sounding, holding one value per gate in file order.
    const QVector<QVector<double>> predicted = {{3.25e-6, 1.0 / 3.0}};
    const QByteArray written = SoundingFileWriter::text(file, predicted);
    // Only the dbdt fields change: 3.25e-6 is written as 3.25e-06, and 1/3 to ten significant
    // digits. The 1.50 and the header spacing stay exactly as read.
    const QByteArray expected = "# header comment\n"
                                "\n"
                                "sounding , x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std,extra\n"
                                "\"A, north\",1.50,5,central,100,10,12,3.25e-06,1e-8,keep me\n"
                                "# between\n"
                                "\"A, north\",1.5,5,central,100,100,120,0.3333333333,2e-9,\n";
    QCOMPARE(written, expected);

    // Read back: the new data, everything else as before.
    SoundingFile again;
    QVERIFY2(SoundingFileReader::parse(written, SoundingFileReader::Purpose::Inversion, &again, &error), qPrintable(error));
    // The rewritten 0.3333333333 reads back as written, not as 1/3.
    QCOMPARE(again.soundings.at(0).dbdt, (QVector<double>{3.25e-6, 0.3333333333}));
    QCOMPARE(again.soundings.at(0).stdDev, file.soundings.at(0).stdDev);
    QCOMPARE(again.soundings.at(0).xM, 1.5);

    // A non-finite or missing value writes nothing.
    QVERIFY(SoundingFileWriter::text(file, {{3.25e-6, std::nan("")}}).isEmpty());
    // A prediction with a single value for a sounding of two gates also writes nothing.
    QVERIFY(SoundingFileWriter::text(file, {{3.25e-6}}).isEmpty());
}

void tst_SoundingFile::forwardWithoutData()
{
    // Forward input needs the system and the gates only; a missing dbdt
    // column is added at the end.
    const QByteArray text = "sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us\n"
                            "a,0,0,central,100,10,12\n";
    SoundingFile file;
    QString error;
    // Without dbdt and std the Inversion purpose fails, while Forward accepts the same text.
    QVERIFY(!SoundingFileReader::parse(text, SoundingFileReader::Purpose::Inversion, &file, &error));
    QVERIFY2(SoundingFileReader::parse(text, SoundingFileReader::Purpose::Forward, &file, &error), qPrintable(error));
    // The writer appends the missing dbdt column to the header and a value to each row.
    QCOMPARE(SoundingFileWriter::text(file, {{1e-6}}),
             QByteArray("sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt\n"
                        "a,0,0,central,100,10,12,1e-06\n"));
    // Placeholders in dbdt and std are not read, and replaced or kept.
    const QByteArray placeholders = "sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std\n"
                                    "a,0,0,central,100,10,12,NaN,-\n";
    QVERIFY(!SoundingFileReader::parse(placeholders, SoundingFileReader::Purpose::Inversion, &file, &error));
    QVERIFY2(SoundingFileReader::parse(placeholders, SoundingFileReader::Purpose::Forward, &file, &error),
             qPrintable(error));
    // The NaN in dbdt is replaced by the prediction, and the "-" in std is kept.
    QCOMPARE(SoundingFileWriter::text(file, {{2e-6}}),
             QByteArray("sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std\n"
                        "a,0,0,central,100,10,12,2e-06,-\n"));
}

void tst_SoundingFile::forwardIsTheResponseOfTheFileSystem()
{
    // The prediction is CentralLoopResponse's for the system the file
    // describes (built here by hand) and the file's gates, per ampere and m^2.
    const QByteArray text = "sounding,x_m,y_m,config,tx_side_m,tx_width_m,tx_turns,ramp_us,gate_open_us,gate_close_us\n"
                            "a,0,0,central,100,50,2,10,20,25\n"
                            "a,0,0,central,100,50,2,10,200,260\n"
                            "a,0,0,central,100,50,2,10,2000,2600\n";
    SoundingFile file;
    QString error;
    // The three rows form one sounding of three gates, with 2 turns, a 100 by 50 m loop and a 10
    // us ramp.
    QVERIFY2(SoundingFileReader::parse(text, SoundingFileReader::Purpose::Forward, &file, &error), qPrintable(error));
    LayeredEarth earth;
    // Entries are resistivity:thickness pairs separated by commas, and the last entry is a
    // half-space without thickness. Here that is 100 ohm-m for 40 m, 20 ohm-m for 80 m, then 300
    // ohm-m.
    QVERIFY(SoundingForward::parseEarth(QStringLiteral("100:40,20:80,300"), &earth, &error));
    QVector<QVector<double>> predicted;
    QVERIFY2(SoundingForward::predict(file, earth, &predicted, &error), qPrintable(error));

    // Current and receiver area are set to 1, the defaults the reader assigns, so both sides give
    // values per ampere and square metre.
    LoopSystem system;
    system.loopSideM = 100;
    system.loopWidthM = 50;
    system.turns = 2;
    system.currentA = 1;
    system.rxAreaM2 = 1;
    system.turnOff = TurnOffWaveform::linearRamp(10e-6);
    const std::vector<double> expected = CentralLoopResponse(system, {{20e-6, 25e-6}, {200e-6, 260e-6}, {2e-3, 2.6e-3}})
                                             .voltages(earth);
    QCOMPARE(predicted.size(), 1);
    // The same numbers up to the rounding of the gates' conversion from us.
    ORV_COMPARE_NEAR(predicted.at(0), QVector<double>(expected.begin(), expected.end()), 1e-12);
}

void tst_SoundingFile::forwardUnitAgainstLateTimeHalfSpace()
{
    // The unit, independently of the forward model: at late times the
    // central dB_z/dt over a half-space depends on the loop's moment alone,
    // dB_z/dt = N I A sigma^1.5 mu0^2.5 / (20 pi^1.5 t^2.5)
    // (Ward & Hohmann 1988, eq. 4.98 with a^2 = A / pi). At 5 ms over
    // 100 ohm-m with a 100 m square loop mu0 sigma a^2 / (4 t) is 2e-4, so
    // the asymptote holds to well below the 2 % allowed here (the window of
    // 5 % is averaged: its mean of t^-2.5 is within 0.1 % of the centre's).
    const QByteArray text = "sounding,x_m,y_m,config,tx_side_m,tx_turns,gate_open_us,gate_close_us\n"
                            "a,0,0,central,100,3,4900,5100\n";
    SoundingFile file;
    QString error;
    // The gate from 4900 to 5100 us is centred on the t = 5 ms used below.
    QVERIFY2(SoundingFileReader::parse(text, SoundingFileReader::Purpose::Forward, &file, &error), qPrintable(error));
    LayeredEarth earth;
    // A single resistivity with no thickness is a half-space of 100 ohm-m, so sigma is 0.01 S/m.
    earth.resistivityOhmM = {100.0};
    QVector<QVector<double>> predicted;
    QVERIFY2(SoundingForward::predict(file, earth, &predicted, &error), qPrintable(error));
    const double sigma = 0.01, t = 5e-3, area = 100.0 * 100.0;
    // The formula uses N = 3 turns, I = 1 A, and the square loop's 1e4 m^2 as A.
    const double lateTime = 3.0 * 1.0 * area * std::pow(sigma, 1.5) * std::pow(kMu0, 2.5)
                            / (20.0 * std::pow(M_PI, 1.5) * std::pow(t, 2.5));
    ORV_COMPARE_NEAR(predicted.at(0).at(0), lateTime, 0.02);
}

void tst_SoundingFile::negativeDataLeftOutWithNote()
{
    // Gate 2 is negative (kept, noted, left out), gate 3 is negative but
    // already unused (no note), gate 5 is zero.
    const QByteArray text = "sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std,use\n"
                            "a,0,0,central,100,10,12,1e-5,1e-7,1\n"
                            "a,0,0,central,100,12,14,-1e-6,1e-7,1\n"
                            "a,0,0,central,100,14,16,-1e-6,1e-7,0\n"
                            "a,0,0,central,100,16,18,5e-6,1e-7,1\n"
                            "a,0,0,central,100,18,20,0,1e-7,1\n"
                            "a,0,0,central,100,20,22,2e-6,1e-7,1\n";
    SoundingFile file;
    QString error;
    QVERIFY2(SoundingFileReader::parse(text, SoundingFileReader::Purpose::Inversion, &file, &error), qPrintable(error));
    QCOMPARE(file.notes.size(), 2);
    QVERIFY2(file.notes.at(0).contains(QLatin1String("line 3")), qPrintable(file.notes.at(0)));
    QVERIFY2(file.notes.at(1).contains(QLatin1String("line 6")), qPrintable(file.notes.at(1)));
    QCOMPARE(file.soundings.at(0).gateCount(), 6); // all kept in the file

    PhysicalInversionSettings settings;
    settings.noiseFloor = 0.03;
    // The job keeps only gates 1, 4 and 6. Their times are the gate centres, 11, 17 and 21 us.
    const LineInversionJob job = SoundingInversionJob::build(file, settings);
    QCOMPARE(job.soundings.size(), 1);
    const StationSounding &s = job.soundings.at(0);
    QCOMPARE(s.observed, (QVector<double>{1e-5, 5e-6, 2e-6}));
    QCOMPARE(s.timesUs, (QVector<double>{11.0, 17.0, 21.0}));
    // The file's std combined with the relative floor.
    ORV_COMPARE_NEAR(s.stdError.at(0), std::hypot(1e-7, 0.03 * 1e-5), 1e-12);
    // With the default 1 A and 1 m^2, toVolts gives back the file's value.
    ORV_COMPARE_NEAR(s.toVolts(s.observed.at(1)), 5e-6, 1e-15);
    QCOMPARE(s.gates.size(), std::size_t(3));
    // The second kept gate is the 16 to 18 us gate, expressed in seconds.
    ORV_COMPARE_NEAR(s.gates[1].startS, 16e-6, 1e-14);
}

void tst_SoundingFile::jobSpacingFromCoordinates()
{
    // d (3 gates, 2 usable) gets no model; the tie spans it: from c to e.
    const QByteArray text = "sounding,x_m,y_m,config,tx_side_m,gate_open_us,gate_close_us,dbdt,std\n"
                            "a,0,0,central,100,10,12,1e-5,1e-7\n"
                            "a,0,0,central,100,12,14,1e-6,1e-7\n"
                            "a,0,0,central,100,14,16,1e-7,1e-8\n"
                            "b,30,40,central,100,10,12,1e-5,1e-7\n"
                            "b,30,40,central,100,12,14,1e-6,1e-7\n"
                            "b,30,40,central,100,14,16,1e-7,1e-8\n"
                            "c,30,40,central,100,10,12,1e-5,1e-7\n"
                            "c,30,40,central,100,12,14,1e-6,1e-7\n"
                            "c,30,40,central,100,14,16,1e-7,1e-8\n"
                            "d,60,80,central,100,10,12,1e-5,1e-7\n"
                            "d,60,80,central,100,12,14,-1e-6,1e-7\n"
                            "d,60,80,central,100,14,16,1e-7,1e-8\n"
                            "e,90,120,central,100,10,12,1e-5,1e-7\n"
                            "e,90,120,central,100,12,14,1e-6,1e-7\n"
                            "e,90,120,central,100,14,16,1e-7,1e-8\n";
    SoundingFile file;
    QString error;
    QVERIFY2(SoundingFileReader::parse(text, SoundingFileReader::Purpose::Inversion, &file, &error), qPrintable(error));
    PhysicalInversionSettings settings;
    settings.layers = 5;
    // Sounding d's negative middle gate leaves it two usable gates, and the job skips it, so four
    // soundings remain.
    const LineInversionJob job = SoundingInversionJob::build(file, settings);
    QCOMPARE(job.soundings.size(), 4);
    QCOMPARE(job.skipped.size(), 1);
    QCOMPARE(job.skipped.at(0).first, 3.0); // d, by its index in the file
    QCOMPARE(job.spacingM.size(), std::size_t(3));
    // From a at (0, 0) to b at (30, 40) is 50 m. From c at (30, 40) to e at (90, 120) is sqrt(60^2
    // + 80^2) = 100 m.
    QCOMPARE(job.spacingM[0], 50.0);
    QVERIFY(job.spacingM[1] > 0.0 && job.spacingM[1] < 1e-3); // co-located: the closest tie
    QCOMPARE(job.spacingM[2], 100.0);
    // Five layers give four thicknesses.
    QCOMPARE(job.thicknessM.size(), std::size_t(4));
    // pointId and stationName refer to the file, not to the job. Sounding e is index 4, and it
    // lies 50 + 0 + 50 + 50 = 150 m along a, b, c, d, e.
    QCOMPARE(job.soundings.at(3).pointId, 4);
    QCOMPARE(job.soundings.at(3).stationName, 150.0); // distance along the file's soundings
    QCOMPARE(SoundingInversionJob::names(file).at(4), QStringLiteral("e"));
}

void tst_SoundingFile::parseEarth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("layers");
    QTest::newRow("half-space") << "100" << true << 1;
    // Spaces around the entries are accepted.
    QTest::newRow("three layers") << "100:40, 20:80 ,300" << true << 3;
    QTest::newRow("thickness on the last") << "100:40,20:80" << false << 0;
    // Layers above the last that lack a thickness are rejected.
    QTest::newRow("no thickness") << "100,20,300" << false << 0;
    QTest::newRow("zero resistivity") << "0:10,100" << false << 0;
    QTest::newRow("negative thickness") << "10:-5,100" << false << 0;
    QTest::newRow("text") << "ten:5,100" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void tst_SoundingFile::parseEarth()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, layers);
    LayeredEarth earth;
    QString error;
    QCOMPARE(SoundingForward::parseEarth(text, &earth, &error), valid);
    // A rejected model leaves no resistivities, and its error names the --model option. A valid
    // model has one thickness fewer than it has resistivities.
    QCOMPARE(int(earth.resistivityOhmM.size()), layers);
    if (valid)
        QCOMPARE(earth.thicknessM.size() + 1, earth.resistivityOhmM.size());
    else
        QVERIFY(error.contains(QLatin1String("--model")));
}

QTEST_GUILESS_MAIN(tst_SoundingFile)
#include "tst_soundingfile.moc"
