// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberField.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

// Built anew on each call, the C locale refuses group separators on input and omits them on
// output.
QLocale numberLocale()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return c;
}

} // namespace

void NumberField::attach(QLineEdit *edit)
{
    auto *validator = new QDoubleValidator(edit);
    validator->setLocale(numberLocale());
    validator->setNotation(QDoubleValidator::ScientificNotation);
    edit->setValidator(validator);
}

bool NumberField::read(const QLineEdit *edit, double *value)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    // In this locale "1,5" fails as a group separator, while "1.5e3" gives 1500.
    const double v = numberLocale().toDouble(text, &ok);
    // "inf" and "nan" are no settings.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString NumberField::text(double value)
{
    // Six significant digits: 1234567 shows as "1.23457e+06".
    return QString::number(value, 'g', 6);
}

QString NumberField::notANumberMessage(const QString &field)
{
    return QCoreApplication::translate("NumberField", "%1：请输入数值。").arg(field);
}
