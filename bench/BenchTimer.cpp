// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchTimer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace {

// Wall time of one call in seconds, from QElapsedTimer's nanosecond count.
double timeOnce(const std::function<void()> &operation)
{
    QElapsedTimer timer;
    timer.start();
    operation();
    return double(timer.nsecsElapsed()) * 1e-9;
}

} // namespace

BenchTimer::Pair BenchTimer::measure(int repetitions, const std::function<void()> &operation,
                                     const std::function<void()> &floor,
                                     const std::function<void()> &prepare)
{
    Pair best;
    best.seconds = std::numeric_limits<double>::infinity();
    best.floorSeconds = std::numeric_limits<double>::infinity();
    // At least one round runs even when repetitions <= 0, so the infinities are never returned.
    // Each round runs the floor, then prepare untimed, then the operation. The minimum of each is
    // kept separately, so the two bests may come from different rounds.
    for (int r = 0; r < std::max(1, repetitions); ++r) {
        best.floorSeconds = std::min(best.floorSeconds, timeOnce(floor));
        if (prepare)
            prepare();
        best.seconds = std::min(best.seconds, timeOnce(operation));
    }
    return best;
}

double BenchTimer::fastest(int repetitions, const std::function<void()> &operation,
                           const std::function<void()> &prepare)
{
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < std::max(1, repetitions); ++r) {
        if (prepare)
            prepare();
        // Like measure without a floor: prepare runs before each timed run and stays outside the
        // timing.
        best = std::min(best, timeOnce(operation));
    }
    return best;
}

QString BenchFigure::line() const
{
    // MB figures get one decimal and times get two, so 12.345 ms prints as 12.35.
    const int decimals = unit == QLatin1String("MB") ? 1 : 2;
    QString text = QStringLiteral("%1: %2 %3, floor %4 %3, ratio %5 (target <= %6) %7")
                       .arg(name)
                       .arg(value, 0, 'f', decimals)
                       .arg(unit)
                       .arg(floor, 0, 'f', decimals)
                       .arg(ratio(), 0, 'f', 2)
                       .arg(target, 0, 'f', 2)
                       .arg(met() ? QStringLiteral("met") : QStringLiteral("MISSED"));
    // The comment is appended after " -- " only when it is set.
    if (!comment.isEmpty())
        text += QStringLiteral(" -- ") + comment;
    return text;
}

BenchFigure BenchFigure::timed(const QString &name, const BenchTimer::Pair &pair, double target,
                               const QString &comment)
{
    BenchFigure figure;
    figure.name = name;
    // Pair holds seconds and figures report milliseconds, so 0.0123 s becomes 12.3 ms. The ratio
    // has no unit, so target applies unchanged.
    figure.value = pair.seconds * 1000.0;
    figure.floor = pair.floorSeconds * 1000.0;
    figure.target = target;
    figure.unit = QStringLiteral("ms");
    figure.comment = comment;
    return figure;
}
