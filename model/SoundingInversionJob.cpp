// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundingInversionJob.h"

#include "PhysicalInversionRunner.h"
#include "StationSoundingBuilder.h"

#include <cmath>

namespace {

// Co-located soundings (several transmitters or base frequencies at one
// site) are tied as closely as LateralInversion ties any pair: a spacing
// far below its minimum counts as that minimum (a spacing of 0 would count
// as the reference spacing instead).
const double kColocatedM = 1e-6;

StationSounding stationOf(const GatedSounding &g, int index, double distanceM,
                          const PhysicalInversionSettings &settings)
{
    StationSounding s;
    s.pointId = index;
    s.stationName = distanceM;
    s.mode = 0;
    s.loop = g.system;
    s.gain = 1.0;
    s.channelScale = 1.0;
    for (int i = 0; i < g.gateCount(); ++i) {
        if (!g.isInvertible(i))
            continue;
        const Gate gate = g.gates[std::size_t(i)];
        const double centreUs = 0.5 * (gate.startS + gate.endS) * 1e6;
        if (settings.startTimeUs > 0.0 && centreUs < settings.startTimeUs)
            continue;
        if (settings.endTimeUs > 0.0 && centreUs > settings.endTimeUs)
            continue;
        s.timesUs.append(centreUs);
        s.observed.append(g.dbdt.at(i));
        s.stdError.append(StationSoundingBuilder::combinedError(g.dbdt.at(i), g.stdDev.at(i), settings.noiseFloor));
        s.gates.push_back(gate);
    }
    if (s.gateCount() < StationSoundingBuilder::MinimumGates)
        s.problem = QStringLiteral("%1 usable gates in the time range, at least %2 needed")
                        .arg(s.gateCount())
                        .arg(StationSoundingBuilder::MinimumGates);
    return s;
}

} // namespace

QStringList SoundingInversionJob::names(const SoundingFile &file)
{
    QStringList names;
    for (const GatedSounding &s : file.soundings)
        names << s.name;
    return names;
}

LineInversionJob SoundingInversionJob::build(const SoundingFile &file, const PhysicalInversionSettings &settings)
{
    LineInversionJob job;
    job.settings = settings;
    job.settings.mode = 0;
    job.lateral = settings.lateral;
    double along = 0.0;
    const GatedSounding *lastUsable = nullptr;
    for (int i = 0; i < file.soundings.size(); ++i) {
        const GatedSounding &g = file.soundings.at(i);
        if (i > 0)
            along += std::hypot(g.xM - file.soundings.at(i - 1).xM, g.yM - file.soundings.at(i - 1).yM);
        // To a decimetre: the section labels its columns with it.
        const StationSounding s = stationOf(g, i, std::round(along * 10.0) / 10.0, settings);
        if (!s.isUsable()) {
            job.skipped.append(qMakePair(double(i), s.problem));
            continue;
        }
        if (lastUsable) {
            // The tie between two usable neighbours spans the skipped ones between them.
            const double d = std::hypot(g.xM - lastUsable->xM, g.yM - lastUsable->yM);
            job.spacingM.push_back(d > 0.0 ? d : kColocatedM);
        }
        lastUsable = &g;
        job.soundings.append(s);
    }
    PhysicalInversionRunner::fillGrid(&job);
    return job;
}
