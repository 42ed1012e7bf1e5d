// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationForward.h"

#include "CentralLoopResponse.h"
#include "LayeredEarth.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Builds the inversion data from the sounding and a closure that computes the forward response.
// The layer count is one more than the thickness count: thicknesses {5, 20} give three layers, the
// last a half-space. Every layer of the start model has ln(startResistivityOhmM).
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
        // Dividing by the raw value v gives the relative error, which is also the error of ln V,
        // because V is v times a constant.
        p.stdError[i] = s.stdError.at(i) / v;
    }
    const int layers = int(thicknessM.size()) + 1;
    p.startModel = Eigen::VectorXd::Constant(layers, std::log(startResistivityOhmM));

    // The closure captures the response by shared pointer and copies the thicknesses, so it stays
    // usable after the sounding and thicknessM are gone, and its copies share one response object.
    auto response = std::make_shared<const CentralLoopResponse>(s.loop, s.gates);
    const std::vector<double> thicknesses = thicknessM;
    p.forward = [response, thicknesses](const Eigen::VectorXd &m, Eigen::MatrixXd *J) -> Eigen::VectorXd {
        const LayeredEarth earth = LayeredEarth::fromLogResistivity(m, thicknesses);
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
            // Applies the chain rule row by row, dividing each row of dV/d ln rho by its gate's V.
            // For example, V = 2e-6 and dV/d ln rho = 1e-6 give 0.5.
            for (Eigen::Index i = 0; i < J->rows() && i < Eigen::Index(v.size()); ++i)
                J->row(i) /= v[std::size_t(i)];
        }
        return d;
    };
    return p;
}
