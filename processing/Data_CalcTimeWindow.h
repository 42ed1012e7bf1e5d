// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVector>

// Reduces a prepared decay curve (times in microseconds after turn-off,
// ascending) to channel values: the mean of the samples in each window of one
// of three fixed, logarithmically spaced window tables. The tables are
// constant after construction.
class Data_CalcTimeWindow : public QObject
{
    Q_OBJECT

public:
    explicit Data_CalcTimeWindow(QObject *parent = nullptr);

    // Entries t of table with lower <= t <= upper, in table order.
    QVector<double> selectWindows(double lower, double upper, const QVector<double> &table) const;

    // Replace (times, values) by the channel times and channel values.
    void sampleOV18(QVector<double> &times, QVector<double> &values) const;
    void sampleLog10(QVector<double> &times, QVector<double> &values) const;
    void sampleLog20(QVector<double> &times, QVector<double> &values) const;

    const QVector<double> &windowsOV18() const { return m_windowsOV18; }
    const QVector<double> &windowsLog10() const { return m_windowsLog10; }
    const QVector<double> &windowsLog20() const { return m_windowsLog20; }

    // No sample earlier than this contributes to any channel (microseconds).
    static constexpr double MinChannelTime = 80.0;

private:
    void average(QVector<double> &times, QVector<double> &values, const QVector<double> &table,
                 bool upperBoundInclusive) const;

    QVector<double> m_windowsOV18;
    QVector<double> m_windowsLog10;
    QVector<double> m_windowsLog20;
};
