// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Step-off response of a homogeneous half-space at the centre of a horizontal
// circular transmitter loop lying on its surface (quasi-static, closed form):
// the time derivative of the vertical magnetic induction, in T/s, as a positive
// magnitude. Times are in seconds after the current (amperes) is switched off.
class HalfSpaceResponse
{
public:
    HalfSpaceResponse(double resistivity, double loopRadius, double current);

    double dBzdt(double t) const;
    // Limits of dBzdt: constant 3 I / (sigma a^3) for t -> 0 and
    // I sigma^1.5 mu0^2.5 a^2 / (20 sqrt(pi) t^2.5) for t -> infinity.
    double earlyTimeLimit() const;
    double lateTimeLimit(double t) const;

    bool isValid() const;

private:
    double m_sigma;
    double m_radius;
    double m_current;
};
