// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

#include <vector>

// Depth of investigation of a 1D model from its error-weighted sensitivity
// (Christiansen & Auken 2012, Geophysics 77(4), WB171-WB177). The
// sensitivity of layer j is S_j = sum_i |J(i, j)| / stdError_i with J the
// Jacobian of the final model with respect to ln rho; summed from the bottom
// layer up, it is the cumulative sensitivity, and the DOI is the depth where
// that sum reaches the threshold. Within a layer the sensitivity is taken as
// spread evenly over its thickness, so the DOI moves continuously through a
// layer and the measure does not depend on how finely the model is cut (the
// sum is the depth integral of the thickness-normalised sensitivity the
// article accumulates). The data noise and the number of data enter through
// the weights and the sum, as in the article: noisier or fewer data give a
// shallower DOI.
class DepthOfInvestigation
{
public:
    // The article's global threshold, found to match their synthetic
    // studies ("standard" DOI).
    static constexpr double StandardThreshold = 0.8;
    // A higher threshold gives a shallower, more conservative DOI; this one
    // is our choice for a conservative reading, not a value from the article.
    static constexpr double ConservativeThreshold = 1.2;

    // DOI in metres below the surface (positive down) for the Jacobian
    // jacobianLnRho (data x layers, any data space), the standard errors of
    // the data in the same space and the n - 1 layer thicknesses (m; the last
    // layer is a half-space). Data with a non-finite or non-positive standard
    // error, and non-finite Jacobian entries, are left out. The result lies in
    // [0, depth of the half-space's top]: 0 when even the whole model does not
    // reach the threshold, the half-space's top when the half-space alone
    // reaches it. Mismatched sizes give 0.
    static double depthM(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError,
                         const std::vector<double> &thicknessM, double threshold = StandardThreshold);

    // Error-weighted sensitivity S_j of each layer (see above); empty on
    // mismatched sizes.
    static Eigen::VectorXd layerSensitivity(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError);

    // Cumulative sensitivity from the bottom: element j is sum_{k >= j} S_k.
    static Eigen::VectorXd cumulativeFromBottom(const Eigen::VectorXd &layerSensitivity);
};
