// SPDX-License-Identifier: GPL-3.0-or-later
#include "DigitalFilter.h"

namespace {

// Rows of three numbers: base, first weight column, second weight column.
const double kHankelKey201[] = {
#include "filters/hankel_key_201_2009_j0j1.inc"
};

const double kFourierKey201[] = {
#include "filters/fourier_key_201_2012_sincos.inc"
};

// Column 0 of each row is the base; weightColumn picks 1 or 2.
template <std::size_t N>
DigitalFilter column(const double (&rows)[N], int weightColumn)
{
    // Catches at compile time an included table whose length is not a whole number of rows.
    static_assert(N % 3 == 0, "filter tables hold three columns");
    DigitalFilter filter;
    for (std::size_t i = 0; i < N; i += 3) {
        filter.base.push_back(rows[i]);
        filter.weights.push_back(rows[i + weightColumn]);
    }
    return filter;
}

} // namespace

const DigitalFilter &DigitalFilter::keyHankelJ1()
{
    // A function-local static is built once, on the first call (thread-safe since C++11), and the
    // reference stays valid for the program's lifetime.
    static const DigitalFilter filter = column(kHankelKey201, 2);
    return filter;
}

const DigitalFilter &DigitalFilter::keyFourierSine()
{
    // The sine weights are column 1 of the Fourier table and the cosine weights column 2, whereas
    // in the Hankel table J0 is column 1 and J1 column 2.
    static const DigitalFilter filter = column(kFourierKey201, 1);
    return filter;
}

const DigitalFilter &DigitalFilter::keyHankelJ0()
{
    static const DigitalFilter filter = column(kHankelKey201, 1);
    return filter;
}

const DigitalFilter &DigitalFilter::keyFourierCosine()
{
    static const DigitalFilter filter = column(kFourierKey201, 2);
    return filter;
}
