// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyRandom.h"

#include <cmath>

// Holds one mt19937_64 stream; every uniform, gaussian and permutation draws from it in call
// order, so the same seed and the same sequence of calls give the same numbers.
SurveyRandom::SurveyRandom(quint64 seed) : m_engine(seed)
{
}

double SurveyRandom::uniform()
{
    // 53 random bits give every double in [0, 1) on a 2^-53 grid.
    return double(m_engine() >> 11) * (1.0 / 9007199254740992.0);
}

double SurveyRandom::gaussian()
{
    // Box-Muller yields two independent normals per pair of uniforms; the sine one is kept here
    // and returned by the next call.
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    double u1 = uniform();
    // log(0) is infinite, so a zero is drawn again and u1 lies in (0, 1).
    while (u1 <= 0.0)
        u1 = uniform();
    const double u2 = uniform();
    const double radius = std::sqrt(-2.0 * std::log(u1));
    m_spare = radius * std::sin(2.0 * M_PI * u2);
    m_hasSpare = true;
    return radius * std::cos(2.0 * M_PI * u2);
}

QVector<int> SurveyRandom::permutation(int n)
{
    QVector<int> order(qMax(0, n));
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    for (int i = order.size() - 1; i > 0; --i) {
        // uniform() is below 1, so j is normally at most i already; qMin keeps j within 0..i
        // should the product round up.
        const int j = qMin(i, int(uniform() * (i + 1)));
        qSwap(order[i], order[j]);
    }
    return order;
}
