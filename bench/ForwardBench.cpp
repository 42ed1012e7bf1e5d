// SPDX-License-Identifier: GPL-3.0-or-later
// orova-bench-forward: the cost of the forward model, which sets the cost of
// every inversion: one response, one response with its Jacobian, and the
// set-up per system and gate set, for a smooth model of 30 layers and 30
// gates; the full instrument (the rectangle of wire, a recorded-like fall of
// 40 segments, the bipolar repetition at 25 Hz) against the idealised
// step-off of the circle of the loop's area (the model before the instrument
// was modelled), measured alternately.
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

struct Figures
{
    double setup = HUGE_VAL, forward = HUGE_VAL, jacobian = HUGE_VAL;
};

void measure(const LoopSystem &system, const std::vector<Gate> &gates, const LayeredEarth &earth, Figures &f,
             double &sink)
{
    f.setup = std::min(f.setup, fastestMs(1, [&] { sink += CentralLoopResponse(system, gates).isValid(); }));
    const CentralLoopResponse response(system, gates);
    f.forward = std::min(f.forward, fastestMs(1, [&] { sink += response.voltages(earth).front(); }));
    Eigen::MatrixXd jacobian;
    f.jacobian = std::min(f.jacobian, fastestMs(1, [&] { sink += response.voltages(earth, jacobian).front(); }));
}

} // namespace

int main(int argc, char **argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    LoopSystem ideal;
    ideal.loopSideM = 100;
    ideal.loopWidthM = 100;
    ideal.turns = 1;
    ideal.rxAreaM2 = 100;
    ideal.currentA = 10;
    ideal.circularLoop = true;
    // The instrument: the square of wire, a fall of 40 us sampled every
    // microsecond (a rounded knee and tail), ending 20 us before the
    // detected time zero, repeated at 25 Hz.
    LoopSystem full = ideal;
    full.circularLoop = false;
    for (int k = 0; k <= 40; ++k) {
        const double x = k / 40.0;
        full.turnOff.timesS.push_back(-60e-6 + 40e-6 * x);
        full.turnOff.current.push_back(0.5 * (1.0 + std::cos(M_PI * x)));
    }
    full.baseFrequencyHz = 25.0;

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
    Figures idealFigures, fullFigures;
    for (int r = 0; r < repetitions; ++r) {
        measure(ideal, gates, earth, idealFigures, sink);
        measure(full, gates, earth, fullFigures, sink);
    }

    std::printf("orova-bench-forward: 30 layers, 30 gates, processor time, fastest of %d runs\n", repetitions);
    for (const auto &[name, f] : {std::pair<const char *, const Figures &>{"step-off of the circle", idealFigures},
                                  {"full instrument (square, 40-segment fall, 25 Hz)", fullFigures}}) {
        std::printf("%s: set-up %.2f ms, forward response %.2f ms, with the Jacobian (30 x 30) %.2f ms "
                    "(%.2f forward responses)\n",
                    name, f.setup, f.forward, f.jacobian, f.jacobian / f.forward);
    }
    const double r1 = fullFigures.forward / idealFigures.forward;
    std::printf("full instrument / step-off of the circle, forward response: %.2f (target <= 2.00) %s\n", r1,
                r1 <= 2.0 ? "met" : "missed");
    const double r2 = fullFigures.jacobian / idealFigures.jacobian;
    std::printf("full instrument / step-off of the circle, with the Jacobian: %.2f (target <= 2.00) %s\n", r2,
                r2 <= 2.0 ? "met" : "missed");
    return sink == 42.0 ? 1 : 0; // keeps the work from being optimised away
}
