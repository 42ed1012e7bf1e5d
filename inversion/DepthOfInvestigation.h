// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Eigen/Core>

#include <vector>

// Depth of investigation of a 1D model from its error-weighted sensitivity
// (Christiansen & Auken 2012, Geophysics 77(4), WB171-WB177). The
// sensitivity of layer j is S_j = sum_i |J(i, j)| / stdError_i with J the
// Jacobian of the final model with respect to ln rho; divided by the layer's
// thickness (per metre) and summed from the deepest finite layer upwards
// (the half-space, infinitely thick, adds nothing), it is the cumulative
// sensitivity, and the DOI is the depth where that sum reaches a global
// threshold. Within the layer where it crosses, the sum grows linearly from
// the layer's bottom to its top, so the DOI moves continuously through it.
// The data noise and the number of data enter through the weights and the
// sum over data, as in the article: noisier or fewer data give a shallower
// DOI. The thresholds are absolute, so DOIs of different soundings compare.
class DepthOfInvestigation
{
public:
    // The article's threshold for the "standard" DOI.
    static constexpr double StandardThreshold = 0.8;
    // A higher threshold gives a shallower, "conservative" DOI.
    static constexpr double ConservativeThreshold = 1.2;

    // DOI in metres below the surface (positive down) for the Jacobian
    // jacobianLnRho (data x layers, any data space), the standard errors of
    // the data in the same space and the n - 1 layer thicknesses (m; the last
    // layer is a half-space). Data with a non-finite or non-positive standard
    // error, non-finite Jacobian entries and layers of no finite positive
    // thickness are left out. The result lies in [0, depth of the half-space's
    // top]; 0 when even the whole model does not reach the threshold or the
    // sizes do not match.
    static double depthM(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError,
                         const std::vector<double> &thicknessM, double threshold = StandardThreshold);

    // Error-weighted sensitivity S_j of each layer (see above); empty on
    // mismatched sizes.
    static Eigen::VectorXd layerSensitivity(const Eigen::MatrixXd &jacobianLnRho, const Eigen::VectorXd &stdError);

    // S_j divided by the thickness of layer j (1/m); 0 for the half-space and
    // for layers without a finite positive thickness. Empty on mismatched
    // sizes (thicknessM must have one value fewer than layerSensitivity).
    static Eigen::VectorXd perMetre(const Eigen::VectorXd &layerSensitivity, const std::vector<double> &thicknessM);

    // Cumulative sum from the bottom: element j is sum_{k >= j} values_k.
    static Eigen::VectorXd cumulativeFromBottom(const Eigen::VectorXd &values);
};
