// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFileHarness.h"

#include "Data_Calc.h"
#include "FieldTokenizer.h"
#include "FuzzCheck.h"

#include <QFile>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstring>

namespace {

// This compares bit patterns, so NaNs and signed zeros are told apart exactly.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void checkFields(const QString &line)
{
    // Every field must be non-empty and free of whitespace, comma, asterisk, semicolon, bar and
    // the byte-order mark. A plus sign may appear only directly after e or E. Example: 1e+3
    // passes, while +3 would fail.
    const QStringList fields = FieldTokenizer::split(line);
    for (const QString &field : fields) {
        FUZZ_CHECK(!field.isEmpty());
        for (int i = 0; i < field.size(); ++i) {
            const QChar c = field.at(i);
            FUZZ_CHECK(!c.isSpace());
            FUZZ_CHECK(c != QLatin1Char(',') && c != QLatin1Char('*') && c != QLatin1Char(';')
                       && c != QLatin1Char('|') && c.unicode() != 0xFEFF);
            // A plus sign survives only as the sign of an exponent.
            if (c == QLatin1Char('+'))
                FUZZ_CHECK(i > 0 && (field.at(i - 1) == QLatin1Char('e') || field.at(i - 1) == QLatin1Char('E')));
        }
    }
}

} // namespace

void runCalibrationHarness(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    {
        // The inner scope closes the QFile before loadCalibration reads the same file.
        QFile file(Data_Calc::calibrationFileName(QStringLiteral("fuzz")));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }

    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n')))
        checkFields(line);

    static Data_Calc calc;
    QVector<double> calTimes;
    QVector<double> calValues;
    // Any content must load. Times and values stay paired, with at most one entry per line of the
    // file.
    FUZZ_CHECK(calc.loadCalibration(calTimes, calValues, QStringLiteral("fuzz")) == Data_Calc::CalibrationLoaded);
    FUZZ_CHECK(calTimes.size() == calValues.size());
    FUZZ_CHECK(calTimes.size() <= bytes.count('\n') + 1);
    for (double v : calValues)
        FUZZ_CHECK(!(v < 0.0));

    // A prepared decay on the 1.6 us grid, past the 3 ms calibration limit.
    QVector<double> times;
    QVector<double> values;
    // This builds 2000 steps of 1.6 us, up to 3200 us, with values decaying from 0.5. Times from
    // 3000 us on must come out bit-identical.
    for (int k = 1; k <= 2000; ++k) {
        times.append(1.6 * k);
        values.append(0.5 * std::exp(-1.6 * k / 200.0));
    }
    const QVector<double> original = values;
    calc.applyCalibration(10.0, values, times, calTimes, calValues);
    FUZZ_CHECK(values.size() == original.size());
    for (int i = 0; i < values.size(); ++i) {
        if (times.at(i) >= 3000.0)
            FUZZ_CHECK(sameBits(values.at(i), original.at(i)));
        FUZZ_CHECK(!(values.at(i) < 0.0));
    }
}
