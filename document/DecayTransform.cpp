// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecayTransform.h"

#include "Data_Calc.h"
#include "DecayEdits.h"
#include "GridPattern.h"
#include "LineProcessor.h"

DecayTransform::DecayTransform(DecayEdits *edits, QObject *parent)
    : QObject(parent)
    , m_edits(edits)
    , m_calc(new Data_Calc(this))
{
    qRegisterMetaType<PointTransform>();
    connect(m_edits, &DecayEdits::changed, this, &DecayTransform::queue);
}

DecayTransform::~DecayTransform() = default;

void DecayTransform::showDecay(const StationDecay &decay)
{
    m_param = decay.param;
    m_current = decay.currentA;
    m_edits->reset(decay.timesUs, decay.values, decay.firstValues, decay.param.startTime);
    m_transformed = m_edits->values();
    // The station as loaded is inverted from its values as stored, sign included.
    const int n = std::min(decay.values.size(), decay.timesUs.size());
    emit pointTransformed(LineProcessor(m_calc).invertStation(decay.values.mid(0, n), decay.timesUs.mid(0, n),
                                                              m_current, m_param),
                          false);
}

void DecayTransform::showNeighbourhood(const SectionResult &section, double pointName)
{
    m_column = -1;
    m_sectionStale = false;
    m_times = section.times;
    m_names = section.names;
    m_offTimes = section.offTimes;
    // Rows as long as the stations named; a short row is padded with zeros.
    m_profile.resize(section.matrix.size());
    for (int i = 0; i < section.matrix.size(); ++i) {
        const QVector<double> &source = section.matrix.at(i);
        QVector<double> &row = m_profile[i];
        row.resize(m_names.size());
        for (int j = 0; j < m_names.size(); ++j)
            row[j] = j < source.size() ? source.at(j) : 0.0;
    }
    for (int j = 0; j < m_names.size(); ++j) {
        if (m_names.at(j) == pointName)
            m_column = j;
    }
}

void DecayTransform::queue()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &DecayTransform::followQueued, Qt::QueuedConnection);
}

// Changes that arrived while this step was queued are all in the buffer now:
// following the latest values follows them all.
void DecayTransform::followQueued()
{
    m_queued = false;
    if (m_edits->values() != m_transformed) {
        transformValues();
        updateProfileColumn();
    }
    if (m_sectionStale)
        regrid();
}

void DecayTransform::settle()
{
    transformValues();
    updateProfileColumn();
    queue();
}

void DecayTransform::transformValues()
{
    m_transformed = m_edits->values();
    emit pointTransformed(LineProcessor(m_calc).invertStation(m_transformed, m_edits->timesUs(), m_current, m_param),
                          true);
}

// The decay shows the channels from the start time on, and so do the
// profile's rows: channel i is the same window in both, so the values are
// written by index as far as both reach.
void DecayTransform::updateProfileColumn()
{
    if (m_column < 0)
        return;
    const QVector<double> &values = m_edits->values();
    bool changed = false;
    for (int i = 0; i < m_times.size() && i < values.size() && i < m_profile.size(); ++i) {
        if (m_column < m_profile.at(i).size() && m_profile.at(i).at(m_column) != values.at(i)) {
            m_profile[i][m_column] = values.at(i);
            changed = true;
        }
    }
    if (!changed)
        return;
    m_sectionStale = true;
    emit profileChanged(m_profile);
}

void DecayTransform::regrid()
{
    m_sectionStale = false;
    SectionResult section;
    section.matrix = m_profile;
    section.times = m_times;
    section.names = m_names;
    section.offTimes = m_offTimes;
    LineProcessor(m_calc).invertNeighbourhood(&section, m_current, m_param, FixedGrid, kGridLengthM);
    emit sectionGridded(section.grid, m_param);
}
