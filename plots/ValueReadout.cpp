// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueReadout.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {
// Static text builders shared by the readout views. Each joins its parts with this four-space gap
// and translates its labels with tr(). Positions are printed to 0.1 m and values to four
// significant digits.
const QString kGap = QStringLiteral("    ");
} // namespace

ValueReadout::~ValueReadout() = default;

QString ValueReadout::sectionText(double stationM, double verticalM, bool elevation, const QString &quantity,
                                  double value, const QString &unit)
{
    QString text = tr("里程 %1 m").arg(stationM, 0, 'f', 1);
    text += kGap;
    text += elevation ? tr("高程 %1 m").arg(verticalM, 0, 'f', 1) : tr("深度 %1 m").arg(verticalM, 0, 'f', 1);
    // A NaN or infinite value, such as where nothing lies under the mouse, leaves only the
    // position; the unit is appended only when it is not empty.
    if (std::isfinite(value)) {
        text += kGap + quantity + QLatin1Char(' ') + QString::number(value, 'g', 4);
        if (!unit.isEmpty())
            text += QLatin1Char(' ') + unit;
    }
    return text;
}

QString ValueReadout::modelText(double stationM, double elevationM, double depthM, double resistivityOhmM,
                                bool belowDoi)
{
    QStringList parts;
    if (std::isfinite(stationM))
        parts << tr("里程 %1 m").arg(stationM, 0, 'f', 1);
    if (std::isfinite(elevationM))
        parts << tr("高程 %1 m").arg(elevationM, 0, 'f', 1);
    // Depth is printed even when it is not finite, while station, elevation and resistivity are
    // dropped when non-finite.
    parts << tr("深度 %1 m").arg(depthM, 0, 'f', 1);
    if (std::isfinite(resistivityOhmM))
        parts << resistivity() + QLatin1Char(' ') + QString::number(resistivityOhmM, 'g', 4) + QLatin1Char(' ')
                + ohmMetre();
    if (belowDoi)
        parts << tr("DOI 以下（数据不再约束模型）");
    return parts.join(kGap);
}

QString ValueReadout::decayText(double timeUs, double value)
{
    // Time keeps six significant digits, e.g. 1234.567 prints as 1234.57.
    return tr("时间 %1 µs").arg(QString::number(timeUs, 'g', 6)) + kGap
        + tr("值 %1").arg(QString::number(value, 'g', 4));
}

QString ValueReadout::apparentResistivity()
{
    return tr("视电阻率");
}

QString ValueReadout::resistivity()
{
    return tr("电阻率");
}

QString ValueReadout::ohmMetre()
{
    return QStringLiteral("Ω·m");
}
