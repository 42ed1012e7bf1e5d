// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>
#include <QtGlobal>

#include <random>

// Seeded random numbers that are the same on every platform: the standard
// library's distributions and shuffle are implementation-defined, so only the
// raw mt19937_64 stream is used and the rest is done here.
class SurveyRandom
{
public:
    explicit SurveyRandom(quint64 seed);

    double uniform();  // [0, 1)
    double gaussian(); // mean 0, standard deviation 1 (Box-Muller)
    // Fisher-Yates permutation of 0 .. n-1.
    QVector<int> permutation(int n);

private:
    std::mt19937_64 m_engine;
    bool m_hasSpare = false;
    double m_spare = 0.0;
};
