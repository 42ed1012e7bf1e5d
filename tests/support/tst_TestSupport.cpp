// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryWorkingDirectory.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

// Tests the tolerance helpers in both modes, the two macros on passing and failing input, the text
// QCOMPARE prints for a vector of doubles, and the working-directory guard.
class tst_TestSupport : public QObject
{
    Q_OBJECT

private slots:
    void nearlyEqual_data();
    void nearlyEqual();
    void nearlyEqualAbs_data();
    void nearlyEqualAbs();
    void macrosPassOnAgreement();
    void macroFailsBeyondTolerance_data();
    void macroFailsBeyondTolerance();
    void vectorText();
    void workingDirectoryEnteredAndLeft();
};

void tst_TestSupport::nearlyEqual_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tol");
    QTest::addColumn<bool>("agree");
    QTest::newRow("equal") << 1.5 << 1.5 << 0.0 << true;
    // 0.0 == -0.0 holds, so the two zeros agree even with a zero tolerance.
    QTest::newRow("both zero") << 0.0 << -0.0 << 0.0 << true;
    QTest::newRow("inside relative") << 1000.0 << 1000.9 << 1e-3 << true;
    QTest::newRow("outside relative") << 1000.0 << 1001.1 << 1e-3 << false;
    // With a relative tolerance no nonzero value can match zero: 1e-300 exceeds 1e-6 * 1e-300.
    QTest::newRow("zero vs tiny") << 0.0 << 1e-300 << 1e-6 << false;
    QTest::newRow("sign differs") << -1.0 << 1.0 << 0.5 << false;
    QTest::newRow("two nans") << nan << nan << 1e-9 << true;
    QTest::newRow("nan vs number") << nan << 1.0 << 1.0 << false;
    QTest::newRow("same infinity") << inf << inf << 0.0 << true;
    // An infinity never matches a finite value, not even with a tolerance of 1.
    QTest::newRow("infinity vs large") << inf << 1e308 << 1.0 << false;
}

void tst_TestSupport::nearlyEqual()
{
    QFETCH(double, actual);
    QFETCH(double, expected);
    QFETCH(double, tol);
    QFETCH(bool, agree);
    QCOMPARE(OrovaTest::nearlyEqual(actual, expected, tol), agree);
    // Swapping the arguments must give the same answer, since the bound uses the larger of the two
    // magnitudes.
    QCOMPARE(OrovaTest::nearlyEqual(expected, actual, tol), agree);
}

void tst_TestSupport::nearlyEqualAbs_data()
{
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tol");
    QTest::addColumn<bool>("agree");
    QTest::newRow("zero vs tiny") << 0.0 << 1e-12 << 1e-9 << true;
    QTest::newRow("beyond") << 0.0 << 2e-9 << 1e-9 << false;
    // A difference of 1 exceeds 0.5 although it is only 1e-9 of the values, which shows that the
    // absolute mode ignores magnitude.
    QTest::newRow("large values use absolute") << 1e9 << 1e9 + 1.0 << 0.5 << false;
}

void tst_TestSupport::nearlyEqualAbs()
{
    QFETCH(double, actual);
    QFETCH(double, expected);
    QFETCH(double, tol);
    QFETCH(bool, agree);
    QCOMPARE(OrovaTest::nearlyEqualAbs(actual, expected, tol), agree);
}

void tst_TestSupport::macrosPassOnAgreement()
{
    // 2/3 differs from 0.6666667 by about 3.3e-8, below 1e-6 * 0.6666667, or about 6.7e-7.
    ORV_COMPARE_NEAR(2.0 / 3.0, 0.6666667, 1e-6);
    ORV_COMPARE_NEAR_ABS(1e-15, 0.0, 1e-12);
    // The second elements differ by 1e-7, well under 1e-6 * 2.0000001.
    ORV_COMPARE_NEAR((QVector<double>{1.0, 2.0}), (QVector<double>{1.0, 2.0000001}), 1e-6);
}

void tst_TestSupport::macroFailsBeyondTolerance_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("scalar") << 0;
    QTest::newRow("vector element") << 1;
    QTest::newRow("vector length") << 2;
}

void tst_TestSupport::macroFailsBeyondTolerance()
{
    QFETCH(int, which);
    // The macro must report a failure (counted as expected) and leave the function.
    QEXPECT_FAIL("", "values differ beyond the tolerance", Abort);
    // Each row reaches a different failure path of compareNear: scalar mismatch, element mismatch
    // and length mismatch.
    if (which == 0)
        ORV_COMPARE_NEAR(1.0, 1.01, 1e-3);
    else if (which == 1)
        ORV_COMPARE_NEAR((QVector<double>{1.0, 2.0}), (QVector<double>{1.0, 2.1}), 1e-3);
    else
        ORV_COMPARE_NEAR((QVector<double>{1.0}), (QVector<double>{1.0, 2.0}), 1e-3);
    // Reached only if the macro did not return, which turns a missing return into a real failure.
    QFAIL("the comparison did not stop the test function");
}

void tst_TestSupport::vectorText()
{
    QScopedArrayPointer<char> text(QTest::toString(QVector<double>{0.1, std::numeric_limits<double>::quiet_NaN()}));
    // 0.1 shows its 17-digit form, NaN shows as nan, and the element count follows in brackets.
    QCOMPARE(QString::fromUtf8(text.data()), QStringLiteral("[0.10000000000000001, nan] (2 values)"));
}

void tst_TestSupport::workingDirectoryEnteredAndLeft()
{
    const QString before = QDir::currentPath();
    QString inside;
    {
        OrovaTest::TemporaryWorkingDirectory dir;
        QVERIFY(dir.isValid());
        inside = dir.path();
        // Canonical paths are compared so that a symbolic link in the temporary path cannot make
        // the same directory look different.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(inside).canonicalFilePath());
        QCOMPARE(dir.filePath(QStringLiteral("a.ini")), inside + QStringLiteral("/a.ini"));
    }
    // Leaving the scope must restore the earlier working directory and then delete the temporary
    // one.
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(!QFileInfo::exists(inside));
}

QTEST_GUILESS_MAIN(tst_TestSupport)
#include "tst_TestSupport.moc"
