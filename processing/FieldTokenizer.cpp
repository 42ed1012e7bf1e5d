// SPDX-License-Identifier: GPL-3.0-or-later
#include "FieldTokenizer.h"

namespace {

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case ',':
    case '*':
    case ';':
    case '\t':
    case '|':
    case '+':
        return true;
    default:
        return c.isSpace();
    }
}

// True when field ends in a mantissa followed by e/E: an optional minus sign,
// digits with at most one decimal point (at least one digit), then the marker.
bool endsWithMantissaExponent(const QString &field)
{
    const int n = field.size();
    if (n < 2 || (field.at(n - 1) != QLatin1Char('e') && field.at(n - 1) != QLatin1Char('E')))
        return false;
    int i = 0;
    if (field.at(0) == QLatin1Char('-'))
        i = 1;
    bool digit = false;
    bool point = false;
    for (; i < n - 1; ++i) {
        const QChar c = field.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

QStringList FieldTokenizer::split(const QString &line)
{
    QStringList fields;
    QString current;
    const int n = line.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c.unicode() == 0xFEFF) // byte order mark, wherever the reader left it
            continue;
        if (c == QLatin1Char('+') && endsWithMantissaExponent(current)) {
            current.append(c);
            continue;
        }
        if (isSeparator(c)) {
            if (!current.isEmpty()) {
                fields.append(current);
                current.clear();
            }
            continue;
        }
        current.append(c);
    }
    if (!current.isEmpty())
        fields.append(current);
    return fields;
}

double FieldTokenizer::toDouble(const QString &field)
{
    return field.toDouble();
}
