// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EarthModel.h"

#include <QVector>

// Step-off response of a layered earth at the centre of a circular transmitter
// loop on its surface: dBz/dt in T/s (positive magnitude), times in seconds.
//
// The secondary field is evaluated in the Laplace domain, where every
// propagation constant is real: Hs(s) = I a/2 * int r_TE(l, s) l J1(l a) dl,
// integrated between the zeros of J1 with Gauss-Legendre quadrature and the
// oscillating tail summed with Levin's u-transform. The time-domain derivative
// follows from the Gaver-Stehfest inversion, dBz/dt = mu0 L^-1[Hs](t).
// With N Stehfest terms in double precision the result rings around sharp
// turns of the decay (about +-1.5 % with 12 terms at 0.1 ms over a 40 m layer,
// +-0.4 % with 16) and the late times fail once the Laplace-domain values
// are not accurate enough for N: more terms help early and hurt late.
// Not thread-safe: the quadrature workspace is shared by the calls of one object.
class LayeredEarthResponse
{
public:
    LayeredEarthResponse(const EarthModel &model, double loopRadius, double current, int stehfestTerms = 12);
    ~LayeredEarthResponse();
    LayeredEarthResponse(const LayeredEarthResponse &) = delete;
    LayeredEarthResponse &operator=(const LayeredEarthResponse &) = delete;

    bool isValid() const;

    // Direct evaluation; roughly 1e-4 relative accuracy.
    double dBzdt(double t) const;
    // Many times at once: direct evaluation on a logarithmic grid that covers
    // them, then interpolation of log|dBz/dt| over log t. Times must be > 0.
    QVector<double> dBzdt(const QVector<double> &times) const;

    // Secondary vertical field in the Laplace domain (A/m * s), s > 0.
    double secondaryHz(double s) const;

private:
    double equivalentConductivity() const;
    // Hs(s) minus the secondary field of a half-space of conductivity sigmaRef
    // (nothing subtracted for sigmaRef 0), integrated in one pass.
    double secondaryHzDifference(double s, double sigmaRef) const;
    double integrateInterval(double from, double to, double s, double sigmaRef) const;
    double reflection(double lambda, double s) const;
    static double integrand(double lambda, void *context);

    EarthModel m_model;
    double m_radius;
    double m_current;
    QVector<double> m_weights; // Gaver-Stehfest weights
    void *m_table; // gsl_integration_glfixed_table
};
