// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Splits one line of a numeric text file (calibration curves, topography)
// into fields. Separators: comma, asterisk, semicolon, tab, vertical bar, plus
// sign and any white space, in any mix and number; empty fields are dropped.
// A plus sign directly after the e/E of a number's mantissa belongs to the
// number, so "1.5e+03" stays one field. A leading byte order mark and a
// trailing carriage return are ignored.
class FieldTokenizer
{
public:
    static QStringList split(const QString &line);
    // QString::toDouble semantics: text that is not a number reads as 0.
    static double toDouble(const QString &field);
};
