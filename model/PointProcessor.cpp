// SPDX-License-Identifier: GPL-3.0-or-later
#include "PointProcessor.h"

#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Point.h"
#include "HeapTuning.h"
#include "SampleRowReader.h"
#include "TEMSampleMODES.h"

#include <QDebug>

PointProcessor::PointProcessor(Data_Calc *calc, Data_CalcTimeWindow *timeWindow)
    : m_calc(calc)
    , m_timeWindow(timeWindow)
{
    // Every station allocates and frees some hundred kilobytes of arrays.
    HeapTuning::keepFreedMemoryForReuse();
}

void PointProcessor::setCalibration(const QVector<double> &calTimes, const QVector<double> &calValues)
{
    m_calTimes = calTimes;
    m_calValues = calValues;
}

bool PointProcessor::hasUsableCalibration() const
{
    // A station is marked calibrated only when the curve really corrects it;
    // an unusable file leaves it due, so a repaired file still calibrates it.
    return m_calTimes.size() == m_calValues.size() && Data_Calc::isUsableCalibration(m_calTimes, m_calValues);
}

bool PointProcessor::isDue(const Data_Point &point)
{
    return point.isSampled() != 1 && point.kind() != StationKind::TimeSeries;
}

namespace {

// Reading a station loads the waveforms of its samples, which the sample
// objects would keep until the project is closed: on a large survey that is
// most of the file in memory. The samples drop them once the station is done
// and read them again if anything asks later.
class WaveformRelease
{
public:
    explicit WaveformRelease(Data_Point *point) : m_point(point) {}
    ~WaveformRelease()
    {
        KIVO_Collection<Data_Sample> *samples = m_point->refDataSample();
        if (!samples)
            return;
        for (Data_Sample *sample : *samples)
            sample->releaseLazyColumns();
    }
    WaveformRelease(const WaveformRelease &) = delete;
    WaveformRelease &operator=(const WaveformRelease &) = delete;

private:
    Data_Point *m_point;
};

} // namespace

PointProcessor::Outcome PointProcessor::process(Data_Point *point, double lineName) const
{
    if (!point || !m_calc || !m_timeWindow || !isDue(*point))
        return NotDue;

    // Each sample row is read once, arrays included; the operations below
    // use the arrays in memory. Rows read ahead are taken as they are; a
    // station the reader could not read is read here.
    if (m_rowReader) {
        const SampleRowReader::Station station = m_rowReader->take(point->id());
        if (station.ok)
            point->adoptSampleRows(station.rows);
    }
    point->refDataSampleWithArrays();
    const WaveformRelease release(point);

    const double current = point->GetMeanCurrent();
    const double offTime = point->GetMeanOffTime();

    const QList<SampleRecord> records = point->GetRecvData();
    if (records.isEmpty())
        return NoRecords;

    point->commit();

    QVector<double> values;
    QVector<double> times;
    m_calc->stackRecords(records, values, times);
    if (values.isEmpty() || times.isEmpty())
        return EmptyCurve;

    m_calc->prepareDecay(values, times, offTime);

    // Calibration is applied once in a station's life: -1 marks it as due.
    if (point->isCalibrated() == -1 && hasUsableCalibration()) {
        m_calc->applyCalibration(current, values, times, m_calTimes, m_calValues);
        point->setIsCalibrated(1);
        point->commit();
    }

    qDebug() << "线号" << lineName << "点号：" << point->name() << "关断时间: " << offTime;

    QVector<double> timesOV18 = times;
    QVector<double> valuesOV18 = values;
    m_timeWindow->sampleOV18(timesOV18, valuesOV18);
    QVector<double> timesLog10 = times;
    QVector<double> valuesLog10 = values;
    m_timeWindow->sampleLog10(timesLog10, valuesLog10);
    QVector<double> timesLog20 = times;
    QVector<double> valuesLog20 = values;
    m_timeWindow->sampleLog20(timesLog20, valuesLog20);

    point->SetChannelData(SAMPLE_OV18, valuesOV18, timesOV18);
    point->SetChannelData(SAMPLE_LOG10, valuesLog10, timesLog10);
    point->SetChannelData(SAMPLE_LOG20, valuesLog20, timesLog20);
    point->setIsSampled(1);
    point->commit();
    return Processed;
}
