// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhysicalInversionSettings.h"

#include "WindowTable.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Zero is allowed; NaN and infinities are rejected.
bool finiteNonNegative(double v) { return std::isfinite(v) && v >= 0.0; }

constexpr double kMaxRampUs = 10000.0;
constexpr double kMaxBaseFrequencyHz = 10000.0;

} // namespace

QString PhysicalInversionSettings::validate() const
{
    WindowTable table;
    // Mode -1 skips the table check, and the runner then takes the caller's or line's mode.
    if (mode != -1 && !windowTableFromStored(mode, &table))
        return QStringLiteral("the time-window table must be 0, 1 or 2, not %1").arg(mode);
    if (layers < 3 || layers > 100)
        return QStringLiteral("the number of layers must lie between 3 and 100, not %1").arg(layers);
    // A maximum depth of 0 is allowed: layerGridFor then derives the depth from the soundings.
    if (!finiteNonNegative(maxDepthM))
        return QStringLiteral("the maximum depth must be a positive depth in metres");
    // The noise floor has to lie strictly between 0 and 1.
    if (!std::isfinite(noiseFloor) || noiseFloor <= 0.0 || noiseFloor >= 1.0)
        return QStringLiteral("the noise floor is a fraction of the value between 0 and 1 (0.03 = 3 %), not %1")
            .arg(noiseFloor);
    if (!std::isfinite(lateralStrength) || lateralStrength < 0.0)
        return QStringLiteral("the lateral constraint strength must be 0 or positive");
    if (!finiteNonNegative(startTimeUs) || !finiteNonNegative(endTimeUs))
        return QStringLiteral("the time range must be given in positive microseconds");
    // An end time of 0 means the range has no end, so only a set end is compared with the start.
    if (endTimeUs > 0.0 && endTimeUs <= startTimeUs)
        return QStringLiteral("the end of the time range must lie after its start");
    if (!finiteNonNegative(loopSideM) || !finiteNonNegative(loopWidthM) || !finiteNonNegative(turns)
        || !finiteNonNegative(rxAreaM2) || !finiteNonNegative(gain))
        return QStringLiteral("the loop geometry, turns, receiver area and gain must be positive");
    if (!finiteNonNegative(rampUs) || rampUs > kMaxRampUs)
        return QStringLiteral("the turn-off ramp must lie between 0 and %1 us, not %2").arg(kMaxRampUs).arg(rampUs);
    // Only the ramp turn-off needs its own length; step and recorded turn-offs pass with a ramp of
    // 0.
    if (turnOff == TurnOff::Ramp && !(rampUs > 0.0))
        return QStringLiteral("a linear turn-off ramp needs a ramp length above 0 us");
    if (!finiteNonNegative(baseFrequencyHz) || baseFrequencyHz > kMaxBaseFrequencyHz)
        return QStringLiteral("the base frequency must lie between 0 (one turn-off) and %1 Hz, not %2")
            .arg(kMaxBaseFrequencyHz)
            .arg(baseFrequencyHz);
    // Each turn-off, ramp included, has to fit into its quarter period.
    if (baseFrequencyHz > 0.0 && turnOff != TurnOff::Step && rampUs * 1e-6 >= 0.25 / baseFrequencyHz)
        return QStringLiteral("the turn-off ramp of %1 us does not fit into a quarter period of the base frequency %2 Hz")
            .arg(rampUs)
            .arg(baseFrequencyHz);
    if (!finiteNonNegative(lowpassHz))
        return QStringLiteral("the receiver low-pass cut-off must be 0 (none) or a positive frequency in Hz");
    // Both range ends must be finite, while -1 marks an unset end.
    if (!std::isfinite(startPoint) || !std::isfinite(endPoint))
        return QStringLiteral("the station range must be given as station numbers");
    if (threads < 1)
        return QStringLiteral("at least one thread is needed");
    return QString();
}

QString PhysicalInversionSettings::turnOffName(TurnOff choice)
{
    // Recorded, and any value outside the enum, fall through to "recorded".
    switch (choice) {
    case TurnOff::Ramp:
        return QStringLiteral("ramp");
    case TurnOff::Step:
        return QStringLiteral("step");
    case TurnOff::Recorded:
        break;
    }
    return QStringLiteral("recorded");
}

bool PhysicalInversionSettings::turnOffFromName(const QString &name, TurnOff *choice)
{
    // Names match exactly and are case-sensitive. On no match, *choice keeps its value and false
    // is returned.
    for (TurnOff c : {TurnOff::Recorded, TurnOff::Ramp, TurnOff::Step}) {
        if (name == turnOffName(c)) {
            *choice = c;
            return true;
        }
    }
    return false;
}

// The station range and thread count are not written, so fromJson leaves their defaults.
QString PhysicalInversionSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("mode"), mode);
    o.insert(QStringLiteral("layers"), layers);
    o.insert(QStringLiteral("maxDepthM"), maxDepthM);
    o.insert(QStringLiteral("noiseFloor"), noiseFloor);
    o.insert(QStringLiteral("lateral"), lateral);
    o.insert(QStringLiteral("lateralStrength"), lateralStrength);
    o.insert(QStringLiteral("startTimeUs"), startTimeUs);
    o.insert(QStringLiteral("endTimeUs"), endTimeUs);
    o.insert(QStringLiteral("loopSideM"), loopSideM);
    o.insert(QStringLiteral("loopWidthM"), loopWidthM);
    o.insert(QStringLiteral("turns"), turns);
    o.insert(QStringLiteral("rxAreaM2"), rxAreaM2);
    o.insert(QStringLiteral("gain"), gain);
    o.insert(QStringLiteral("turnOff"), turnOffName(turnOff));
    o.insert(QStringLiteral("rampUs"), rampUs);
    o.insert(QStringLiteral("baseFrequencyHz"), baseFrequencyHz);
    o.insert(QStringLiteral("lowpassHz"), lowpassHz);
    o.insert(QStringLiteral("robust"), robust);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

PhysicalInversionSettings PhysicalInversionSettings::fromJson(const QString &text)
{
    PhysicalInversionSettings s;
    // Text that is not a JSON object yields an empty object. Every number then keeps its default,
    // except that turnOff becomes Step and robust false.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const auto number = [&o](const char *key, double fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        // A key that is missing, not a number or not finite keeps the fallback.
        return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : fallback;
    };
    // Mode and layers are truncated to int, so 2.9 reads as 2.
    s.mode = int(number("mode", s.mode));
    s.layers = int(number("layers", s.layers));
    s.maxDepthM = number("maxDepthM", s.maxDepthM);
    s.noiseFloor = number("noiseFloor", s.noiseFloor);
    s.lateral = o.value(QLatin1String("lateral")).toBool(s.lateral);
    s.lateralStrength = number("lateralStrength", s.lateralStrength);
    s.startTimeUs = number("startTimeUs", s.startTimeUs);
    s.endTimeUs = number("endTimeUs", s.endTimeUs);
    s.loopSideM = number("loopSideM", s.loopSideM);
    s.loopWidthM = number("loopWidthM", s.loopWidthM);
    s.turns = number("turns", s.turns);
    s.rxAreaM2 = number("rxAreaM2", s.rxAreaM2);
    s.gain = number("gain", s.gain);
    const QJsonValue turnOff = o.value(QLatin1String("turnOff"));
    // A missing key reads as Step, not as the struct's default. An unknown name leaves the default
    // turn-off in place.
    if (turnOff.isUndefined())
        s.turnOff = TurnOff::Step;
    else
        turnOffFromName(turnOff.toString(), &s.turnOff);
    s.rampUs = number("rampUs", s.rampUs);
    s.baseFrequencyHz = number("baseFrequencyHz", s.baseFrequencyHz);
    s.lowpassHz = number("lowpassHz", s.lowpassHz);
    // Models stored before the choice existed were least-squares fits.
    s.robust = o.value(QLatin1String("robust")).toBool(false);
    return s;
}
