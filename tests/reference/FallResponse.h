// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPair>
#include <QVector>

#include <functional>

// The response to a linear fall of the transmitter current, averaged over
// receiver windows, from a step-off response S(u) (u > 0 after the step):
// the current is 1 before startS, falls linearly to 0 at endS and is off
// after; then dBz/dt(t) = (1 / tau) int_{t - endS}^{t - startS} S(u) du with
// tau = endS - startS (the superposition of the steps the fall is made of;
// a step at startS when tau is 0), and a window's value is its mean over
// [a, b]. Both integrals by Gauss-Legendre quadrature in log time (the decay
// is smooth there): 6 nodes over a window, 16 over the fall. Times in seconds
// on the windows' clock; every window must open after endS.
class FallResponse
{
public:
    // dBz/dt of the step-off at each time (all > 0).
    using StepOff = std::function<QVector<double>(const QVector<double> &timesS)>;
    using Window = QPair<double, double>; // [a, b]; a == b: the value at a

    static QVector<double> windowMeans(const StepOff &stepOff, double startS, double endS,
                                       const QVector<Window> &windows);
};
