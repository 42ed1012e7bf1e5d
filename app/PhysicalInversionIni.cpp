// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhysicalInversionIni.h"

#include <QSettings>

#include <cmath>

namespace {

// Prefix for every key, so each one lands in the group's own section, e.g.
// "PhysicalInversion/LoopSide".
const QString kGroup = QStringLiteral("PhysicalInversion/");

// The fallback is returned when the key is absent, when its text does not convert (ok stays
// false), or when it converts to infinity or NaN, so "abc" or "inf" leave the default in place.
double number(const QSettings &s, const char *key, double fallback)
{
    bool ok = false;
    const double v = s.value(kGroup + QLatin1String(key)).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

} // namespace

PhysicalInversionSettings PhysicalInversionIni::load(const QSettings &settings)
{
    // Starts from a default-constructed record, so each fallback below is that field's own default
    // and a missing key changes nothing.
    PhysicalInversionSettings p;
    p.loopSideM = number(settings, "LoopSide", p.loopSideM);
    p.loopWidthM = number(settings, "LoopWidth", p.loopWidthM);
    p.turns = number(settings, "Turns", p.turns);
    p.rxAreaM2 = number(settings, "RxArea", p.rxAreaM2);
    p.gain = number(settings, "Gain", p.gain);
    // Layers is read as a double and truncated toward zero by the cast: a stored 4.7 gives 4
    // layers.
    p.layers = int(number(settings, "Layers", p.layers));
    p.maxDepthM = number(settings, "MaxDepth", p.maxDepthM);
    p.noiseFloor = number(settings, "NoiseFloor", p.noiseFloor);
    // Booleans are stored as 1 or 0 and read as numbers; any nonzero finite value, such as 2 or
    // -1, reads as true.
    p.lateral = number(settings, "Lateral", p.lateral ? 1.0 : 0.0) != 0.0;
    p.lateralStrength = number(settings, "LateralStrength", p.lateralStrength);
    p.robust = number(settings, "Robust", p.robust ? 1.0 : 0.0) != 0.0;
    p.robustAfterEdit = number(settings, "RobustAfterEdit", p.robustAfterEdit ? 1.0 : 0.0) != 0.0;
    p.startTimeUs = number(settings, "StartTime", p.startTimeUs);
    p.endTimeUs = number(settings, "EndTime", p.endTimeUs);
    // The turn-off is stored by name; an empty or absent value keeps the default, but a name that
    // turnOffFromName rejects makes load return a default record, dropping every other key read so
    // far.
    const QString turnOff = settings.value(kGroup + QStringLiteral("TurnOff")).toString();
    if (!turnOff.isEmpty() && !PhysicalInversionSettings::turnOffFromName(turnOff, &p.turnOff))
        return PhysicalInversionSettings();
    p.rampUs = number(settings, "RampUs", p.rampUs);
    p.baseFrequencyHz = number(settings, "BaseFrequency", p.baseFrequencyHz);
    p.lowpassHz = number(settings, "Lowpass", p.lowpassHz);
    // A hand-edited file with a meaningless value must not reach a run.
    if (!p.validate().isEmpty())
        return PhysicalInversionSettings();
    return p;
}

// Writes the same keys load reads, booleans as 1 or 0 and the turn-off as its name, so load can
// read each one back.
void PhysicalInversionIni::save(QSettings &settings, const PhysicalInversionSettings &value)
{
    settings.setValue(kGroup + QStringLiteral("LoopSide"), value.loopSideM);
    settings.setValue(kGroup + QStringLiteral("LoopWidth"), value.loopWidthM);
    settings.setValue(kGroup + QStringLiteral("Turns"), value.turns);
    settings.setValue(kGroup + QStringLiteral("RxArea"), value.rxAreaM2);
    settings.setValue(kGroup + QStringLiteral("Gain"), value.gain);
    settings.setValue(kGroup + QStringLiteral("Layers"), value.layers);
    settings.setValue(kGroup + QStringLiteral("MaxDepth"), value.maxDepthM);
    settings.setValue(kGroup + QStringLiteral("NoiseFloor"), value.noiseFloor);
    settings.setValue(kGroup + QStringLiteral("Lateral"), value.lateral ? 1 : 0);
    settings.setValue(kGroup + QStringLiteral("LateralStrength"), value.lateralStrength);
    settings.setValue(kGroup + QStringLiteral("Robust"), value.robust ? 1 : 0);
    settings.setValue(kGroup + QStringLiteral("RobustAfterEdit"), value.robustAfterEdit ? 1 : 0);
    settings.setValue(kGroup + QStringLiteral("StartTime"), value.startTimeUs);
    settings.setValue(kGroup + QStringLiteral("EndTime"), value.endTimeUs);
    settings.setValue(kGroup + QStringLiteral("TurnOff"), PhysicalInversionSettings::turnOffName(value.turnOff));
    settings.setValue(kGroup + QStringLiteral("RampUs"), value.rampUs);
    settings.setValue(kGroup + QStringLiteral("BaseFrequency"), value.baseFrequencyHz);
    settings.setValue(kGroup + QStringLiteral("Lowpass"), value.lowpassHz);
    settings.sync();
}
