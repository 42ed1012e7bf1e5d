// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// A published digital linear filter (Ghosh 1971; Anderson 1975): abscissae
// (base) and one weight column, logarithmically spaced. For an offset r > 0
//     int_0^inf f(l) J_nu(l r) dl  ~  (1/r) sum_i f(base_i / r) w_i
// and for a time t > 0 likewise with sin(w t) and 1/t. The tables are data
// from the literature, shipped in filters/ with their attribution (NOTICE).
struct DigitalFilter
{
    std::vector<double> base;
    std::vector<double> weights;

    // Key, K. (2009), Geophysics 74(2), F9-F20, doi:10.1190/1.3058434:
    // 201-point Hankel filter, J1 column.
    static const DigitalFilter &keyHankelJ1();
    // The same, J0 column.
    static const DigitalFilter &keyHankelJ0();
    // Key, K. (2012), Geophysics 77(3), F21-F30, doi:10.1190/geo2011-0237.1:
    // 201-point Fourier filter, sine column.
    static const DigitalFilter &keyFourierSine();
    // The same, cosine column.
    static const DigitalFilter &keyFourierCosine();
};
