// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The central-loop sounding system in SI units: a rectangular transmitter loop
// on the surface and a receiver coil at its centre.
struct LoopSystem
{
    double loopSideM = 0, loopWidthM = 0; // transmitter loop (rectangle side x width), m
    int turns = 1;                        // transmitter turns
    double rxAreaM2 = 0;                  // receiver effective area (area x turns), m^2, at the loop centre
    double currentA = 0;                  // current (A) switched off as a step at t = 0
};
