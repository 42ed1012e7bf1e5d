// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// Measures an operation and its floor side by side: the two run alternately,
// so a load change on the machine hits both, and the fastest run of each is
// kept (the least disturbed one).
class BenchTimer
{
public:
    struct Pair {
        double seconds = 0.0;      // fastest run of the operation
        double floorSeconds = 0.0; // fastest run of the floor
        double ratio() const { return floorSeconds > 0.0 ? seconds / floorSeconds : 0.0; }
    };

    // prepare runs untimed before every timed run of the operation (for
    // example to lay down a fresh copy of a project file).
    static Pair measure(int repetitions, const std::function<void()> &operation,
                        const std::function<void()> &floor,
                        const std::function<void()> &prepare = {});

    // Fastest of repetitions timed runs.
    static double fastest(int repetitions, const std::function<void()> &operation,
                          const std::function<void()> &prepare = {});
};

// One reported figure: its measured value, its floor and the allowed ratio.
struct BenchFigure {
    QString name;
    double value = 0.0;
    double floor = 0.0;
    double target = 0.0;
    QString unit;     // "ms" or "MB"
    QString comment;  // what the floor is

    // A timed figure in milliseconds from a measured pair.
    static BenchFigure timed(const QString &name, const BenchTimer::Pair &pair, double target,
                             const QString &comment);

    double ratio() const { return floor > 0.0 ? value / floor : 0.0; }
    bool met() const { return ratio() <= target; }
    // name: value unit, floor floor unit, ratio r (target <= t) met/MISSED -- comment
    QString line() const;
};
