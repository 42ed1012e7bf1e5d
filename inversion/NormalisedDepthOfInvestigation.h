// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

#include <vector>

// Depth of investigation with the layer-thickness normalisation of
// Christiansen & Auken (2012, Geophysics 77(4), WB171-WB177): the
// error-weighted sensitivity of each layer, S_j = sum_i |J(i, j)| / e_i
// (DepthOfInvestigation::layerSensitivity), divided by its thickness in
// metres, is cumulated from the deepest finite layer upwards (the half-space,
// infinitely thick, adds nothing); the DOI is where that sum reaches the
// threshold (0.8 standard, 1.2 conservative), linear in the sum through the
// layer where it crosses. Without the normalisation the sum of S_j reaches
// the threshold in the bottom layers of any well-fitted TEM sounding, and the
// DOI would always be the model's bottom.
class NormalisedDepthOfInvestigation
{
public:
    // DOI in metres below the surface for the Jacobian (data x layers, with
    // respect to ln rho), the data's standard errors in the same space and
    // the n - 1 thicknesses (m). In [0, top of the half-space]; 0 for
    // mismatched sizes or when even the whole model does not reach it.
    static double depthM(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError,
                         const std::vector<double> &thicknessM, double threshold = 0.8);
};
