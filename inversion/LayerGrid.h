// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// Layer thicknesses of a smooth (many-layer) model: N layers whose thicknesses
// grow geometrically from a few metres so that the last layer, a half-space,
// starts at the maximum depth. Lengths in metres, times in seconds.
struct LayerGrid
{
    // N - 1 thicknesses (m): the first firstThicknessM, each next one r times
    // the one above, r chosen so that they add up to maxDepthM. When the
    // first thickness leaves no room for growth (maxDepthM <= (N - 1) *
    // firstThicknessM) the thicknesses are equal. Empty for layers < 2 or a
    // depth or thickness that is not finite and positive.
    static std::vector<double> thicknesses(int layers, double maxDepthM, double firstThicknessM = 3.0);

    // Depth (m, positive down) of the top of each layer: 0, then the running
    // sums of the thicknesses; one more value than thicknesses.
    static std::vector<double> tops(const std::vector<double> &thicknessesM);

    // Diffusion depth sqrt(2 t rho / mu0) (m) of a step response at time t in
    // a half-space of resistivity rho (Spies 1989, Geophysics 54(7), 872-888:
    // the depth at which the diffusing current system peaks at time t). The
    // default maximum depth of a smooth model, with t the end of the latest
    // gate and rho the start model's resistivity. NaN for invalid input.
    static double diffusionDepthM(double timeS, double resistivityOhmM);
};
