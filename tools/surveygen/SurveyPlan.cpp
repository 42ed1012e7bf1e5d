// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyPlan.h"

#include "PhysicalConstants.h"

#include <algorithm>
#include <cmath>

namespace {

bool fail(QString *error, const QString &text)
{
    // error may be null; then the reason is dropped and only false is returned.
    if (error)
        *error = text;
    return false;
}

bool positive(double v)
{
    // Rejects zero, negatives, NaN and infinities in one test.
    return std::isfinite(v) && v > 0.0;
}

} // namespace

bool SurveyPlan::isValid(QString *error) const
{
    if (lines < 1 || stations < 1 || recordings < 1)
        return fail(error, QStringLiteral("lines, stations and recordings must be at least 1"));
    // With uniform sampling the value count is not checked at all.
    if (!uniformSampling && values < 16)
        return fail(error, QStringLiteral("a recording needs at least 16 values"));
    if (!uniformSampling && values > 1000000)
        return fail(error, QStringLiteral("at most 1000000 values per recording"));
    if (!host.isValid())
        return fail(error, QStringLiteral("the host earth model is not valid"));
    if (body && !positive(bodyResistivity))
        return fail(error, QStringLiteral("the body resistivity must be positive"));
    if (earth == LayeredEarth && body && (!positive(bodyTop) || !positive(bodyThickness)))
        return fail(error, QStringLiteral("the body needs a positive depth and thickness"));
    // The current may be negative; only zero and non-finite values are rejected here.
    if (!positive(loopSide) || !positive(loopTurns) || !std::isfinite(current) || current == 0.0)
        return fail(error, QStringLiteral("the transmitter loop and current must be positive"));
    if (!positive(receiverArea) || !positive(receiverGain) || !positive(fullScale))
        return fail(error, QStringLiteral("the receiver area, gain and full scale must be positive"));
    // Written as negated ranges so that a NaN noise fails the test.
    if (!(noise >= 0.0 && noise < 0.5) || !(noiseFloor >= 0.0) || !std::isfinite(noiseFloor))
        return fail(error, QStringLiteral("noise must lie in [0, 0.5) and the noise floor be >= 0"));
    if (periodMs < 4 || sendSamples < 16 || sendSamples % 8 != 0)
        return fail(error, QStringLiteral("the current wave needs a period of at least 4 ms and a multiple of 8 samples"));
    // recordEnd is compared in milliseconds after scaling by 1e-3; e.g. a 40 ms period allows a
    // record end of up to 10000. A NaN recordEnd passes this test but fails the next one.
    if (recordEnd * 1e-3 > periodMs / 4.0)
        return fail(error, QStringLiteral("the record must end within the off-time (a quarter period)"));
    if (!positive(offFs) || !positive(recvFs) || !positive(recordEnd) || recordEnd < 100.0)
        return fail(error, QStringLiteral("sampling rates and the record length must be positive"));
    if (!std::isfinite(rampUs) || rampUs > 10000.0)
        return fail(error, QStringLiteral("the turn-off ramp must be at most 10000 us"));
    // offSampleCount() itself depends on offRampSamples(), so a derived count always has 400
    // samples after the ramp and passes.
    if (offFallSample < 1 || offSamples < 0 || offSampleCount() < offFallSample + offRampSamples() + 40)
        return fail(error, QStringLiteral("the turn-off waveform needs 40 settled samples after its ramp"));
    if (!(std::fabs(current) > 0.3))
        return fail(error, QStringLiteral("the current must exceed the turn-off detector's settling threshold (0.3 A)"));
    // A calibration number with a path separator is rejected, as is a self transient with a
    // non-positive time constant or negative amplitude.
    if (selfTransient && (calibrateNo.isEmpty() || calibrateNo.contains(QLatin1Char('/'))
                          || calibrateNo.contains(QLatin1Char('\\')) || !positive(selfTransientTau)
                          || !(selfTransientAmplitude >= 0.0)))
        return fail(error, QStringLiteral("the calibration number must be a plain name and the self transient positive"));
    return true;
}

double SurveyPlan::loopRadius() const
{
    // Radius of the circle with the same area as the square loop; a 100 m side gives about 56.4 m.
    return loopSide / std::sqrt(M_PI);
}

double SurveyPlan::turnOffRampUs() const
{
    // A negative rampUs asks for the ramp to be derived from the loop instead.
    if (rampUs >= 0.0)
        return rampUs;
    constexpr double kClampVolts = 200.0;  // transmitter's clamp voltage during the turn-off
    constexpr double kWireRadiusM = 1e-3;
    const double inductance =
        loopTurns * loopTurns * 2.0 * Physics::Mu0 * loopSide / M_PI * (std::log(loopSide / kWireRadiusM) - 0.774);
    // Time constant L * I / V in microseconds; a NaN or infinite result falls back to 5 us, and
    // any other is clamped to 5..1000 us.
    const double tauUs = inductance * std::fabs(current) / kClampVolts * 1e6;
    return std::isfinite(tauUs) ? std::clamp(tauUs, 5.0, 1000.0) : 5.0;
}

int SurveyPlan::offRampSamples() const
{
    // Never fewer than one sample; e.g. a 50 us ramp at offFs 1e6 gives 50 samples.
    return std::max(1, int(std::lround(turnOffRampUs() * 1e-6 * offFs)));
}

int SurveyPlan::offSampleCount() const
{
    // offSamples 0 or below means a derived length: the fall sample, the ramp and 400 settled
    // samples.
    return offSamples > 0 ? offSamples : offFallSample + offRampSamples() + 400;
}

double SurveyPlan::lineName(int line) const
{
    return lineNoStart + line * lineNoStep;
}

double SurveyPlan::stationName(int station) const
{
    return pointNoStart + station * pointNoStep;
}

double SurveyPlan::bodyWeight(int station) const
{
    if (!body || bodyHalfWidth <= 0.0)
        return 0.0;
    // Stations are placed from 0 at the first to 1 at the last; a single station sits at 0.5.
    const double position = stations > 1 ? double(station) / (stations - 1) : 0.5;
    const double distance = std::fabs(position - bodyCentre) / bodyHalfWidth;
    if (distance >= 1.0)
        return 0.0;
    if (bodySharpEdges)
        return 1.0;
    // Cosine taper from 1 at the body centre to 0 at its half width; at half that distance the
    // weight is 0.5.
    return 0.5 * (1.0 + std::cos(M_PI * distance));
}

EarthModel SurveyPlan::stationModel(int station) const
{
    const double w = bodyWeight(station);
    if (w <= 0.0)
        return host;
    if (earth == HalfSpaceEarth) {
        // Geometric blend: the body lowers the half-space resistivity smoothly.
        const double rho = host.resistivities.first();
        // w = 1 gives bodyResistivity, w = 0.5 the geometric mean, e.g. 100 and 10 Ohm m blend to
        // about 31.6.
        return EarthModel::halfSpace(rho * std::pow(bodyResistivity / rho, w));
    }

    // Layered: insert the body as a layer between bodyTop and bodyTop + thickness,
    // splitting whatever host layers it overlaps.
    EarthModel model;
    const double bottom = bodyTop + bodyThickness;
    double top = 0.0;
    bool inserted = false;
    for (int i = 0; i < host.resistivities.size(); ++i) {
        const bool last = i == host.resistivities.size() - 1;
        // The last host layer is a half-space, so its bottom is infinite.
        const double layerBottom = last ? INFINITY : top + host.thicknesses[i];
        const double rho = host.resistivities[i];
        if (top < bodyTop) {
            model.resistivities.append(rho);
            model.thicknesses.append(std::min(layerBottom, bodyTop) - top);
        }
        // The blend uses the resistivity of the host layer holding the body's top; host layers
        // lying wholly inside the body are not kept.
        if (!inserted && layerBottom > bodyTop) {
            const double blended = rho * std::pow(bodyResistivity / rho, w);
            model.resistivities.append(blended);
            model.thicknesses.append(bodyThickness);
            inserted = true;
        }
        // Example: host 100 Ohm m over 20 m on a 50 Ohm m half-space, body 10 Ohm m from 10 to 15
        // m with w = 1, gives 100/10 m, 10/5 m, 100/5 m and the 50 half-space.
        if (layerBottom > bottom) {
            model.resistivities.append(rho);
            if (!last)
                model.thicknesses.append(layerBottom - std::max(top, bottom));
        }
        top = layerBottom;
    }
    // Keeps one thickness fewer than resistivities, the bottom layer being a half-space.
    if (model.thicknesses.size() == model.resistivities.size())
        model.thicknesses.removeLast();
    return model;
}

double SurveyPlan::stationElevation(int station) const
{
    const double span = std::max(1, stations - 1);
    // Three quarters of a sine period over the line: the first station is at baseElevation, the
    // highest one a third of the way along, the last one relief below baseElevation.
    return baseElevation + relief * std::sin(2.0 * M_PI * station / span * 0.75);
}

double SurveyPlan::selfTransientAt(double t) const
{
    if (!selfTransient)
        return 0.0;
    // Exponential decay from the amplitude at t = 0; at t = selfTransientTau it has fallen to
    // amplitude / e.
    return selfTransientAmplitude * std::exp(-t / selfTransientTau);
}
