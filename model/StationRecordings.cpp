// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationRecordings.h"

#include "ArrayCodec.h"
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "Data_Point.h"
#include "Data_Sample.h"
#include "KIVO_Collection.h"
#include "WindowTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Channel times are window table entries copied through the stored arrays:
// equal up to rounding at most.
bool sameChannelTime(double a, double b)
{
    // Uses a relative tolerance with a floor of 1. At b = 1000 µs the allowed difference is 1e-6
    // µs, and at b = 0.5 µs it is 1e-9 µs.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

// Fills the channel arrays from the windowed recording, using the sampling that matches the window
// table.
void windowed(const Data_CalcTimeWindow *timeWindow, WindowTable table, QVector<double> &times, QVector<double> &values)
{
    switch (table) {
    case WindowTable::OV18:
        timeWindow->sampleOV18(times, values);
        break;
    case WindowTable::Log10:
        timeWindow->sampleLog10(times, values);
        break;
    case WindowTable::Log20:
        timeWindow->sampleLog20(times, values);
        break;
    }
}

} // namespace

StationRecordings::StationRecordings(const Data_Calc *calc, const Data_CalcTimeWindow *timeWindow)
    : m_calc(calc)
    , m_timeWindow(timeWindow)
{
}

void StationRecordings::setCalibration(const QVector<double> &calTimes, const QVector<double> &calValues)
{
    m_calTimes = calTimes;
    m_calValues = calValues;
}

// Clears all earlier state first, so a failed read leaves nothing from the previous point. The
// stored channels are read even without samples. The result is still false when the point has no
// recordings.
bool StationRecordings::read(Data_Point *point)
{
    m_records.clear();
    m_recordings.clear();
    for (QVector<double> &times : m_storedTimes)
        times.clear();
    m_calibrate = false;
    m_stationOffTimeUs = 0.0;
    if (!point || !m_calc || !m_timeWindow)
        return false;

    KIVO_Collection<Data_Sample> *samples = point->refDataSample();
    // Without sample rows the stored channels are still read.
    if (samples) {
        for (Data_Sample *sample : *samples) {
            // Arrays read here are dropped again: a survey's waveforms do not
            // stay in memory because someone looked at a station.
            const bool held = sample->holdsStoredLazyColumns();
            // Lazy columns are loaded only when they were not already held. Only those loaded here
            // are released, so arrays held by someone else stay.
            if (!held)
                sample->update();
            Recording recording;
            recording.sampleId = sample->id();
            recording.startTime = sample->startTime();
            recording.currentA = sample->GetSendCurrent();
            recording.offTimeUs = sample->GetOffTime();
            recording.used = sample->use() != 0;
            recording.offWave = ArrayCodec::decode(sample->dataSoff());
            recording.offFs = sample->sampleOffFs();
            const SampleRecord record = sample->GetRecord();
            recording.valueCount = record.values.size();
            m_records.append(record);
            m_recordings.append(recording);
            if (!held)
                sample->releaseLazyColumns();
        }
    }

    for (const WindowTable table : kWindowTables) {
        QVector<double> values, raw;
        const int mode = storedValue(table);
        // Fills m_storedTimes at each table's stored mode value, the same index storedChannelTimes
        // reads.
        point->GetChannelData(mode, values, m_storedTimes[mode], raw, -std::numeric_limits<double>::infinity());
    }
    // Calibration applies only when the point is marked calibrated and the calibration times and
    // values are equally long and usable.
    m_calibrate = point->isCalibrated() == 1 && m_calTimes.size() == m_calValues.size()
                  && Data_Calc::isUsableCalibration(m_calTimes, m_calValues);

    prepare();
    return !m_recordings.isEmpty();
}

int StationRecordings::usedCount() const
{
    return int(std::count_if(m_recordings.cbegin(), m_recordings.cend(),
                             [](const Recording &r) { return r.used; }));
}

void StationRecordings::setUsed(int index, bool used)
{
    // An out-of-range index or an unchanged flag changes nothing. Any other change calls prepare
    // again, because the common length and the turn-off time depend on which recordings are used.
    if (index < 0 || index >= m_recordings.size() || m_recordings.at(index).used == used)
        return;
    m_recordings[index].used = used;
    prepare();
}

// Derives the station's turn-off time as the mean over the used recordings, for example (10 + 14)
// / 2 = 12 µs. When no recording is used, the mean is taken over all recordings. The common length
// is the shortest values or times array among the used recordings.
void StationRecordings::prepare()
{
    // The common length and the turn-off time come from the used recordings,
    // in collection order, as the station's mean turn-off time does.
    int common = std::numeric_limits<int>::max();
    int firstUsed = -1;
    double offSum = 0.0;
    int offCount = 0;
    for (int i = 0; i < m_recordings.size(); ++i) {
        if (!m_recordings.at(i).used)
            continue;
        if (firstUsed < 0)
            firstUsed = i;
        const SampleRecord &record = m_records.at(i);
        common = std::min({common, int(record.values.size()), int(record.times.size())});
        offSum += m_recordings.at(i).offTimeUs;
        ++offCount;
    }
    if (offCount == 0) {
        for (const Recording &recording : qAsConst(m_recordings)) {
            offSum += recording.offTimeUs;
            ++offCount;
        }
    }
    m_stationOffTimeUs = offCount > 0 ? offSum / offCount : 0.0;

    // Every recording, used or not, is cut to the common length and given the first used
    // recording's times, so all share one time axis. When none is used, each keeps its own length
    // and times.
    for (int i = 0; i < m_recordings.size(); ++i) {
        const SampleRecord &record = m_records.at(i);
        int n = std::min(record.values.size(), record.times.size());
        const QVector<double> *times = &record.times;
        if (firstUsed >= 0) {
            n = std::min(n, common);
            times = &m_records.at(firstUsed).times;
        }
        Recording &recording = m_recordings[i];
        recording.values = record.values.mid(0, n);
        recording.timesUs = times->mid(0, n);
        // Each recording's decay is prepared with the station's mean turn-off time, then
        // calibrated with that recording's own current.
        m_calc->prepareDecay(recording.values, recording.timesUs, m_stationOffTimeUs);
        if (m_calibrate)
            m_calc->applyCalibration(recording.currentA, recording.values, recording.timesUs, m_calTimes,
                                     m_calValues);
    }
}

// Stacks copies of the used records cut to their common length, then prepares the result like a
// single recording. Calibration here gets a current of 0.0, not a recording's current. Without
// used recordings, both outputs stay empty.
void StationRecordings::stack(QVector<double> &timesUs, QVector<double> &values) const
{
    timesUs.clear();
    values.clear();
    QList<SampleRecord> used;
    int common = std::numeric_limits<int>::max();
    for (int i = 0; i < m_recordings.size(); ++i) {
        if (!m_recordings.at(i).used)
            continue;
        used.append(m_records.at(i));
        common = std::min({common, int(m_records.at(i).values.size()), int(m_records.at(i).times.size())});
    }
    if (used.isEmpty())
        return;
    // Every stacked value is a mean of all used recordings.
    for (SampleRecord &record : used) {
        record.values.resize(common);
        record.times.resize(common);
    }
    m_calc->stackRecords(used, values, timesUs);
    m_calc->prepareDecay(values, timesUs, m_stationOffTimeUs);
    if (m_calibrate)
        m_calc->applyCalibration(0.0, values, timesUs, m_calTimes, m_calValues);
}

void StationRecordings::channels(int index, int mode, QVector<double> &timesUs, QVector<double> &values) const
{
    timesUs.clear();
    values.clear();
    WindowTable table;
    // An out-of-range index or a mode that names no window table gives empty arrays.
    if (index < 0 || index >= m_recordings.size() || !windowTableFromStored(mode, &table))
        return;
    timesUs = m_recordings.at(index).timesUs;
    values = m_recordings.at(index).values;
    windowed(m_timeWindow, table, timesUs, values);
}

QVector<double> StationRecordings::storedChannelTimes(int mode) const
{
    WindowTable table;
    return windowTableFromStored(mode, &table) ? m_storedTimes[storedValue(table)] : QVector<double>();
}

QVector<double> StationRecordings::standardErrors(int mode) const
{
    return standardErrors(mode, storedChannelTimes(mode));
}

// Gives the standard error of the mean at each requested channel time, computed over the used
// recordings whose windowed channels have that time and a finite value. With n values, the error
// is sqrt(sum of (v - mean)^2 / (n - 1) / n). The values 1, 2, 3 give sqrt(2 / 2 / 3) ≈ 0.577. The
// result has one entry per channel time. Times with fewer than two values stay NaN, and fewer than
// two used recordings give an empty vector.
QVector<double> StationRecordings::standardErrors(int mode, const QVector<double> &channelTimesUs) const
{
    WindowTable table;
    if (!windowTableFromStored(mode, &table) || usedCount() < 2)
        return {};

    QVector<QVector<double>> recordingTimes;
    QVector<QVector<double>> recordingValues;
    for (int i = 0; i < m_recordings.size(); ++i) {
        if (!m_recordings.at(i).used)
            continue;
        QVector<double> times, values;
        channels(i, mode, times, values);
        recordingTimes.append(times);
        recordingValues.append(values);
    }

    QVector<double> errors(channelTimesUs.size(), kNaN);
    QVector<double> sample;
    for (int j = 0; j < channelTimesUs.size(); ++j) {
        const double t = channelTimesUs.at(j);
        sample.clear();
        for (int r = 0; r < recordingTimes.size(); ++r) {
            const QVector<double> &times = recordingTimes.at(r);
            // Matches each channel time with the tolerance of sameChannelTime, not exact equality.
            // A recording without this time adds nothing to the gate.
            const auto at = std::find_if(times.cbegin(), times.cend(),
                                         [t](double channelTime) { return sameChannelTime(channelTime, t); });
            if (at == times.cend())
                continue;
            const double v = recordingValues.at(r).at(int(at - times.cbegin()));
            if (std::isfinite(v))
                sample.append(v);
        }
        const int n = sample.size();
        if (n < 2)
            continue;
        double mean = 0.0;
        for (double v : qAsConst(sample))
            mean += v;
        mean /= n;
        double squares = 0.0;
        for (double v : qAsConst(sample))
            squares += (v - mean) * (v - mean);
        errors[j] = std::sqrt(squares / (n - 1) / n);
    }
    return errors;
}
