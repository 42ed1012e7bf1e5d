// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLineEdit;

// Numeric line edits of the settings dialogs: they take numbers only, with
// the C locale's decimal point whatever the system's locale (the settings
// file and the field hints use it), in plain or exponent notation.
class NumberField
{
public:
    // Gives the edit a QDoubleValidator in the C locale, group separators refused.
    static void attach(QLineEdit *edit);

    // Reads the edit's number. False when its text is not a complete number
    // (empty, "-", "1e" ...); value is then left alone.
    static bool read(const QLineEdit *edit, double *value);

    // Text shown in a field for a stored value, in the C locale.
    static QString text(double value);

    // "<field>：请输入数值。" and the like: refusal texts that name the field.
    static QString notANumberMessage(const QString &field);
};
