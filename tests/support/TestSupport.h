// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <QtTest/QtTest>

namespace OrovaTest {

// True when actual and expected agree within relTol relative to the larger
// magnitude; equal values (zeros, same infinities) and two NaNs always agree.
bool nearlyEqual(double actual, double expected, double relTol);
// Same with an absolute tolerance, for values expected near zero.
bool nearlyEqualAbs(double actual, double expected, double absTol);

// Builds the failure text and reports it through QTest (honouring QEXPECT_FAIL);
// returns whether the values agree, so the macros can leave the test function.
bool compareNear(double actual, double expected, double tol, bool relative, const char *actualExpr,
                 const char *expectedExpr, const char *file, int line);
bool compareNear(const QVector<double> &actual, const QVector<double> &expected, double tol, bool relative,
                 const char *actualExpr, const char *expectedExpr, const char *file, int line);

// Shortest text that reads back as the same double ("nan", "inf" for non-finite).
QString formatDouble(double value);

} // namespace OrovaTest

// QCOMPARE-like: fails the test function when |actual - expected| exceeds relTol
// times the larger magnitude. Works for doubles and QVector<double>.
#define ORV_COMPARE_NEAR(actual, expected, relTol)                                                                \
    do {                                                                                                          \
        if (!OrovaTest::compareNear((actual), (expected), (relTol), true, #actual, #expected, __FILE__, __LINE__)) \
            return;                                                                                               \
    } while (false)

#define ORV_COMPARE_NEAR_ABS(actual, expected, absTol)                                                             \
    do {                                                                                                           \
        if (!OrovaTest::compareNear((actual), (expected), (absTol), false, #actual, #expected, __FILE__, __LINE__)) \
            return;                                                                                                \
    } while (false)

namespace QTest {

// QCOMPARE prints these when vectors of numbers differ.
template <>
inline char *toString(const QVector<double> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (double v : values)
        parts.append(OrovaTest::formatDouble(v));
    return qstrdup(QStringLiteral("[%1] (%2 values)").arg(parts.join(QStringLiteral(", "))).arg(values.size()).toUtf8().constData());
}

template <>
inline char *toString(const QList<double> &values)
{
    return toString(values.toVector());
}

template <>
inline char *toString(const QVector<int> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (int v : values)
        parts.append(QString::number(v));
    return qstrdup(QStringLiteral("[%1]").arg(parts.join(QStringLiteral(", "))).toUtf8().constData());
}

} // namespace QTest
