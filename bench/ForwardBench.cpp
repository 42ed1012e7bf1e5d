// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench-forward: the cost of the central-loop forward model, which sets
// the cost of every inversion: one response, one response with its Jacobian,
// and the set-up per gate set, for a smooth model of 30 layers and 30 gates.
#include "CentralLoopResponse.h"
#include "LayerGrid.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Processor time of this process (not wall time: the figure should not
// depend on what else the machine runs), fastest of the repetitions.
template <typename F>
double fastestMs(int repetitions, F &&f)
{
    double best = HUGE_VAL;
    for (int r = 0; r < repetitions; ++r) {
        const std::clock_t start = std::clock();
        f();
        best = std::min(best, 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    LoopSystem system;
    system.loopSideM = 100;
    system.loopWidthM = 100;
    system.turns = 1;
    system.rxAreaM2 = 100;
    system.currentA = 10;
    // 30 gates edge to edge from 80 us to 10 ms, the span of a 10 ms record.
    std::vector<Gate> gates;
    const double ratio = std::pow(10000.0 / 80.0, 1.0 / 30.0);
    for (int i = 0; i < 30; ++i)
        gates.push_back({80e-6 * std::pow(ratio, i), 80e-6 * std::pow(ratio, i + 1)});

    LayeredEarth earth;
    earth.thicknessM = LayerGrid::thicknesses(30, 400.0, 3.0);
    for (int j = 0; j < 30; ++j)
        earth.resistivityOhmM.push_back(100.0 * std::exp(0.7 * std::sin(0.4 * j)));

    double sink = 0;
    const double setup = fastestMs(repetitions, [&] { sink += CentralLoopResponse(system, gates).isValid(); });
    const CentralLoopResponse response(system, gates);
    const double forward = fastestMs(repetitions, [&] { sink += response.voltages(earth).front(); });
    Eigen::MatrixXd jacobian;
    const double withJacobian = fastestMs(repetitions, [&] { sink += response.voltages(earth, jacobian).front(); });

    std::printf("orova-bench-forward: 30 layers, 30 gates, processor time, fastest of %d runs\n", repetitions);
    std::printf("set-up per gate set: %.2f ms\n", setup);
    std::printf("forward response: %.2f ms\n", forward);
    std::printf("forward response with the Jacobian (30 x 30): %.2f ms (%.2f forward responses)\n", withJacobian,
                withJacobian / forward);
    return sink == 42.0 ? 1 : 0; // keeps the work from being optimised away
}
