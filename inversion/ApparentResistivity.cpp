// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApparentResistivity.h"

#include "EmConstants.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A NaN or infinite value fails this test just as zero and negatives do.
bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

double ApparentResistivity::lateTime(const LoopSystem &system, const Gate &gate, double voltageV)
{
    const double t0 = gate.startS, t1 = gate.endS;
    // The current may be negative, since only its magnitude enters the moment, but it must not be
    // zero.
    if (!positive(voltageV) || !positive(t0) || !positive(t1) || t1 < t0 || !positive(system.loopSideM)
        || !positive(system.loopWidthM) || system.turns <= 0 || !positive(system.rxAreaM2)
        || !std::isfinite(system.currentA) || system.currentA == 0)
        return std::nan("");
    // Mean of t^(-5/2) over [t0, t1] = (2/3) (t0^(-3/2) - t1^(-3/2)) / (t1 - t0).
    double meanPower = std::pow(t0, -2.5);
    // For a near-instant gate the difference formula would cancel. The instant value stays
    // instead: t0 = t1 = 1e-3 s gives about 3.16e7.
    if (t1 > t0 * (1.0 + 1e-9))
        meanPower = 2.0 / 3.0 * (std::pow(t0, -1.5) - std::pow(t1, -1.5)) / (t1 - t0);
    const double mu0 = EmConstants::kMu0;
    const double moment = std::fabs(system.currentA) * system.turns * system.loopSideM * system.loopWidthM;
    // rho^(3/2) = A_rx mu0^(5/2) M <t^(-5/2)> / (20 pi^(3/2) V)
    const double rho15 = system.rxAreaM2 * std::pow(mu0, 2.5) * moment * meanPower
                         / (20.0 * std::pow(kPi, 1.5) * voltageV);
    // Raising rho^(3/2) to 2/3 recovers rho.
    return std::pow(rho15, 2.0 / 3.0);
}

double ApparentResistivity::halfSpaceEstimate(const LoopSystem &system, const std::vector<Gate> &gates,
                                              const std::vector<double> &voltagesV)
{
    std::vector<double> logRho;
    // Only the gate and voltage pairs up to the shorter vector's length are used.
    const std::size_t n = std::min(gates.size(), voltagesV.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double rho = lateTime(system, gates[i], voltagesV[i]);
        if (positive(rho))
            logRho.push_back(std::log(rho));
    }
    if (logRho.empty())
        return std::nan("");
    // The later half of the usable values is kept. With 5 usable, from = 2 and the last 3 logs are
    // averaged; with 1 usable, that one is used. Exponentiating the mean log gives the geometric
    // mean.
    const std::size_t from = logRho.size() / 2;
    double sum = 0;
    for (std::size_t i = from; i < logRho.size(); ++i)
        sum += logRho[i];
    return std::exp(sum / double(logRho.size() - from));
}
