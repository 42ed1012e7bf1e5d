// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LayeredEarth.h"
#include "SoundingFile.h"

#include <QString>
#include <QVector>

// The forward model's prediction of every gate of a sounding file for one
// layered earth: each sounding's system (loop, layout, ramp, repetition,
// filter) and gates go to CentralLoopResponse; the result is in the file's
// unit, dB_z/dt per ampere over the receiver's area, V/(A m^2).
class SoundingForward
{
public:
    // Reads "RHO:THICK,RHO:THICK,...,RHO" (ohm-m and m, top down, the last
    // layer a half-space); false with *error naming the bad item.
    static bool parseEarth(const QString &text, LayeredEarth *earth, QString *error);

    // One value per gate of each sounding (use 0 and negative data included);
    // false with *error naming the sounding when the model gives no finite
    // value for one of them.
    static bool predict(const SoundingFile &file, const LayeredEarth &earth, QVector<QVector<double>> *dbdt,
                        QString *error);
};
