// SPDX-License-Identifier: GPL-3.0-or-later
#include "DistanceTieWeight.h"

#include <algorithm>
#include <cmath>

namespace {

bool usableSpacing(double d)
{
    return std::isfinite(d) && d > 0;
}

} // namespace

DistanceTieWeight::DistanceTieWeight(std::vector<double> alongSpacingsM, double configuredReferenceM,
                                     double lateralWeight, double minSpacingFraction)
{
    // Unusable spacings are dropped first, so they cannot move the median.
    alongSpacingsM.erase(std::remove_if(alongSpacingsM.begin(), alongSpacingsM.end(),
                                        [](double d) { return !usableSpacing(d); }),
                         alongSpacingsM.end());
    m_reference = configuredReferenceM;
    if (!usableSpacing(m_reference)) {
        if (alongSpacingsM.empty()) {
            m_reference = 1.0;
        } else {
            // For an even count nth_element at size/2 picks the upper middle element, e.g. {10,
            // 20, 30, 40} gives 30; only this by-value copy is reordered.
            const auto middle = alongSpacingsM.begin() + alongSpacingsM.size() / 2;
            std::nth_element(alongSpacingsM.begin(), middle, alongSpacingsM.end());
            m_reference = *middle;
        }
    }
    // A NaN lateral weight becomes 0 and a negative one is clamped to 0, which turns every tie
    // off.
    m_lateral = std::isfinite(lateralWeight) ? std::max(0.0, lateralWeight) : 0.0;
    m_minFraction = std::clamp(minSpacingFraction, 1e-6, 1.0);
}

double DistanceTieWeight::operator()(double spacingM) const
{
    const double spacing = usableSpacing(spacingM) ? spacingM : m_reference;
    // Example with reference 20, lateral 1 and min fraction 0.1: spacing 10 gives 2, spacing 40
    // gives 0.5, and spacing 1 is raised to 2 and gives 10.
    return m_lateral * m_reference / std::max(spacing, m_minFraction * m_reference);
}
