// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoopGeometryLookup.h"
#include "PhysicalInversionSettings.h"
#include "StationSounding.h"

class Data_Point;
class LibKIVO;
class StationRecordings;

// Reads what the physical inversion needs of a station from the project: the
// gates of one time-window table with finite positive values in the time
// range, their windows (the last closing at the station's last sample), the
// standard errors (scatter of the used recordings combined with the noise
// floor), the loop geometry, gain and mean current, and the current's
// turn-off of the settings' choice (the recorded fall by default). Caller's thread only (it
// reads through the station's session); the result is a plain record.
class StationSoundingBuilder
{
public:
    // Fewer usable gates than this: no model.
    static constexpr int MinimumGates = 3;

    StationSoundingBuilder(LibKIVO *kivo, const PhysicalInversionSettings &settings);

    // With readRecordings false only the stored channels are read (gates,
    // values, fingerprint): enough to tell whether a model is stale.
    StationSounding build(Data_Point *point, int mode, bool readRecordings = true) const;
    // The channels masked from now on are these (times in us), not the
    // stored mask: the unsaved mask of the station on screen.
    void setMaskOverride(const QVector<double> &maskedUs)
    {
        m_maskOverride = maskedUs;
        m_hasMaskOverride = true;
    }

    // The used gates of stored channel arrays: finite positive values with
    // finite times inside [startUs, endUs] (0 = open).
    static void selectGates(const QVector<double> &values, const QVector<double> &timesUs, double startUs,
                            double endUs, QVector<double> *usedValues, QVector<double> *usedTimesUs);

    // Leaves out of stored channel arrays the channels masked by the user
    // (ChannelMaskStore): they are not data of the inversion.
    static void dropMasked(const QVector<double> &maskedUs, QVector<double> *values, QVector<double> *timesUs);

    // sqrt(scatter^2 + (floor * value)^2); the floor alone without scatter.
    static double combinedError(double value, double scatterError, double noiseFloor);

private:
    // The turn-off of the settings' choice; the recorded one falls back to
    // the settings' ramp with a note that says why.
    void applyTurnOff(const StationRecordings &recordings, StationSounding *s) const;

    PhysicalInversionSettings m_settings;
    LoopGeometryLookup m_geometry;
    QVector<double> m_maskOverride;
    bool m_hasMaskOverride = false;
};
