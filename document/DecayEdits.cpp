// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecayEdits.h"

#include <cmath>

DecayEdits::DecayEdits(QObject *parent) : QObject(parent) {}

void DecayEdits::reset(const QVector<double> &timesUs, const QVector<double> &values,
                       const QVector<double> &firstValues, double startTimeUs)
{
    // Times and values are cut to the shorter list; firstValues is kept at its own length.
    const int n = std::min(timesUs.size(), values.size());
    m_times = timesUs.mid(0, n);
    m_values.clear();
    m_values.reserve(n);
    for (int i = 0; i < n; ++i)
        m_values.append(std::fabs(values.at(i)));
    // The loaded copy holds the same magnitudes, so editedCount() starts at zero.
    m_loaded = m_values;
    m_first = firstValues;
    m_startTimeUs = startTimeUs;
}

int DecayEdits::editedCount() const
{
    int edited = 0;
    for (int i = 0; i < m_values.size() && i < m_loaded.size(); ++i) {
        if (m_values.at(i) != m_loaded.at(i))
            ++edited;
    }
    return edited;
}

void DecayEdits::setValues(const QVector<double> &values)
{
    // Equal values emit nothing, and a list of another length changes nothing.
    if (values.size() != m_values.size() || values == m_values)
        return;
    m_values = values;
    emit changed(m_values);
}
