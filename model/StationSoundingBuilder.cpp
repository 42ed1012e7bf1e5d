// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationSoundingBuilder.h"

#include "ChannelFingerprint.h"
#include "ChannelGateWindows.h"
#include "ChannelMaskStore.h"
#include "Data_Point.h"
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "RecordedTurnOff.h"
#include "StationRecordings.h"

#include <cmath>

// The settings are held by value, so later changes to the caller's object do not reach this
// builder; the geometry lookup gets the same session and settings.
StationSoundingBuilder::StationSoundingBuilder(LibKIVO *kivo, const PhysicalInversionSettings &settings)
    : m_settings(settings)
    , m_geometry(kivo, settings)
{
}

// Both outputs are cleared first, and only the length of the shorter input is walked. A zero start
// or end leaves that side open, and both bounds are inclusive. Example: times 5, 10 and 20 us with
// values 1, -2 and 3 and startUs 8 keep only the 20 us gate: 5 is before the start, and the value
// at 10 is not positive.
void StationSoundingBuilder::selectGates(const QVector<double> &values, const QVector<double> &timesUs,
                                         double startUs, double endUs, QVector<double> *usedValues,
                                         QVector<double> *usedTimesUs)
{
    usedValues->clear();
    usedTimesUs->clear();
    const int n = std::min(values.size(), timesUs.size());
    for (int i = 0; i < n; ++i) {
        const double v = values.at(i);
        const double t = timesUs.at(i);
        if (!(std::isfinite(v) && v > 0.0 && std::isfinite(t) && t > 0.0))
            continue;
        if (startUs > 0.0 && t < startUs)
            continue;
        if (endUs > 0.0 && t > endUs)
            continue;
        usedValues->append(v);
        usedTimesUs->append(t);
    }
}

// An empty mask returns at once and leaves the arrays as they are. Otherwise the kept channels are
// gathered in order and both arrays are replaced, cut to the shorter of the two. A time is matched
// with ChannelMaskStore::contains.
void StationSoundingBuilder::dropMasked(const QVector<double> &maskedUs, QVector<double> *values,
                                        QVector<double> *timesUs)
{
    if (maskedUs.isEmpty())
        return;
    QVector<double> keptValues, keptTimes;
    for (int i = 0; i < values->size() && i < timesUs->size(); ++i) {
        if (ChannelMaskStore::contains(maskedUs, timesUs->at(i)))
            continue;
        keptValues.append(values->at(i));
        keptTimes.append(timesUs->at(i));
    }
    *values = keptValues;
    *timesUs = keptTimes;
}

// The floor is relative to the value's magnitude, and a non-finite, zero or negative scatter
// counts as none. Example: value 200, scatter 3 and floor 0.02 give sqrt(9 + 16) = 5.
double StationSoundingBuilder::combinedError(double value, double scatterError, double noiseFloor)
{
    const double floor = noiseFloor * std::fabs(value);
    const double scatter = std::isfinite(scatterError) && scatterError > 0.0 ? scatterError : 0.0;
    return std::sqrt(scatter * scatter + floor * floor);
}

// The settings' ramp is set first, so every return leaves a defined waveform and source. Step then
// replaces it with a default waveform and a zero ramp, Ramp keeps it, and any other choice tries
// the recorded fall.
void StationSoundingBuilder::applyTurnOff(const StationRecordings &recordings, StationSounding *s) const
{
    using TurnOff = PhysicalInversionSettings::TurnOff;
    const double rampUs = m_settings.rampUs;
    s->loop.turnOff = TurnOffWaveform::linearRamp(rampUs * 1e-6);
    s->rampUs = rampUs;
    s->turnOffSource = TurnOffSource::Settings;
    s->turnOffNote.clear();
    if (m_settings.turnOff == TurnOff::Step) {
        s->loop.turnOff = TurnOffWaveform();
        s->rampUs = 0.0;
        return;
    }
    if (m_settings.turnOff == TurnOff::Ramp)
        return;

    // The mean fall of the used recordings, relative to the turn-off time
    // the stack was cut at (see RecordedTurnOff::fromRecordings).
    QVector<RecordedTurnOff::Recording> waves;
    for (const StationRecordings::Recording &r : recordings.recordings()) {
        if (r.used)
            waves.append(RecordedTurnOff::Recording{r.offWave, r.offFs});
    }
    const RecordedTurnOff::Result recorded = RecordedTurnOff::fromRecordings(waves, recordings.stationOffTimeUs());
    if (recorded.isUsable()) {
        s->loop.turnOff = recorded.waveform;
        s->rampUs = recorded.fallUs;
        s->turnOffSource = TurnOffSource::Recording;
        return;
    }
    // The settings' ramp and the Settings source stay in place; the note carries the recorder's
    // problem text and names what is modelled instead.
    s->turnOffNote = rampUs > 0.0
        ? QStringLiteral("%1; the settings' linear ramp of %2 us is modelled instead").arg(recorded.problem).arg(rampUs)
        : QStringLiteral("%1; a step turn-off is modelled instead").arg(recorded.problem);
}

// The stored channels are masked and cut to the time range before the fingerprint is taken. Gates
// whose window cannot be placed are dropped only later, so the gate count is checked once more at
// the end.
StationSounding StationSoundingBuilder::build(Data_Point *point, int mode, bool readRecordings) const
{
    StationSounding s;
    s.mode = mode;
    if (!point) {
        s.problem = QStringLiteral("no station");
        return s;
    }
    s.pointId = point->id();
    s.stationName = point->name();

    QVector<double> values, times, raw;
    point->GetChannelData(mode, values, times, raw, 0.0);
    // An override set by setMaskOverride replaces the stored mask for every later build of this
    // builder.
    dropMasked(m_hasMaskOverride ? m_maskOverride : ChannelMaskStore(point->session()).load(point->id(), mode),
               &values, &times);
    selectGates(values, times, m_settings.startTimeUs, m_settings.endTimeUs, &s.observed, &s.timesUs);
    s.fingerprint = ChannelFingerprint::of(mode, s.timesUs, s.observed);
    if (s.gateCount() < MinimumGates) {
        s.problem = QStringLiteral("%1 usable gates in the time range, at least %2 needed")
                        .arg(s.gateCount())
                        .arg(MinimumGates);
        return s;
    }
    // It returns here with no problem set, so isUsable is true while the loop, current, gates and
    // errors keep their defaults.
    if (!readRecordings)
        return s;

    QString error;
    if (!m_geometry.resolve(point, &s.loop, &s.gain, &error)) {
        s.problem = error;
        return s;
    }
    // Every recording prepared as the stack sees it: the scatter part of the
    // errors, the mean current and the last sample time of the stack. The
    // calibration subtracts one curve from every recording and does not
    // change the scatter, so it is not needed here.
    const Data_Calc calc;
    const Data_CalcTimeWindow timeWindow;
    StationRecordings recordings(&calc, &timeWindow);
    // A station without samples holds no recordings, so used stays 0 and the current check below
    // reports it.
    recordings.read(point);
    double currentSum = 0.0;
    int used = 0;
    for (const StationRecordings::Recording &r : recordings.recordings()) {
        if (r.used) {
            currentSum += r.currentA;
            ++used;
        }
    }
    // The current is the mean over the used recordings; with none used it is 0, which the check
    // below turns into a problem.
    const double current = used > 0 ? currentSum / used : 0.0;
    if (!(std::isfinite(current) && current > 0.0)) {
        s.problem = QStringLiteral("no transmitter current in the used recordings");
        return s;
    }
    s.loop.currentA = current;
    s.loop.baseFrequencyHz = m_settings.baseFrequencyHz;
    s.loop.lowpassHz = m_settings.lowpassHz;
    applyTurnOff(recordings, &s);
    s.recordings = used;
    QVector<double> stackTimes, stackValues;
    recordings.stack(stackTimes, stackValues);
    // The last stack time closes the last gate window; it is 0 when the stack is empty.
    const double lastSampleUs = stackTimes.isEmpty() ? 0.0 : stackTimes.last();
    // The scatter is matched to the selected gate times. A size mismatch, such as the empty array
    // given with fewer than two used recordings, is replaced by zeros so that combinedError uses
    // the floor alone.
    QVector<double> scatter = recordings.standardErrors(mode, s.timesUs);
    if (scatter.size() != s.timesUs.size())
        scatter.fill(0.0, s.timesUs.size()); // one recording: the floor alone

    const QVector<Gate> windows = ChannelGateWindows::windows(mode, s.timesUs, lastSampleUs);
    // A channel whose window cannot be placed (a time not in the table) is
    // left out with its value.
    QVector<double> keptTimes, keptValues;
    // Times, values, errors and windows are appended together, so the four arrays stay aligned by
    // index.
    for (int i = 0; i < s.timesUs.size(); ++i) {
        const Gate &w = windows.at(i);
        if (!w.isValid())
            continue;
        keptTimes.append(s.timesUs.at(i));
        keptValues.append(s.observed.at(i));
        s.stdError.append(combinedError(s.observed.at(i), scatter.at(i), m_settings.noiseFloor));
        s.gates.push_back(w);
    }
    s.timesUs = keptTimes;
    s.observed = keptValues;
    // There is no early return here: the record is complete but marked unusable.
    if (s.gateCount() < MinimumGates) {
        s.problem = QStringLiteral("%1 usable gates in the time range, at least %2 needed")
                        .arg(s.gateCount())
                        .arg(MinimumGates);
    }
    return s;
}
