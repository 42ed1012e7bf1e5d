// SPDX-License-Identifier: GPL-3.0-or-later
#include "GaussLegendre.h"

#include <cmath>

GaussLegendre::GaussLegendre(int n)
{
    constexpr double kPi = 3.14159265358979323846;
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    // Only the first half of the roots is solved; symmetry about 0 fills the other half, and for
    // odd n the middle root is written twice with the same value.
    for (int i = 0; i < (n + 1) / 2; ++i) {
        // Starting guess for the i-th root, counted down from near 1.
        double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
        double dp = 0.0;
        for (int iter = 0; iter < 100; ++iter) {
            double p0 = 1.0, p1 = 0.0;
            // After this loop p0 holds P_n(z) and p1 holds P_{n-1}(z).
            for (int j = 1; j <= n; ++j) {
                const double p2 = p1;
                p1 = p0;
                p0 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p2) / j;
            }
            // P_n'(z) = n (z P_n - P_{n-1}) / (z^2 - 1); the final dp is reused for the weight.
            dp = n * (z * p0 - p1) / (z * z - 1.0);
            const double dz = p0 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-15)
                break;
        }
        x[i] = -z;
        x[n - 1 - i] = z;
        w[i] = w[n - 1 - i] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
}
