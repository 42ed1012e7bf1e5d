// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_Line.h"

#include "Data_Calc.h"
#include "LibKIVO.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <iterator>

Data_Line::Data_Line(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

Data_Line::~Data_Line() = default;

// Each setter stores the value and passes dataChange the property name declared for it in
// Q_PROPERTY. resetSampleMode is the one exception and makes no such call.
void Data_Line::setName(double value)
{
    m_name = value;
    dataChange(QStringLiteral("NAME"));
}

void Data_Line::setType(int value)
{
    m_type = value;
    dataChange(QStringLiteral("TYPE"));
}

void Data_Line::setUse(int value)
{
    m_use = value;
    dataChange(QStringLiteral("USE"));
}

void Data_Line::setNote(const QString &value)
{
    m_note = value;
    dataChange(QStringLiteral("NOTE"));
}

void Data_Line::setSampleMode(int value)
{
    m_sampleMode = value;
    dataChange(QStringLiteral("SampleMode"));
}

void Data_Line::resetSampleMode()
{
    m_sampleMode = 0;
}

KIVO_Collection<Data_Point> *Data_Line::refDataPoint()
{
    db_ref();
    return m_points.get();
}

void Data_Line::resetRefDataPoint()
{
    // The foreign-key column is the runtime class name plus "ID", which is "Data_LineID" for this
    // class. That matches the column Data_Point writes in setDataLineId.
    const QString column = QStringLiteral("%1ID").arg(QLatin1String(metaObject()->className()));
    // Without this reset, reset(new …) would build the new collection while the old one and its
    // objects still existed.
    m_points.reset(); // objects of an earlier collection go before the reload
    m_points.reset(new KIVO_Collection<Data_Point>(m_kivo, column, QString::number(id())));
}

// m_calc is stored even when there is no collection to pass it to.
void Data_Line::setCalc(Data_Calc *calc)
{
    m_calc = calc;
    KIVO_Collection<Data_Point> *points = refDataPoint();
    if (!points)
        return;
    for (Data_Point *point : *points)
        point->setCalc(calc);
}

void Data_Line::GetSectionData(const InvParam &param, QVector<QVector<double>> *matrix,
                               QVector<double> *times, QVector<double> *names, QVector<double> *offTimes,
                               int mode, int first, int last)
{
    // offTimes is optional. The other three outputs are required, and the call returns at once if
    // any is null.
    if (!times || !names || !matrix)
        return;
    KIVO_Collection<Data_Point> *points = refDataPoint();
    const int count = points ? points->count() : 0;
    // With count 10, first = 12 returns here, as does first = 3 with last = 2, and first = -2 with
    // last = -1.
    if (first >= count || last < std::max(first, 0))
        return;

    // Every point reads its samples' waveforms: one query each, so the whole
    // walk shares one transaction. A transaction opened by the caller is left
    // for the caller to finish.
    const bool ownTransaction = m_kivo->transaction();

    // The range applies only when both ends are set (not -1) and end > start. Equal ends switch it
    // off.
    const bool stationFilter =
        param.startPoint != -1 && param.endPoint != -1 && param.endPoint > param.startPoint;

    QList<QVector<double>> valueRows;
    QList<QVector<double>> timeRows;
    QVector<double> nameList;
    QVector<double> offTimeList;

    QVector<Data_Point *> chosen;
    QVector<int> chosenIds;
    // Points first..last; rows the select did not return are not walked.
    const int loaded = int(std::distance(points->begin(), points->end()));
    const int stop = std::min(last + 1, loaded);
    const int start = std::min(std::max(first, 0), stop);
    for (auto it = points->begin() + start; it != points->begin() + stop; ++it) {
        Data_Point *point = *it;
        // Points marked unused and time-series stations never enter the section.
        if (point->use() == 0 || point->kind() == StationKind::TimeSeries)
            continue;
        if (stationFilter && (point->name() < param.startPoint || point->name() > param.endPoint))
            continue;
        chosen.append(point);
        chosenIds.append(point->id());
    }

    // The turn-off times need only the samples' DATA_SOFF: read those of all
    // chosen points at once instead of every sample's arrays one by one.
    const QHash<int, QByteArray> offWaves = Data_Sample::ReadOffWaves(m_kivo, chosenIds);

    for (Data_Point *point : qAsConst(chosen)) {
        // The mean is computed before the channel data is read and is used only when that data
        // turns out to be non-empty.
        const double meanOffTime = point->GetMeanOffTime(offWaves);
        QVector<double> values;
        QVector<double> channelTimes;
        QVector<double> raw;
        point->GetChannelData(mode, values, channelTimes, raw, param.startTime);
        // A point is dropped whole here, so names and offTimes stay aligned with the matrix
        // columns.
        if (values.isEmpty() || channelTimes.isEmpty())
            continue;
        valueRows.append(values);
        timeRows.append(channelTimes);
        nameList.append(point->name());
        offTimeList.append(meanOffTime);
    }

    // Committed only when this call opened the transaction, and only after every point's reads are
    // done.
    if (ownTransaction)
        m_kivo->commit();

    if (valueRows.isEmpty())
        return;

    // length is the shortest of all value and time rows. Value rows of 20 and 18 with time rows of
    // 20 and 19 give 18.
    int length = valueRows.first().size();
    for (const QVector<double> &row : qAsConst(valueRows))
        length = std::min(length, int(row.size()));
    for (const QVector<double> &row : qAsConst(timeRows))
        length = std::min(length, int(row.size()));

    *times = timeRows.first().mid(0, length);

    const int pointCount = valueRows.size();
    // The rows are transposed: section[k][p] is channel k of kept point p, stored as an absolute
    // value.
    QVector<QVector<double>> section(length, QVector<double>(pointCount));
    for (int p = 0; p < pointCount; ++p) {
        const QVector<double> &row = valueRows.at(p);
        for (int k = 0; k < length; ++k)
            section[k][p] = std::fabs(row.at(k));
    }
    *matrix = std::move(section);
    *names = nameList;
    if (offTimes)
        *offTimes = offTimeList;
}
