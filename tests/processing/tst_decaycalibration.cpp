// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration files: field splitting, loading from the working directory and
// the early-time correction.
#include "Data_Calc.h"
#include "FieldTokenizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Registers the status enum with Qt's meta-type system so a QVariant can carry it.
Q_DECLARE_METATYPE(Data_Calc::CalibrationStatus)

namespace {

// Relative tolerance of 1e-12 times the larger magnitude, never less than 1e-12 absolute. For
// example, near(1000, 1000 + 1e-10) holds because the allowed gap is 1e-9.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// A failed QVERIFY or QCOMPARE here is recorded as a failure but returns only from this helper, so
// the calling test goes on running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

} // namespace

// loadCalibration reads "calibrate-<number>" relative to the working directory, so every test runs
// inside its own fresh temporary directory made current.
class TestDecayCalibration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tokenizer_data();
    void tokenizer();
    void toDouble_data();
    void toDouble();

    void loadCalibration_data();
    void loadCalibration();
    void loadRefusesPaths_data();
    void loadRefusesPaths();
    void loadUnreadable();
    void unreadableMessage();

    void applyCalibration_data();
    void applyCalibration();
    void applyUndefinedCurve_data();
    void applyUndefinedCurve();

private:
    // Owned here: created in init and deleted in cleanup, which also removes the directory and
    // every file the test wrote.
    QTemporaryDir *m_dir = nullptr;
    // Restored before the temporary directory is deleted, so the process never keeps a removed
    // directory as its working directory.
    QString m_previousDir;
};

// QtTest calls this before each test function and before each data row, so files from one row
// never reach the next.
void TestDecayCalibration::init()
{
    m_previousDir = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

// The old directory is made current first, and only then is the temporary one deleted.
void TestDecayCalibration::cleanup()
{
    QDir::setCurrent(m_previousDir);
    delete m_dir;
    m_dir = nullptr;
}

// The separators are comma, star, semicolon, tab, bar, plus and space. A plus stays in a field
// only after an e or E that follows a digit or a point. Minus never splits a field. A carriage
// return or byte order mark is dropped, and any other character stays in its field.
void TestDecayCalibration::tokenizer_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("every separator") << "1,2*3;4\t5|6+7 8"
                                     << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
    QTest::newRow("runs of separators") << "  ,;1 ,, *|\t 2 \t" << QStringList{"1", "2"};
    QTest::newRow("exponent with plus") << "1.5e+03 2E+2" << QStringList{"1.5e+03", "2E+2"};
    QTest::newRow("exponent with plus after comma") << "10,-2.5e+01" << QStringList{"10", "-2.5e+01"};
    QTest::newRow("exponent with minus") << "1.5e-03;4" << QStringList{"1.5e-03", "4"};
    QTest::newRow("integer and point mantissas") << "3e+1 .5e+2 7.e+0"
                                                 << QStringList{"3e+1", ".5e+2", "7.e+0"};
    QTest::newRow("plus between numbers") << "1+2" << QStringList{"1", "2"};
    QTest::newRow("leading plus sign") << "+5 +6" << QStringList{"5", "6"};
    QTest::newRow("plus after a word ending in e") << "time+5" << QStringList{"time", "5"};
    QTest::newRow("plus after bare e") << "e+5" << QStringList{"e", "5"};
    QTest::newRow("plus after sign only") << "-e+5" << QStringList{"-e", "5"};
    QTest::newRow("double plus") << "1e++5" << QStringList{"1e+", "5"};
    QTest::newRow("carriage return") << "10 20\r" << QStringList{"10", "20"};
    QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + "10,20" << QStringList{"10", "20"};
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("separators only") << " ,;|\t+*" << QStringList();
    QTest::newRow("garbage kept as a field") << "abc 1x2 #" << QStringList{"abc", "1x2", "#"};
}

void TestDecayCalibration::tokenizer()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(FieldTokenizer::split(line), fields);
}

// The whole field must parse as a number, otherwise the result is 0: "12abc" gives 0, not 12.
void TestDecayCalibration::toDouble_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12.5" << 12.5;
    QTest::newRow("exponent") << "1.5e+03" << 1500.0;
    QTest::newRow("negative exponent") << "-2.5E-1" << -0.25;
    QTest::newRow("garbage") << "abc" << 0.0;
    QTest::newRow("number with trailing text") << "12abc" << 0.0;
    QTest::newRow("dangling exponent") << "1e+" << 0.0;
}

void TestDecayCalibration::toDouble()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QCOMPARE(FieldTokenizer::toDouble(field), value);
}

// Each line with two or more fields adds its first field as a time and the magnitude of its second
// as a value. Extra fields are ignored; blank and single-field lines add nothing. For example, "20
// ; -4" adds (20, 4).
void TestDecayCalibration::loadCalibration_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVector<double> >("times");
    QTest::addColumn<QVector<double> >("values");

    QTest::newRow("mixed separators") << QByteArray("10,5\n20 ; -4\n\n30\t|3*9\n")
                                      << QVector<double>{10, 20, 30} << QVector<double>{5, 4, 3};
    QTest::newRow("exponents with plus") << QByteArray("1.0e+01 2.5e+02\n2e+1,-1E+2\n")
                                         << QVector<double>{10, 20} << QVector<double>{250, 100};
    QTest::newRow("windows line endings") << QByteArray("10 5\r\n20 4\r\n\r\n30 3\r\n")
                                          << QVector<double>{10, 20, 30} << QVector<double>{5, 4, 3};
    QTest::newRow("utf-8 byte order mark") << QByteArray("\xEF\xBB\xBF" "10 5\n20 4\n")
                                           << QVector<double>{10, 20} << QVector<double>{5, 4};
    QTest::newRow("garbage reads as zero") << QByteArray("abc def\n10 x\n")
                                           << QVector<double>{0, 10} << QVector<double>{0, 0};
    QTest::newRow("single field lines skipped") << QByteArray("10 5\n15\n  \n20 4\n")
                                                << QVector<double>{10, 20} << QVector<double>{5, 4};
    QTest::newRow("no final newline") << QByteArray("10 5\n20 4")
                                      << QVector<double>{10, 20} << QVector<double>{5, 4};
    QTest::newRow("empty file") << QByteArray() << QVector<double>() << QVector<double>();
    // The explicit size keeps the embedded zero bytes; without it the array would end at the first
    // byte.
    QTest::newRow("binary noise") << QByteArray("\x00\xff\xfe\x01\n\x80\x81 \x82\n", 10)
                                  << QVector<double>{0} << QVector<double>{0};
}

// The file is written under the current temporary directory, where loadCalibration looks for it.
void TestDecayCalibration::loadCalibration()
{
    QFETCH(QByteArray, content);
    QFETCH(QVector<double>, times);
    QFETCH(QVector<double>, values);
    writeFile(QStringLiteral("calibrate-17"), content);

    // The file's columns are appended to what the arrays already hold.
    QVector<double> calTimes{1};
    // The prefilled entries show that loaded rows are appended, not that the arrays are replaced.
    QVector<double> calValues{2};
    Data_Calc calc;
    QCOMPARE(calc.loadCalibration(calTimes, calValues, QStringLiteral("17")),
             Data_Calc::CalibrationLoaded);
    QCOMPARE(calTimes, QVector<double>{1} + times);
    QCOMPARE(calValues, QVector<double>{2} + values);

    // Another number names another (missing) file.
    QVector<double> t;
    QVector<double> v;
    // A missing file returns CalibrationMissing and adds nothing to the arrays.
    QCOMPARE(calc.loadCalibration(t, v, QStringLiteral("18")), Data_Calc::CalibrationMissing);
    QVERIFY(t.isEmpty());
    QVERIFY(v.isEmpty());
}

// Each number contains a slash, a backslash or "..", so each is refused before any file is opened.
void TestDecayCalibration::loadRefusesPaths_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("slash") << "sub/x";
    QTest::newRow("backslash") << "sub\\x";
    QTest::newRow("parent") << "..";
    QTest::newRow("parent inside") << "a..b";
    QTest::newRow("absolute") << "/x";
}

// Numbers that would reach outside "calibrate-<number>" are refused even when
// the file they name is there and readable.
void TestDecayCalibration::loadRefusesPaths()
{
    QFETCH(QString, number);
    QVERIFY(QDir().mkpath(QStringLiteral("calibrate-sub")));
    writeFile(QStringLiteral("calibrate-sub/x"), "10 5\n20 4\n");
    // Where backslash is not a path separator, this is a plain file literally named with a
    // backslash, so a refusal cannot come from that file being missing.
    writeFile(QStringLiteral("calibrate-sub\\x"), "10 5\n20 4\n");
    writeFile(QStringLiteral("calibrate-a..b"), "10 5\n20 4\n");

    QVector<double> t;
    QVector<double> v;
    Data_Calc calc;
    QCOMPARE(calc.loadCalibration(t, v, number), Data_Calc::CalibrationRefused);
    QVERIFY(t.isEmpty());
    QVERIFY(v.isEmpty());
}

void TestDecayCalibration::loadUnreadable()
{
    // A directory of that name exists but cannot be read as a text file.
    QVERIFY(QDir().mkpath(QStringLiteral("calibrate-9")));
    QVector<double> t{1};
    QVector<double> v{1};
    Data_Calc calc;
    // A directory of that name counts as unreadable rather than missing, and the arrays keep their
    // earlier contents.
    QCOMPARE(calc.loadCalibration(t, v, QStringLiteral("9")), Data_Calc::CalibrationUnreadable);
    QCOMPARE(t, QVector<double>{1});
    QCOMPARE(v, QVector<double>{1});
}

void TestDecayCalibration::unreadableMessage()
{
    // The message below embeds this same file name.
    QCOMPARE(Data_Calc::calibrationFileName(QStringLiteral("42")), QStringLiteral("calibrate-42"));
    QCOMPARE(Data_Calc::calibrationUnreadableMessage(QStringLiteral("42")),
             QString::fromUtf8("标定文件-calibrate-42无法打开，将不会对数据进行标定 !"));
}

// The curve is interpolated linearly between nodes: c(100) = 4 + 50 × (2 − 4) / 100 = 3. Times at
// or after 3000, before the first node, or NaN are left alone. A magnitude close to c (0.95c to
// 1.09c here) is divided by 10^0.9. A magnitude further away becomes ||v| − c|, so -6 gives 3 and
// 0.5 gives 2.5.
void TestDecayCalibration::applyCalibration_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    // Curve (50, 4) - (150, 2) - (4000, 1): c(100) = 3, c(2999.9) below 1.3.
    const double c100 = 3.0;
    // 1.05 × 3 = 3.15, divided by 10^0.9 ≈ 7.943, gives about 0.397.
    const double divided = std::pow(10.0, std::log10(1.05 * c100) - 0.9);
    QTest::newRow("within 1.1: divided by 10^0.9") << 100.0 << 1.05 * c100 << divided;
    QTest::newRow("within 1.1, negative") << 100.0 << -1.05 * c100 << divided;
    QTest::newRow("within 1.1 from below") << 100.0 << 0.95 * c100
                                           << std::pow(10.0, std::log10(0.95 * c100) - 0.9);
    QTest::newRow("twice c: difference") << 100.0 << 2 * c100 << c100;
    QTest::newRow("twice c, negative") << 100.0 << -2 * c100 << c100;
    QTest::newRow("1.11 c: difference") << 100.0 << 1.11 * c100 << std::fabs(1.11 * c100 - c100);
    QTest::newRow("1.09 c: divided") << 100.0 << 1.09 * c100
                                     << std::pow(10.0, std::log10(1.09 * c100) - 0.9);
    QTest::newRow("below c: difference") << 100.0 << 0.5 << 2.5;
    QTest::newRow("on the first node") << 50.0 << 8.0 << 4.0;
    // 2 − 2849.9 / 3850 ≈ 1.2598, so the expected value is about 8.740.
    const double c2999 = 2.0 - (2999.9 - 150.0) / 3850.0;
    QTest::newRow("just below 3000") << 2999.9 << 10.0 << std::fabs(10.0 - c2999);
    QTest::newRow("at 3000 unchanged") << 3000.0 << 10.0 << 10.0;
    QTest::newRow("after 3000 unchanged") << 3500.0 << -10.0 << -10.0;
    QTest::newRow("before the curve unchanged") << 40.0 << 10.0 << 10.0;
    QTest::newRow("NaN time unchanged") << qQNaN() << 10.0 << 10.0;
}

void TestDecayCalibration::applyCalibration()
{
    QFETCH(double, time);
    QFETCH(double, value);
    QFETCH(double, expected);
    const QVector<double> calTimes{50, 150, 4000};
    const QVector<double> calValues{4, 2, 1};
    QVector<double> values{value, 7.0};
    // The second sample sits at 3000 with value 7. It checks that samples are corrected one by one
    // and that this one stays unchanged.
    const QVector<double> times{time, 3000.0};
    Data_Calc calc;
    calc.applyCalibration(12.0, values, times, calTimes, calValues);
    // A tolerance is used because pow and log10 round. The message prints 17 significant digits so
    // both doubles are shown exactly.
    QVERIFY2(near(values.at(0), expected),
             qPrintable(QString("%1 != %2").arg(values.at(0), 0, 'g', 17).arg(expected, 0, 'g', 17)));
    QCOMPARE(values.at(1), 7.0);
}

// Each row breaks the curve: fewer than two nodes, times not strictly increasing, a NaN node, or
// lengths that differ.
void TestDecayCalibration::applyUndefinedCurve_data()
{
    QTest::addColumn<QVector<double> >("calTimes");
    QTest::addColumn<QVector<double> >("calValues");

    QTest::newRow("empty") << QVector<double>() << QVector<double>();
    QTest::newRow("one point") << QVector<double>{100} << QVector<double>{3};
    QTest::newRow("duplicate times") << QVector<double>{50, 50, 150} << QVector<double>{4, 3, 2};
    QTest::newRow("descending times") << QVector<double>{150, 50} << QVector<double>{2, 4};
    QTest::newRow("NaN time") << QVector<double>{50, qQNaN(), 150} << QVector<double>{4, 3, 2};
    QTest::newRow("fewer times than values") << QVector<double>{50} << QVector<double>{4, 2};
}

// Without a well-defined curve nothing is corrected, and nothing aborts.
void TestDecayCalibration::applyUndefinedCurve()
{
    QFETCH(QVector<double>, calTimes);
    QFETCH(QVector<double>, calValues);
    // 6 and -6 lie inside the node range of most rows, so a correction applied to them by mistake
    // would show.
    QVector<double> values{6, -6, 0.5};
    const QVector<double> times{60, 100, 140};
    Data_Calc calc;
    calc.applyCalibration(1.0, values, times, calTimes, calValues);
    QCOMPARE(values, QVector<double>({6, -6, 0.5}));
}

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestDecayCalibration)
#include "tst_decaycalibration.moc"
