// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationForward.h"

#include "CentralLoopResponse.h"
#include "LayeredEarth.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kMu0 = 4e-7 * M_PI; // vacuum permeability, H/m (the classical SI value)

} // namespace

double StationForward::lateTimeResistivity(const StationSounding &s)
{
    // Late-time limit of the central-loop step response over a half-space,
    // Ward & Hohmann (1988), eq. 4.98 for t -> infinity:
    //   |dh_z/dt| = N I a^2 (sigma mu0)^(3/2) / (20 sqrt(pi) t^(5/2)),
    // with the loop as the circle of equal area (radius a), V = A_rx mu0 |dh_z/dt|.
    const double a2 = s.loop.loopSideM * s.loop.loopWidthM / M_PI;
    const double nI = s.loop.turns * s.loop.currentA;
    if (!(a2 > 0.0 && nI > 0.0 && s.loop.rxAreaM2 > 0.0))
        return std::nan("");
    std::vector<double> estimates;
    const int n = s.gateCount();
    for (int i = std::max(0, n - 3); i < n && i < int(s.gates.size()); ++i) {
        const double t = std::sqrt(s.gates[i].startS * s.gates[i].endS);
        const double v = s.toVolts(s.observed.at(i));
        const double dhdt = v / (s.loop.rxAreaM2 * kMu0);
        const double sm32 = dhdt * 20.0 * std::sqrt(M_PI) * std::pow(t, 2.5) / (nI * a2);
        const double sigma = std::pow(sm32, 2.0 / 3.0) / kMu0;
        if (std::isfinite(sigma) && sigma > 0.0)
            estimates.push_back(1.0 / sigma);
    }
    if (estimates.empty())
        return std::nan("");
    std::sort(estimates.begin(), estimates.end());
    return estimates[estimates.size() / 2];
}

SoundingProblem StationForward::problem(const StationSounding &s, const std::vector<double> &thicknessM,
                                        double startResistivityOhmM)
{
    SoundingProblem p;
    const int n = s.gateCount();
    p.observed.resize(n);
    p.stdError.resize(n);
    for (int i = 0; i < n; ++i) {
        const double v = s.observed.at(i);
        p.observed[i] = std::log(s.toVolts(v));
        p.stdError[i] = s.stdError.at(i) / v;
    }
    const int layers = int(thicknessM.size()) + 1;
    p.startModel = Eigen::VectorXd::Constant(layers, std::log(startResistivityOhmM));

    auto response = std::make_shared<const CentralLoopResponse>(s.loop, s.gates);
    const std::vector<double> thicknesses = thicknessM;
    p.forward = [response, thicknesses](const Eigen::VectorXd &m, Eigen::MatrixXd *J) -> Eigen::VectorXd {
        LayeredEarth earth;
        earth.thicknessM = thicknesses;
        earth.resistivityOhmM.resize(std::size_t(m.size()));
        for (Eigen::Index j = 0; j < m.size(); ++j)
            earth.resistivityOhmM[std::size_t(j)] = std::exp(m[j]);
        std::vector<double> v;
        Eigen::MatrixXd dv;
        if (J)
            v = response->voltages(earth, dv);
        else
            v = response->voltages(earth);
        Eigen::VectorXd d(Eigen::Index(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i)
            d[Eigen::Index(i)] = v[i] > 0.0 ? std::log(v[i]) : std::nan("");
        if (J) {
            // d ln V / d ln rho = (dV / d ln rho) / V
            *J = dv;
            for (Eigen::Index i = 0; i < J->rows() && i < Eigen::Index(v.size()); ++i)
                J->row(i) /= v[std::size_t(i)];
        }
        return d;
    };
    return p;
}
