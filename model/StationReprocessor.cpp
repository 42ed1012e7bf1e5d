// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationReprocessor.h"

#include "Data_Calc.h"
#include "Data_Point.h"
#include "Data_Project.h"
#include "Data_Sample.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "StationChannelState.h"

#include <limits>

StationReprocessor::StationReprocessor(Data_Calc *calc, Data_CalcTimeWindow *timeWindow)
    : m_calc(calc)
    , m_timeWindow(timeWindow)
{
}

// Keeps copies of the curve; loadProjectCalibration overwrites both, and reprocess hands whichever
// was set last to PointProcessor.
void StationReprocessor::setCalibration(const QVector<double> &calTimes, const QVector<double> &calValues)
{
    m_calTimes = calTimes;
    m_calValues = calValues;
}

// The curve and number are cleared first, so a null session or missing Data_Calc returns
// CalibrationMissing with nothing left from an earlier load. The number comes from the first
// project in the session's collection, or is an empty QString when there is none, and
// Data_Calc::loadCalibration gets it unchanged.
int StationReprocessor::loadProjectCalibration(LibKIVO *session)
{
    m_calTimes.clear();
    m_calValues.clear();
    m_calibrateNo.clear();
    if (!session || !m_calc)
        return Data_Calc::CalibrationMissing;
    KIVO_Collection<Data_Project> projects(session);
    m_calibrateNo = projects.isEmpty() ? QString() : (*projects.begin())->calibrateNo();
    return m_calc->loadCalibration(m_calTimes, m_calValues, m_calibrateNo);
}

// Nothing is written when the point or either engine is missing or the station is a time series.
// The channel state is captured before any write, so a processing that does not succeed can be put
// back.
PointProcessor::Outcome StationReprocessor::reprocess(Data_Point *point, const QMap<int, int> &sampleUse) const
{
    if (!point || !m_calc || !m_timeWindow || point->kind() == StationKind::TimeSeries)
        return PointProcessor::NotDue;
    LibKIVO *session = point->session();
    const StationChannelState before = StationChannelState::capture(point);

    // One transaction, unless the caller runs one already.
    const bool ownTransaction = session && session->transaction();
    // A sample is written only when sampleUse names it and its flag differs, so unchanged samples
    // cause no commit.
    KIVO_Collection<Data_Sample> *samples = point->refDataSample();
    if (samples) {
        for (Data_Sample *sample : *samples) {
            const auto use = sampleUse.constFind(sample->id());
            if (use != sampleUse.cend() && sample->use() != *use) {
                sample->setUse(*use);
                sample->commit();
            }
        }
    }
    // Due and uncalibrated, as a station the first open has not reached.
    point->setIsSampled(0);
    point->setIsCalibrated(-1);

    PointProcessor processor(m_calc, m_timeWindow);
    processor.setCalibration(m_calTimes, m_calValues);
    // Any outcome but Processed restores the captured channel state. The commit below runs
    // whatever the outcome, but only when this call opened the transaction; a null session opens
    // none.
    const PointProcessor::Outcome outcome = processor.process(point);
    if (outcome != PointProcessor::Processed)
        before.restoreInto(point);
    if (ownTransaction)
        session->commit();
    return outcome;
}

// The channels are read with a time cut of minus infinity, so every stored channel is compared. A
// channel counts as edited when its stored value differs from its RAW value at the same index, and
// only indices present in both arrays are compared.
int StationReprocessor::editedChannelCount(const Data_Point &point, int mode)
{
    QVector<double> values, times, raw;
    point.GetChannelData(mode, values, times, raw, -std::numeric_limits<double>::infinity());
    int edited = 0;
    for (int i = 0; i < values.size() && i < raw.size(); ++i) {
        if (values.at(i) != raw.at(i))
            ++edited;
    }
    return edited;
}

int StationReprocessor::editedChannelCount(const Data_Point &point)
{
    // Sum over the three time-window modes, 0, 1 and 2.
    return editedChannelCount(point, 0) + editedChannelCount(point, 1) + editedChannelCount(point, 2);
}
