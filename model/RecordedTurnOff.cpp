// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordedTurnOff.h"

#include <algorithm>
#include <cmath>

namespace
{

// A fall at full resolution: times in us after the turn-off time, the
// normalised current at each (1 first, 0 last).
struct DenseFall {
    QVector<double> timesUs;
    QVector<double> current;
};

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0.0;
    const int h = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + h, v.end());
    const double upper = v[h];
    if (v.size() % 2 == 1)
        return upper;
    return 0.5 * (upper + *std::max_element(v.begin(), v.begin() + h));
}

// Robust standard deviation: 1.4826 times the median absolute deviation
// (the factor makes it consistent for Gaussian noise).
double robustSigma(const QVector<double> &v, double centre)
{
    QVector<double> d;
    d.reserve(v.size());
    for (double x : v)
        d.append(std::fabs(x - centre));
    return 1.4826 * median(d);
}

RecordedTurnOff::Result failed(const QString &why)
{
    RecordedTurnOff::Result r;
    r.problem = why;
    return r;
}

// Finds the fall of one waveform; false with *problem set when there is none.
bool denseFall(const QVector<double> &w, double sampleHz, double offTimeUs, DenseFall *fall, QString *problem)
{
    const int n = w.size();
    if (n < 8) {
        *problem = QStringLiteral("no turn-off waveform recorded");
        return false;
    }
    if (!(std::isfinite(sampleHz) && sampleHz > 0.0)) {
        *problem = QStringLiteral("the turn-off waveform has no sampling rate");
        return false;
    }
    if (!(std::isfinite(offTimeUs) && offTimeUs > 0.0)) {
        *problem = QStringLiteral("no turn-off time was detected");
        return false;
    }
    for (double x : w) {
        if (!std::isfinite(x)) {
            *problem = QStringLiteral("the turn-off waveform holds values that are not numbers");
            return false;
        }
    }
    const double dtUs = 1e6 / sampleHz;

    // The current is off after the detected time (the detector found the
    // monitor settled there): its level and noise come from those samples.
    const int k0 = std::min(n, std::max(0, int(std::ceil(offTimeUs / dtUs - 1e-9))));
    if (n - k0 < 3) {
        *problem = QStringLiteral("the fall does not end within the turn-off waveform");
        return false;
    }
    const QVector<double> tail = w.mid(k0);
    const double zero = median(tail);
    const double noise = robustSigma(tail, zero);

    const auto [lo, hi] = std::minmax_element(w.cbegin(), w.cend());
    if (*hi - *lo <= 0.0) {
        *problem = QStringLiteral("the turn-off waveform is flat: no fall");
        return false;
    }
    // The on-level: the largest excursion from zero before the detected time.
    const int searchEnd = std::max(1, std::min(n, k0));
    int peak = 0;
    for (int k = 1; k < searchEnd; ++k) {
        if (std::fabs(w[k] - zero) > std::fabs(w[peak] - zero))
            peak = k;
    }
    const double amplitude = w[peak] - zero;
    if (!(std::fabs(amplitude) > 10.0 * noise) || std::fabs(amplitude) <= 1e-12 * (*hi - *lo)) {
        *problem = noise > 0.0 ? QStringLiteral("the turn-off waveform is noise only: no fall stands out")
                               : QStringLiteral("the turn-off waveform is flat: no fall");
        return false;
    }
    QVector<double> u(n);
    for (int k = 0; k < n; ++k)
        u[k] = (w[k] - zero) / amplitude;

    // The fall: the last downward crossing of half the level before the
    // detected time (or the first one after it).
    int half = -1;
    for (int k = 1; k < n; ++k) {
        if (u[k - 1] >= 0.5 && u[k] < 0.5) {
            if (k <= k0 || half < 0)
                half = k;
            if (k > k0)
                break;
        }
    }
    if (half < 0) {
        *problem = QStringLiteral("the current never falls in the turn-off waveform");
        return false;
    }
    // The level before the fall: the run of samples above half the level
    // that ends at the crossing.
    int runStart = half - 1;
    while (runStart > 0 && u[runStart - 1] >= 0.5)
        --runStart;
    if (half - runStart < 3) {
        *problem = QStringLiteral("the turn-off waveform starts inside the fall: no level before it");
        return false;
    }
    // Its level: the median of the run's first half, away from the fall.
    const QVector<double> run = u.mid(runStart, half - runStart);
    const double level = median(run.mid(0, std::max(1, run.size() / 2)));
    // A level is flat where it begins; a run that begins above it and keeps
    // falling is the fall itself, cut by the start of the record.
    const double early = (run[0] + run[1] + run[2]) / 3.0;
    if (std::fabs(early / level - 1.0) > std::max(0.05, 8.0 * noise / std::fabs(amplitude * level))) {
        *problem = QStringLiteral("the turn-off waveform starts inside the fall: no level before it");
        return false;
    }
    // A level held at the recorder's limit while the off-time is noisy: the
    // monitor was clipped and the level is not the current's.
    const double extreme = amplitude > 0 ? *hi : *lo;
    int atExtreme = 0;
    for (int k = runStart; k < half; ++k)
        atExtreme += w[k] == extreme ? 1 : 0;
    const bool noisy = noise > 1e-4 * std::fabs(amplitude);
    if (noisy && atExtreme >= 3 && robustSigma(run.mid(0, std::max(1, run.size() / 2)), level) == 0.0) {
        *problem = QStringLiteral("the turn-off waveform is clipped: its level sits at the recorder's limit");
        return false;
    }
    for (double &x : u)
        x /= level;

    // Start and end against a threshold above the noise, on a five-sample
    // running mean when there is noise.
    QVector<double> s = u;
    if (noisy) {
        for (int k = 0; k < n; ++k) {
            const int a = std::max(0, k - 2), b = std::min(n - 1, k + 2);
            double sum = 0.0;
            for (int j = a; j <= b; ++j)
                sum += u[j];
            s[k] = sum / (b - a + 1);
        }
    }
    const double relNoise = noise / std::fabs(amplitude * level);
    const double tol = noisy ? std::max(0.01, 4.0 * relNoise / std::sqrt(5.0)) : 1e-3;
    int start = half - 1;
    while (start > runStart && s[start] < 1.0 - tol)
        --start;
    int end = half;
    while (end < n && s[end] > tol)
        ++end;
    if (end >= n) {
        *problem = QStringLiteral("the fall does not end within the turn-off waveform");
        return false;
    }
    fall->timesUs.clear();
    fall->current.clear();
    for (int k = start; k <= end; ++k) {
        fall->timesUs.append(k * dtUs - offTimeUs);
        fall->current.append(k == start ? 1.0 : k == end ? 0.0 : u[k]);
    }
    return true;
}

// Current of a dense fall at t: 1 before, 0 after, linear between knots.
double currentAt(const DenseFall &f, double t)
{
    if (t <= f.timesUs.first())
        return 1.0;
    if (t >= f.timesUs.last())
        return 0.0;
    const int k = int(std::upper_bound(f.timesUs.cbegin(), f.timesUs.cend(), t) - f.timesUs.cbegin());
    const double t0 = f.timesUs[k - 1], t1 = f.timesUs[k];
    const double w = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
    return f.current[k - 1] + w * (f.current[k] - f.current[k - 1]);
}

// At most MaxKnots knots, evenly spread over the samples; an inner knot is
// the mean of the samples around it, which also quiets the noise.
RecordedTurnOff::Result decimated(const DenseFall &f)
{
    const int n = f.timesUs.size();
    const int m = std::min(n, RecordedTurnOff::MaxKnots);
    RecordedTurnOff::Result r;
    const double spacing = double(n - 1) / (m - 1);
    const int h = std::max(0, int(std::floor(spacing / 2.0)));
    for (int j = 0; j < m; ++j) {
        const int k = int(std::lround(j * spacing));
        double c = f.current[k];
        if (j > 0 && j < m - 1 && h > 0) {
            const int a = std::max(1, k - h), b = std::min(n - 2, k + h);
            double sum = 0.0;
            for (int i = a; i <= b; ++i)
                sum += f.current[i];
            c = sum / (b - a + 1);
        }
        r.waveform.timesS.push_back(f.timesUs[k] * 1e-6);
        r.waveform.current.push_back(c);
    }
    r.fallUs = f.timesUs.last() - f.timesUs.first();
    return r;
}

} // namespace

RecordedTurnOff::Result RecordedTurnOff::fromWave(const QVector<double> &wave, double sampleHz,
                                                  double offTimeUs)
{
    return fromRecordings({Recording{wave, sampleHz}}, offTimeUs);
}

RecordedTurnOff::Result RecordedTurnOff::fromRecordings(const QVector<Recording> &recordings,
                                                        double offTimeUs)
{
    QVector<DenseFall> falls;
    QString firstProblem;
    for (const Recording &rec : recordings) {
        DenseFall f;
        QString problem;
        if (denseFall(rec.wave, rec.sampleHz, offTimeUs, &f, &problem))
            falls.append(f);
        else if (firstProblem.isEmpty())
            firstProblem = problem;
    }
    if (falls.isEmpty())
        return failed(firstProblem.isEmpty() ? QStringLiteral("no turn-off waveform recorded")
                                             : firstProblem);
    if (falls.size() == 1)
        return decimated(falls.first());

    // The mean of the falls on the union of their sample times.
    QVector<double> grid;
    for (const DenseFall &f : qAsConst(falls))
        grid += f.timesUs;
    std::sort(grid.begin(), grid.end());
    DenseFall mean;
    for (double t : qAsConst(grid)) {
        if (!mean.timesUs.isEmpty() && t - mean.timesUs.last() < 1e-9)
            continue;
        double c = 0.0;
        for (const DenseFall &f : qAsConst(falls))
            c += currentAt(f, t);
        mean.timesUs.append(t);
        mean.current.append(c / falls.size());
    }
    return decimated(mean);
}
