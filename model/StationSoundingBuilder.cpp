// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationSoundingBuilder.h"

#include "ChannelFingerprint.h"
#include "ChannelGateWindows.h"
#include "Data_Point.h"
#include "Data_Sample.h"
#include "KIVO_Collection.h"
#include "RecordingScatter.h"

#include <cmath>

StationSoundingBuilder::StationSoundingBuilder(LibKIVO *kivo, const PhysicalInversionSettings &settings)
    : m_settings(settings)
    , m_geometry(kivo, settings)
{
}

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

double StationSoundingBuilder::combinedError(double value, double scatterError, double noiseFloor)
{
    const double floor = noiseFloor * std::fabs(value);
    const double scatter = std::isfinite(scatterError) && scatterError > 0.0 ? scatterError : 0.0;
    return std::sqrt(scatter * scatter + floor * floor);
}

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
    selectGates(values, times, m_settings.startTimeUs, m_settings.endTimeUs, &s.observed, &s.timesUs);
    s.fingerprint = ChannelFingerprint::of(mode, s.timesUs, s.observed);
    if (s.gateCount() < MinimumGates) {
        s.problem = QStringLiteral("%1 usable gates in the time range, at least %2 needed")
                        .arg(s.gateCount())
                        .arg(MinimumGates);
        return s;
    }
    if (!readRecordings)
        return s;

    QString error;
    if (!m_geometry.resolve(point, &s.loop, &s.gain, &error)) {
        s.problem = error;
        return s;
    }
    // The waveforms read below stay with the sample objects until the
    // project is closed unless they are dropped again.
    struct Release
    {
        Data_Point *point;
        ~Release()
        {
            KIVO_Collection<Data_Sample> *samples = point->refDataSample();
            for (int i = 0; samples && i < samples->count(); ++i) {
                auto it = samples->at(i);
                if (!it.isEnd())
                    it.item->releaseLazyColumns();
            }
        }
    } release{point};
    const double current = point->GetMeanCurrent();
    if (!(std::isfinite(current) && current > 0.0)) {
        s.problem = QStringLiteral("no transmitter current in the used recordings");
        return s;
    }
    s.loop.currentA = current;

    const double offTime = point->GetMeanOffTime();
    const RecordingScatter::Result scatter =
        RecordingScatter::compute(point->GetRecvData(), offTime, mode, s.timesUs);
    s.recordings = scatter.recordings;

    const QVector<ChannelGateWindows::Window> windows =
        ChannelGateWindows::windows(mode, s.timesUs, scatter.lastSampleUs);
    // A channel whose window cannot be placed (a time not in the table) is
    // left out with its value.
    QVector<double> keptTimes, keptValues;
    for (int i = 0; i < s.timesUs.size(); ++i) {
        const ChannelGateWindows::Window w = windows.at(i);
        if (!w.isValid())
            continue;
        keptTimes.append(s.timesUs.at(i));
        keptValues.append(s.observed.at(i));
        s.stdError.append(combinedError(s.observed.at(i), scatter.stdErrors.at(i), m_settings.noiseFloor));
        s.gates.push_back(Gate{w.startUs * 1e-6, w.endUs * 1e-6});
    }
    s.timesUs = keptTimes;
    s.observed = keptValues;
    if (s.gateCount() < MinimumGates) {
        s.problem = QStringLiteral("%1 usable gates in the time range, at least %2 needed")
                        .arg(s.gateCount())
                        .arg(MinimumGates);
    }
    return s;
}
