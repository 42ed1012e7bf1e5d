// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// What the user chooses for a physical inversion: a plain value record that
// the settings dialog fills and the station and line calls take. Times in
// microseconds after turn-off, lengths in metres. A geometry override of 0
// takes the value stored in the station's work set (or the project row).
struct PhysicalInversionSettings
{
    int mode = -1;                // time-window table 0, 1, 2; -1 = the line's own table
    int layers = 28;              // layers of the smooth model
    double maxDepthM = 0.0;       // depth of the last layer boundary; 0 = from the latest gate
    double noiseFloor = 0.03;     // relative error floor of every gate
    bool lateral = true;          // a line is inverted with lateral constraints (LCI)
    double lateralStrength = 1.0; // scale of the lateral constraints against the vertical ones
    double startTimeUs = 0.0;     // earliest gate used; 0 = open
    double endTimeUs = 0.0;       // latest gate used; 0 = open
    double startPoint = -1.0;     // station range of a line; -1 = no limit
    double endPoint = -1.0;
    int threads = 2;              // worker threads of a line
    // The data misfit: Huber's robust measure instead of least squares, so
    // that one wild gate does not take the model with it (DataMisfit).
    bool robust = true;           // for line and station runs
    bool robustAfterEdit = true;  // for the re-inversion of a station after an edit

    // The current's turn-off the forward model convolves with: the fall the
    // turn-off monitor recorded (DATA_SOFF; without a usable one, the linear
    // ramp below), a linear ramp of rampUs ending at the detected turn-off
    // time, or a step there.
    enum class TurnOff { Recorded, Ramp, Step };
    TurnOff turnOff = TurnOff::Recorded;
    double rampUs = 0.0;          // linear ramp, us (0 = a step): the Ramp choice and Recorded's fall-back
    double baseFrequencyHz = 0.0; // bipolar repetition; 0 = one turn-off after a long on-time
    double lowpassHz = 0.0;       // receiver first-order low-pass cut-off; 0 = none

    static QString turnOffName(TurnOff choice); // "recorded", "ramp", "step"
    // false for an unknown name
    static bool turnOffFromName(const QString &name, TurnOff *choice);

    // Geometry overrides (0 = stored value).
    double loopSideM = 0.0;
    double loopWidthM = 0.0;
    double turns = 0.0;
    double rxAreaM2 = 0.0;
    double gain = 0.0;

    // Empty when the record can be used, otherwise a one-line reason.
    QString validate() const;
    // Compact JSON of the fields that shape a model (stored with each model).
    QString toJson() const;
    // Reads toJson()'s text; absent or malformed fields keep their defaults,
    // except the turn-off: a text without one was written by a program that
    // modelled a step, so it reads as a step.
    static PhysicalInversionSettings fromJson(const QString &text);
};

Q_DECLARE_METATYPE(PhysicalInversionSettings)
