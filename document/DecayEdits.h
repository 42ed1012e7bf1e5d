// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVector>

// The shown station's channel values as edited, part of its unsaved edit:
// the times (microseconds, from the view's start time on), the first-extracted
// values, the values as the station was shown (magnitudes: a logarithmic
// chart cannot hold a negative value) and the values now. Changed by the
// drags and their undo (DecayEditCommand), written by Save. GUI-free; GUI
// thread.
class DecayEdits : public QObject
{
    Q_OBJECT

public:
    explicit DecayEdits(QObject *parent = nullptr);

    // A station is shown: its values become both the loaded and the current
    // ones (stored as magnitudes); no signal.
    void reset(const QVector<double> &timesUs = {}, const QVector<double> &values = {},
               const QVector<double> &firstValues = {}, double startTimeUs = 0.0);

    const QVector<double> &timesUs() const { return m_times; }
    const QVector<double> &values() const { return m_values; }
    const QVector<double> &loadedValues() const { return m_loaded; }
    const QVector<double> &firstValues() const { return m_first; }
    double startTimeUs() const { return m_startTimeUs; }
    // Channel values that differ from those the station was shown with.
    int editedCount() const;

    // An edit or its undo: emits changed() when the values differ. Values
    // of another length than the shown channels are refused.
    void setValues(const QVector<double> &values);

signals:
    void changed(const QVector<double> &values);

private:
    QVector<double> m_times;
    QVector<double> m_values;
    QVector<double> m_loaded;
    QVector<double> m_first;
    double m_startTimeUs = 0.0;
};
