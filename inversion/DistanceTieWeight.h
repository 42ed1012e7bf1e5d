// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// The weight of a lateral tie between two neighbouring soundings: the
// constraint's variance grows linearly with the distance it spans
// (Viezzoli et al. 2008), so the weight is lateral * reference / spacing,
// with the spacing kept above minFraction * reference. The reference is the
// configured spacing, or the median of the valid along-line spacings when
// none is configured (1 m when there is none either). A spacing that is not
// finite and positive weighs as the reference.
class DistanceTieWeight
{
public:
    DistanceTieWeight(std::vector<double> alongSpacingsM, double configuredReferenceM, double lateralWeight,
                      double minSpacingFraction);

    double operator()(double spacingM) const;
    double referenceM() const { return m_reference; }

private:
    double m_reference = 1.0;
    double m_lateral = 0.0;
    double m_minFraction = 1e-6;
};
