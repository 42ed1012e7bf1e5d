// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <vector>

// TE reflection coefficient at the surface of a layered earth for the
// vertical magnetic field of sources in the air, in the Laplace domain
// (quasi-static; complex s so that a Laplace inversion contour can be used):
// wavenumbers u_j = sqrt(l^2 + s mu0 sigma_j), u_0 = l in the air, interface
// coefficients r_j = (u_{j-1} - u_j) / (u_{j-1} + u_j), and upwards from the
// basal half-space (Wait 1982, Geo-electromagnetism, eq. 3.33; Ward & Hohmann
// 1988, eq. 4.38 written with reflection coefficients)
//     R_n = r_n,   R_j = (r_j + R_{j+1} e^{-2 u_j h_j}) / (1 + r_j R_{j+1} e^{-2 u_j h_j}),
// with R_1 the surface coefficient. Every exponential decays, so the recursion
// stays bounded for thick layers and large wavenumbers.
class LayerReflection
{
public:
    // Conductivities (S/m) top down and the n - 1 thicknesses (m).
    LayerReflection(std::vector<double> conductivities, std::vector<double> thicknesses);

    std::complex<double> operator()(double lambda, std::complex<double> s) const;
    // The same for the half-space of the top layer's conductivity.
    std::complex<double> topHalfSpace(double lambda, std::complex<double> s) const;
    // operator() minus topHalfSpace(), from one set of wavenumbers.
    std::complex<double> layeredPart(double lambda, std::complex<double> s) const;

private:
    std::vector<double> m_sigma;
    std::vector<double> m_h;
};
