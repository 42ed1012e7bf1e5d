// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Gate.h"
#include "LoopSystem.h"

#include <QString>
#include <QVector>

#include <vector>

// One sounding of a sounding file: its name and place, the system that
// measured it and its gates. The data are dB_z/dt per ampere of transmitter
// current averaged over the receiver's area, V/(A m^2), positive for a normal
// decay (for a coincident loop: voltage / (current x loop area x receiver
// turns), the same unit). A plain value record.
struct GatedSounding
{
    QString name;
    double xM = 0, yM = 0;   // position, any projected system
    double elevationM = 0;
    LoopSystem system;       // currentA and rxAreaM2 are 1: the data are per ampere and per m^2
    double rampUs = 0;       // the linear ramp behind system.turnOff, as read

    std::vector<Gate> gates; // seconds after time zero (the end of the ramp)
    QVector<double> dbdt;    // one per gate, V/(A m^2); NaN where the file leaves it empty (forward input)
    QVector<double> stdDev;  // one per gate, same unit; NaN where empty (forward input)
    QVector<bool> use;       // the file's use column (default true)
    QVector<int> lines;      // line number of each gate's row in the file (1-based)

    int gateCount() const { return int(gates.size()); }
    // The gates the inversion takes: used, with a positive datum and a
    // positive standard deviation.
    bool isInvertible(int gate) const { return use.at(gate) && dbdt.at(gate) > 0.0 && stdDev.at(gate) > 0.0; }
};
