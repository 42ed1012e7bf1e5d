// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayeredEarthResponse.h"

#include "LoopLaplaceField.h"
#include "LoopWire.h"
#include "PhysicalConstants.h"
#include "StepOffDecay.h"

#include <algorithm>
#include <cmath>

LayeredEarthResponse::LayeredEarthResponse(const EarthModel &model, double loopRadius, double current)
    : m_model(model), m_radius(loopRadius), m_current(current)
{
}

bool LayeredEarthResponse::isValid() const
{
    return m_model.isValid() && std::isfinite(m_radius) && m_radius > 0.0 && std::isfinite(m_current);
}

// Each call builds its own Laplace field and inverts at t alone; only the decay is used.
double LayeredEarthResponse::dBzdt(double t) const
{
    if (!(t > 0.0) || !std::isfinite(t) || !isValid())
        return std::nan("");
    // The contour's smallest |s| for t is 2M / (5t) with M = 16 terms.
    const LoopLaplaceField laplace(LoopWire::circleCentre(m_radius), m_model, 32.0 / (5.0 * t));
    double decay = 0.0, field = 0.0;
    if (!StepOffDecay::direct(laplace, t, &decay, &field))
        return std::nan("");
    return Physics::Mu0 * m_current * decay;
}

QVector<double> LayeredEarthResponse::dBzdt(const QVector<double> &times) const
{
    QVector<double> result(times.size(), std::nan(""));
    if (times.isEmpty() || !isValid())
        return result;
    const auto [lo, hi] = std::minmax_element(times.cbegin(), times.cend());
    if (!(*lo > 0.0) || !std::isfinite(*hi))
        return result;
    // Equal times are handled by the single-time path, because StepOffDecay needs tMax > tMin.
    if (*hi == *lo) {
        result.fill(dBzdt(*lo));
        return result;
    }
    // Every time lies in [lo, hi], so each interpolation stays inside the table.
    const StepOffDecay table(LoopWire::circleCentre(m_radius), m_model, *lo, *hi);
    if (!table.isValid())
        return result;
    for (int i = 0; i < times.size(); ++i)
        result[i] = Physics::Mu0 * m_current * table.decay(times[i]);
    return result;
}
