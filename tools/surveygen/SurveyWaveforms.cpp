// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyWaveforms.h"

#include <cmath>

namespace SurveyWaveforms {

QVector<double> sendWave(const SurveyPlan &plan)
{
    const int n = plan.sendSamples;
    QVector<double> wave(n, 0.0);
    // With periodMs 160 and sendSamples 400: dt = 0.4 ms per sample and quarter = 100 samples.
    const double dt = plan.periodMs * 1e-3 / n; // seconds per sample
    const double tau = 0.5e-3;                  // loop L/R time constant
    const int quarter = n / 4;
    for (int i = 0; i < quarter; ++i) {
        const double rise = 1.0 - std::exp(-(i + 1) * dt / tau);
        wave[i] = plan.current * rise;
        // The second and fourth quarters keep the zeros the vector was filled with.
        wave[i + n / 2] = -plan.current * rise;
    }
    return wave;
}

double meanCurrent(const SurveyPlan &plan)
{
    const QVector<double> v = sendWave(plan);
    const int n = v.size(), q = n / 4, e = n / 8, h = n / 2;
    double sum = 0.0;
    // Pairs each sample of the second eighth with the one half a period later; for this
    // antisymmetric wave |v - (-v)| / 2 = v. The loop covers q - e samples, which equals e when n
    // is a multiple of 8.
    for (int i = e; i < q; ++i)
        sum += 0.5 * std::fabs(v[i] - v[i + h]);
    // Fewer than 8 samples leave no second eighth to average.
    return e > 0 ? sum / e : 0.0;
}

QVector<double> offWave(const SurveyPlan &plan)
{
    QVector<double> wave(plan.offSampleCount(), 0.0);
    const int ramp = plan.offRampSamples();
    for (int i = 0; i < wave.size(); ++i) {
        // At i = offFallSample - 1, j is 0 and the level holds. With ramp 4 the samples after it
        // are 0.75 I, 0.5 I, 0.25 I, then 0 from j = 4 on.
        const int j = i - plan.offFallSample + 1; // samples into the fall
        if (j <= 0)
            wave[i] = plan.current;
        else if (j < ramp)
            wave[i] = plan.current * (1.0 - double(j) / ramp);
    }
    return wave;
}

void normalisedFall(const SurveyPlan &plan, double *startS, double *endS)
{
    // The knots match offWave: the level's last sample is offFallSample - 1 and zero is reached
    // ramp samples later, both shifted so that 0 s is the detected turn-off.
    const double offS = offTime(plan) * 1e-6;
    *startS = (plan.offFallSample - 1) / plan.offFs - offS;
    *endS = (plan.offFallSample - 1 + plan.offRampSamples()) / plan.offFs - offS;
}

int settledSample(const QVector<double> &w)
{
    const int n = w.size();
    if (n <= 5)
        return -1;
    QVector<double> s(n);
    // Each smoothed value averages the raw sample with up to four earlier smoothed values, not raw
    // ones; the first four divide by i + 1 because fewer exist.
    for (int i = 0; i < n; ++i) {
        double sum = w[i];
        const int from = i < 4 ? 0 : i - 4;
        for (int j = from; j < i; ++j)
            sum += s[j];
        s[i] = sum / (i < 4 ? i + 1 : 5);
    }
    QVector<double> d(n, 0.0);
    for (int i = 1; i < n; ++i)
        d[i] = s[i] - s[i - 1];
    // i stops at n - 6 so that j reaches at most n - 2; d[0] is 0, so a run from the start tests
    // only the levels there.
    for (int i = 0; i <= n - 6; ++i) {
        bool settled = true;
        for (int j = i; j <= i + 4 && settled; ++j)
            settled = std::fabs(d[j]) <= 0.05 && std::fabs(s[j]) <= 0.3;
        if (settled)
            return i;
    }
    return -1;
}

double offTime(const SurveyPlan &plan)
{
    const int i = settledSample(offWave(plan));
    // The +2 is the workstation's placement after the settled index; with offFs at 1 MHz, index
    // 500 gives 502 us.
    return i < 0 ? 0.0 : (i + 2) * 1000.0 * 1000.0 / plan.offFs;
}

QVector<double> decayTimes(const SurveyPlan &plan, int n)
{
    // Integer multiples k of 1.6 us survive the workstation's re-basing onto
    // the 1.6 us grid unchanged, so the processed times equal these times.
    QVector<double> times;
    times.reserve(n);
    // recordEnd 20000 us gives kEnd 12500; the floor of 2 keeps log(kEnd) positive.
    const double kEnd = std::max(2.0, plan.recordEnd / 1.6);
    long long previous = 0;
    for (int j = 0; j < n; ++j) {
        const double logK = n > 1 ? std::log(kEnd) * j / (n - 1) : 0.0;
        // Rounding repeats small k at early times (1, 1, 1, ...); previous + 1 turns these into 1,
        // 2, 3, so early times step by 1.6 us until the log spacing grows beyond one step.
        const long long k = std::max(previous + 1, std::llround(std::exp(logK)));
        times.append(1.6 * double(k));
        previous = k;
    }
    return times;
}

} // namespace SurveyWaveforms
