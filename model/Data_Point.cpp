// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_Point.h"

#include "ArrayCodec.h"
#include "Data_Calc.h"
#include "WindowTable.h"

Data_Point::Data_Point(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

Data_Point::~Data_Point() = default;

// Each setter stores the value and records the stored column name, as declared in Q_PROPERTY,
// through dataChange.
void Data_Point::setName(double value)
{
    m_name = value;
    dataChange(QStringLiteral("NAME"));
}

void Data_Point::setUse(int value)
{
    m_use = value;
    dataChange(QStringLiteral("USE"));
}

void Data_Point::setNote(const QString &value)
{
    m_note = value;
    dataChange(QStringLiteral("NOTE"));
}

void Data_Point::setType(int value)
{
    m_type = value;
    dataChange(QStringLiteral("TYPE"));
}

void Data_Point::setIsSampled(int value)
{
    m_isSampled = value;
    dataChange(QStringLiteral("IsSampled"));
}

void Data_Point::setIsCalibrated(int value)
{
    m_isCalibrated = value;
    dataChange(QStringLiteral("IsCalibrated"));
}

void Data_Point::setDataLineId(int value)
{
    m_dataLineId = value;
    dataChange(QStringLiteral("Data_LineID"));
}

void Data_Point::setDataRecvOv18(const QByteArray &value)
{
    m_dataRecvOv18 = value;
    dataChange(QStringLiteral("DATA_RECV_OV18"));
}

void Data_Point::setDataRecvOv18Raw(const QByteArray &value)
{
    m_dataRecvOv18Raw = value;
    dataChange(QStringLiteral("DATA_RECV_OV18RAW"));
}

void Data_Point::setDataTimeRecvOv18(const QByteArray &value)
{
    m_dataTimeRecvOv18 = value;
    dataChange(QStringLiteral("DATA_TIMERECV_OV18"));
}

void Data_Point::setDataRecvLog10(const QByteArray &value)
{
    m_dataRecvLog10 = value;
    dataChange(QStringLiteral("DATA_RECV_LOG10"));
}

void Data_Point::setDataRecvLog10Raw(const QByteArray &value)
{
    m_dataRecvLog10Raw = value;
    dataChange(QStringLiteral("DATA_RECV_LOG10RAW"));
}

void Data_Point::setDataTimeRecvLog10(const QByteArray &value)
{
    m_dataTimeRecvLog10 = value;
    dataChange(QStringLiteral("DATA_TIMERECV_LOG10"));
}

void Data_Point::setDataRecvLog20(const QByteArray &value)
{
    m_dataRecvLog20 = value;
    dataChange(QStringLiteral("DATA_RECV_LOG20"));
}

void Data_Point::setDataRecvLog20Raw(const QByteArray &value)
{
    m_dataRecvLog20Raw = value;
    dataChange(QStringLiteral("DATA_RECV_LOG20RAW"));
}

void Data_Point::setDataTimeRecvLog20(const QByteArray &value)
{
    m_dataTimeRecvLog20 = value;
    dataChange(QStringLiteral("DATA_TIMERECV_LOG20"));
}

// The first of the two accessors called after a reset decides the load mode, here without the lazy
// array columns. Later calls return that same collection until the next resetRefDataSample.
KIVO_Collection<Data_Sample> *Data_Point::refDataSample()
{
    db_ref();
    if (!m_samples && m_samplesDue)
        loadSamples(KIVO_Collection<Data_Sample>::SkipLazyColumns);
    return m_samples.get();
}

// Same as refDataSample, but a first load also reads the lazy array columns.
KIVO_Collection<Data_Sample> *Data_Point::refDataSampleWithArrays()
{
    db_ref();
    if (!m_samples && m_samplesDue)
        loadSamples(KIVO_Collection<Data_Sample>::WithLazyColumns);
    return m_samples.get();
}

// Adoption is refused when a collection already exists or no load is due. If any row has the wrong
// column count, the call returns false before anything changes.
bool Data_Point::adoptSampleRows(const QVector<QVector<QVariant>> &rows)
{
    db_ref();
    if (m_samples || !m_samplesDue)
        return false;
    const int columns = KIVO_Collection<Data_Sample>::storedColumns().size();
    for (const QVector<QVariant> &row : rows) {
        if (row.size() != columns)
            return false;
    }
    m_samples.reset(new KIVO_Collection<Data_Sample>(m_kivo, sampleParentColumn(), QString::number(id()), rows));
    // Clearing the flag stops a later refDataSample from loading the rows a second time.
    m_samplesDue = false;
    if (m_calc)
        applyCalc();
    return true;
}

QString Data_Point::sampleParentColumn()
{
    // The static meta-object is used, so the result is always "Data_PointID" whatever the object's
    // runtime class.
    return QStringLiteral("%1ID").arg(QLatin1String(staticMetaObject.className()));
}

void Data_Point::resetRefDataSample()
{
    // The sample rows are read on first use: listing a survey needs none of
    // them, and a station being processed reads each row once, arrays included.
    m_samples.reset(); // objects of an earlier collection go before the reload
    // Only marks a load as due. The next accessor builds the collection.
    m_samplesDue = true;
}

void Data_Point::loadSamples(int loadMode)
{
    m_samples.reset(new KIVO_Collection<Data_Sample>(
        m_kivo, sampleParentColumn(), QString::number(id()), static_cast<KIVO_Collection<Data_Sample>::LoadMode>(loadMode)));
    m_samplesDue = false;
    if (m_calc)
        applyCalc();
}

// When no collection is loaded this does nothing. A later load calls it again with the stored
// m_calc.
void Data_Point::applyCalc()
{
    if (!m_samples)
        return;
    for (Data_Sample *sample : *m_samples)
        sample->setCalc(m_calc);
}

void Data_Point::setCalc(Data_Calc *calc)
{
    m_calc = calc;
    // Samples not loaded yet receive it when they are.
    applyCalc();
}

namespace
{

// Visits the used samples in collection order, each with its waveforms loaded.
template <typename Visit> void forEachUsedSample(KIVO_Collection<Data_Sample> *samples, Visit visit)
{
    // A null collection visits nothing, so the callers' means come out as 0.
    if (!samples)
        return;
    for (Data_Sample *sample : *samples) {
        if (sample->use() == 0)
            continue;
        // A sample already holding its stored arrays would read the same
        // bytes again; the program never writes sample arrays.
        if (!sample->holdsStoredLazyColumns())
            sample->update();
        // The visitor always sees the sample with its stored arrays present.
        visit(sample);
    }
}

} // namespace

QList<SampleRecord> Data_Point::GetRecvData()
{
    QList<SampleRecord> records;
    // The collection comes without arrays, so forEachUsedSample reads each used sample's arrays
    // one by one.
    forEachUsedSample(refDataSample(), [&records](Data_Sample *s) { records.append(s->GetRecord()); });
    return records;
}

double Data_Point::GetMeanCurrent()
{
    double sum = 0.0;
    int count = 0;
    forEachUsedSample(refDataSample(), [&](Data_Sample *s) {
        sum += s->GetSendCurrent();
        ++count;
    });
    // No used samples gives 0.0 rather than a division by zero.
    return count > 0 ? sum / count : 0.0;
}

double Data_Point::GetMeanOffTime()
{
    double sum = 0.0;
    int count = 0;
    forEachUsedSample(refDataSample(), [&](Data_Sample *s) {
        sum += s->GetOffTime();
        ++count;
    });
    return count > 0 ? sum / count : 0.0;
}

double Data_Point::GetMeanOffTime(const QHash<int, QByteArray> &offWaves)
{
    KIVO_Collection<Data_Sample> *samples = refDataSample();
    double sum = 0.0;
    int count = 0;
    if (!samples)
        return 0.0;
    for (Data_Sample *sample : *samples) {
        if (sample->use() == 0)
            continue;
        const auto wave = offWaves.constFind(sample->id());
        // Three sources are tried in order: arrays the sample already holds, the wave read
        // beforehand for all points, and a single-column read.
        if (sample->isLazyLoaded()) {
            // The sample holds its arrays: use them as GetMeanOffTime() does.
            if (!sample->holdsStoredLazyColumns())
                sample->update();
            sum += sample->GetOffTime();
        } else if (wave != offWaves.cend()) {
            sum += sample->GetOffTime(*wave);
        } else {
            // Not read beforehand: read its turn-off wave alone, then drop it.
            const QStringList column{QStringLiteral("DATA_SOFF")};
            sample->updateColumns(column);
            sum += sample->GetOffTime();
            // Releasing the column keeps the sample from holding its turn-off wave after this
            // call.
            sample->releaseLazyColumns(column);
        }
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

namespace
{

// Keeps entry i of a channel array unless times[i] is below the cut; entries
// past the end of the time array have no time and are kept.
void keepFrom(QVector<double> &array, const QVector<bool> &drop)
{
    // out never passes i, so an entry is always read before its slot can be overwritten. With
    // array [a,b,c,d] and drop [T,F,T], the result is [b,d]; d has no drop entry and is kept.
    int out = 0;
    for (int i = 0; i < array.size(); ++i) {
        if (i < drop.size() && drop[i])
            continue;
        array[out++] = array[i];
    }
    array.resize(out);
}

} // namespace

void Data_Point::GetChannelData(int mode, QVector<double> &values, QVector<double> &times,
                                QVector<double> &rawValues, double minTime) const
{
    values.clear();
    times.clear();
    rawValues.clear();

    const QByteArray *current = nullptr;
    const QByteArray *raw = nullptr;
    const QByteArray *time = nullptr;
    WindowTable table;
    // For an unknown mode all three outputs are returned empty.
    if (!windowTableFromStored(mode, &table))
        return;
    switch (table) {
    case WindowTable::OV18:
        current = &m_dataRecvOv18;
        raw = &m_dataRecvOv18Raw;
        time = &m_dataTimeRecvOv18;
        break;
    case WindowTable::Log10:
        current = &m_dataRecvLog10;
        raw = &m_dataRecvLog10Raw;
        time = &m_dataTimeRecvLog10;
        break;
    case WindowTable::Log20:
        current = &m_dataRecvLog20;
        raw = &m_dataRecvLog20Raw;
        time = &m_dataTimeRecvLog20;
        break;
    }
    ArrayCodec::decodeInto(*current, values);
    ArrayCodec::decodeInto(*raw, rawValues);
    ArrayCodec::decodeInto(*time, times);

    // The drop mask comes from the times alone and is applied to all three arrays. With minTime
    // 0.1 and times [0.05,0.2,0.3], the first entry of each is removed.
    QVector<bool> drop(times.size(), false);
    bool any = false;
    for (int i = 0; i < times.size(); ++i) {
        if (times[i] < minTime) {
            drop[i] = true;
            any = true;
        }
    }
    // When nothing falls below the cut, the arrays are returned exactly as decoded.
    if (!any)
        return;
    keepFrom(times, drop);
    keepFrom(rawValues, drop);
    keepFrom(values, drop);
}

// The edited and raw columns receive the same encoded values, so they start out equal.
// SetEditedChannelValues later changes only the edited one.
bool Data_Point::SetChannelData(int mode, const QVector<double> &values, const QVector<double> &times)
{
    const QByteArray encodedValues = ArrayCodec::encode(values);
    const QByteArray encodedTimes = ArrayCodec::encode(times);
    WindowTable table;
    if (!windowTableFromStored(mode, &table))
        return false;
    switch (table) {
    case WindowTable::OV18:
        setDataRecvOv18(encodedValues);
        setDataRecvOv18Raw(encodedValues);
        setDataTimeRecvOv18(encodedTimes);
        return true;
    case WindowTable::Log10:
        setDataRecvLog10(encodedValues);
        setDataRecvLog10Raw(encodedValues);
        setDataTimeRecvLog10(encodedTimes);
        return true;
    case WindowTable::Log20:
        setDataRecvLog20(encodedValues);
        setDataRecvLog20Raw(encodedValues);
        setDataTimeRecvLog20(encodedTimes);
        return true;
    }
    // Reached only when the table is none of the three handled cases.
    return false;
}

// Only the edited values change. The raw copy and the times stay as they were, and their lengths
// are not checked against the new values.
bool Data_Point::SetEditedChannelValues(int mode, const QVector<double> &values)
{
    WindowTable table;
    if (!windowTableFromStored(mode, &table))
        return false;
    switch (table) {
    case WindowTable::OV18:
        setDataRecvOv18(ArrayCodec::encode(values));
        return true;
    case WindowTable::Log10:
        setDataRecvLog10(ArrayCodec::encode(values));
        return true;
    case WindowTable::Log20:
        setDataRecvLog20(ArrayCodec::encode(values));
        return true;
    }
    return false;
}
