// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <cmath>

namespace OrovaTest {

QString formatDouble(double value)
{
    // Non-finite values get fixed spellings before formatting, so failure messages and QCOMPARE
    // text always show nan, inf or -inf.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Seventeen significant digits let every double read back as the same value, which is why 0.1
    // prints as 0.10000000000000001.
    return QString::number(value, 'g', 17);
}

bool nearlyEqual(double actual, double expected, double relTol)
{
    // NaN never compares equal to itself, so it is settled before the == test: two NaNs agree, and
    // a NaN against any number does not.
    if (std::isnan(actual) || std::isnan(expected))
        return std::isnan(actual) && std::isnan(expected);
    // Needed for equal infinities: inf - inf is NaN, and NaN <= anything is false, so the
    // tolerance line below would reject them.
    if (actual == expected)
        return true;
    // After the equality check, an infinity against anything else is a mismatch; without it, inf
    // against 1e308 would compare inf <= tol * inf and pass.
    if (std::isinf(actual) || std::isinf(expected))
        return false;
    // The bound scales with the larger magnitude: 1000 against 1000.9 at 1e-3 gives 0.9 <= 1.0009
    // (agree), 1001.1 gives 1.1 > 1.0011 (differ); against 0.0 any nonzero value fails, since
    // 1e-300 > 1e-6 * 1e-300.
    return std::fabs(actual - expected) <= relTol * std::max(std::fabs(actual), std::fabs(expected));
}

bool nearlyEqualAbs(double actual, double expected, double absTol)
{
    if (std::isnan(actual) || std::isnan(expected))
        return std::isnan(actual) && std::isnan(expected);
    if (actual == expected)
        return true;
    if (std::isinf(actual) || std::isinf(expected))
        return false;
    // The bound ignores magnitude: 1e9 against 1e9 + 1 at 0.5 fails although the relative gap is
    // only 1e-9.
    return std::fabs(actual - expected) <= absTol;
}

// Lets both compareNear overloads pick relative or absolute mode from the same flag that the two
// macros pass.
static bool agree(double a, double e, double tol, bool relative)
{
    return relative ? nearlyEqual(a, e, tol) : nearlyEqualAbs(a, e, tol);
}

bool compareNear(double actual, double expected, double tol, bool relative, const char *actualExpr,
                 const char *expectedExpr, const char *file, int line)
{
    // Returns before any message is built, so a passing comparison does no string work.
    if (agree(actual, expected, tol, relative))
        return true;
    const QString message = QStringLiteral("Compared values are not the same within %1 tolerance %2\n"
                                           "   Actual   (%3): %4\n   Expected (%5): %6")
                                .arg(relative ? QStringLiteral("relative") : QStringLiteral("absolute"))
                                .arg(formatDouble(tol), QString::fromLatin1(actualExpr), formatDouble(actual),
                                     QString::fromLatin1(expectedExpr), formatDouble(expected));
    // QTest records the failure at the macro's file and line; the false return is what makes the
    // macro return from the test function.
    QTest::qVerify(false, "ORV_COMPARE_NEAR", message.toUtf8().constData(), file, line);
    return false;
}

bool compareNear(const QVector<double> &actual, const QVector<double> &expected, double tol, bool relative,
                 const char *actualExpr, const char *expectedExpr, const char *file, int line)
{
    // Checked first because the loop below reads both vectors at the same index; {1.0} against
    // {1.0, 2.0} reports 1 and 2 values.
    if (actual.size() != expected.size()) {
        const QString message = QStringLiteral("Compared vectors differ in length\n   Actual   (%1): %2 values\n"
                                               "   Expected (%3): %4 values")
                                    .arg(QString::fromLatin1(actualExpr))
                                    .arg(actual.size())
                                    .arg(QString::fromLatin1(expectedExpr))
                                    .arg(expected.size());
        QTest::qVerify(false, "ORV_COMPARE_NEAR", message.toUtf8().constData(), file, line);
        return false;
    }
    for (int i = 0; i < actual.size(); ++i) {
        // Stops at the first element that disagrees, so one call reports one failure: {1.0, 2.0}
        // against {1.0, 2.1} at 1e-3 reports index 1.
        if (!agree(actual.at(i), expected.at(i), tol, relative)) {
            const QString message = QStringLiteral("Compared vectors differ at index %1 (tolerance %2, %3)\n"
                                                   "   Actual   (%4): %5\n   Expected (%6): %7")
                                        .arg(i)
                                        .arg(formatDouble(tol), relative ? QStringLiteral("relative") : QStringLiteral("absolute"),
                                             QString::fromLatin1(actualExpr), formatDouble(actual.at(i)),
                                             QString::fromLatin1(expectedExpr), formatDouble(expected.at(i)));
            QTest::qVerify(false, "ORV_COMPARE_NEAR", message.toUtf8().constData(), file, line);
            return false;
        }
    }
    // Reached when lengths match and every element agrees, which includes two empty vectors.
    return true;
}

} // namespace OrovaTest
