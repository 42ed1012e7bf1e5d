// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_Calc.h"

#include "FieldTokenizer.h"
#include "GslErrorHandler.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QtEndian>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_interp.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns recorded samples into decay curves. stackRecords averages several records into one
// values/times pair, and detectOffTime reads a big-endian off waveform and returns a turn-off
// time, 0 when none is found. prepareDecay cuts a curve at a given off time, then smooths and
// scales it. loadCalibration reads a two-column text file named after the calibration number, and
// applyCalibration corrects values by GSL linear interpolation on that curve.
Data_Calc::Data_Calc(QObject *parent)
    : QObject(parent)
{
    GslErrorHandler::switchOff();
}

// Every stacked value is a true mean: only the first L values and times are
// kept, L being the shortest of all the records' value and time arrays, so
// values and times keep one length and the turn-off cut can apply.
void Data_Calc::stackRecords(const QList<SampleRecord> &records, QVector<double> &values,
                             QVector<double> &times) const
{
    values.clear();
    times.clear();
    const int count = records.size();
    if (count == 0)
        return;

    // Example: value arrays of 100 and 98 samples with time arrays of 100 and 99 give common = 98
    // and longest = 100.
    int common = records.first().values.size();
    int longest = 0;
    for (const SampleRecord &record : records) {
        common = std::min({common, int(record.values.size()), int(record.times.size())});
        longest = std::max({longest, int(record.values.size()), int(record.times.size())});
    }
    if (longest > common)
        qDebug() << "Data_Calc::stackRecords: ragged records, stacking the first" << common << "of up to"
                 << longest << "samples of" << count << "records";

    values = records.first().values.mid(0, common);
    times = records.first().times.mid(0, common);
    // Later records add only their values; the times stay those of the first record, and the
    // others' times are not read.
    for (int r = 1; r < count; ++r) {
        const QVector<double> &add = records.at(r).values;
        for (int i = 0; i < common; ++i)
            values[i] += add.at(i);
    }
    for (double &v : values)
        v /= count;
}

double Data_Calc::detectOffTime(double sampleOffFs, const QByteArray &offWave) const
{
    // Big-endian doubles back to back; a trailing partial value is ignored.
    const int n = offWave.size() / int(sizeof(double));
    // At least six doubles are needed for one five-sample window; 0 is the no-result value, which
    // cutAtOffTime takes as no cut.
    if (n <= 5)
        return 0.0;

    QVector<double> w(n);
    const char *raw = offWave.constData();
    for (int i = 0; i < n; ++i) {
        const quint64 bits = qFromBigEndian<quint64>(raw + i * sizeof(double));
        std::memcpy(&w[i], &bits, sizeof(double));
    }

    // Each smoothed term uses the already smoothed earlier terms.
    QVector<double> s(n);
    for (int i = 0; i < n; ++i) {
        // The first four terms average all earlier smoothed terms with the new sample, e.g. w = 4,
        // 2 gives s = 4, 3.
        if (i < 4) {
            double sum = 0.0;
            for (int j = 0; j < i; ++j)
                sum += s.at(j);
            s[i] = (sum + w.at(i)) / (i + 1);
        } else {
            s[i] = (s.at(i - 4) + s.at(i - 3) + s.at(i - 2) + s.at(i - 1) + w.at(i)) / 5;
        }
    }

    QVector<double> d(n, 0.0);
    for (int i = 1; i < n; ++i)
        d[i] = s.at(i) - s.at(i - 1);

    // Settled: five consecutive samples within +-0.3 changing by at most 0.05.
    for (int i = 0; i <= n - 6; ++i) {
        // Windows start from 0 up to n - 6, so the last sample is never tested.
        bool settled = true;
        for (int j = i; j <= i + 4 && settled; ++j)
            settled = std::fabs(d.at(j)) <= 0.05 && std::fabs(s.at(j)) <= 0.3;
        if (settled)
            return (i + 2) * 1000.0 * 1000.0 / sampleOffFs;
    }
    return 0.0;
}

void Data_Calc::prepareDecay(QVector<double> &values, QVector<double> &times, double offTime) const
{
    QVector<double> copy = values;
    cutAtOffTime(times, copy, offTime);
    copy = smoothDecay(copy);
    scaleDecay(copy);
    values = copy;
}

void Data_Calc::cutAtOffTime(QVector<double> &times, QVector<double> &values, double offTime) const
{
    const int n = times.size();
    // No cut for fewer than two times, unequal lengths, an off time of 0, or one not strictly
    // between the first and last times.
    if (n <= 1 || values.size() != n || offTime == 0.0)
        return;
    if (!(times.first() < offTime && offTime < times.last()))
        return;

    int k = -1;
    for (int i = 1; i < n; ++i) {
        // k is the first sample later than offTime, and everything before it goes: times 1, 2, 3,
        // 4 with offTime 2.5 leave 3, 4.
        if (times.at(i - 1) <= offTime && offTime < times.at(i)) {
            k = i;
            break;
        }
    }
    if (k < 0)
        return;

    times.remove(0, k);
    values.remove(0, k);

    // Time after turn-off, up to whole microseconds, then down to the 1.6 us grid.
    for (double &t : times)
        t = std::trunc(std::ceil(t - offTime) / 1.6) * 1.6;
    // Rounding example: 3.2 after turn-off stays 3.2 (ceil 4, 2.5 steps truncated to 2), while 0.5
    // becomes 0 and is raised here to 1.6.
    if (times.first() <= 1.6)
        times.first() = 1.6;
    // Coinciding times become consecutive grid steps.
    for (int j = 1; j < times.size(); ++j) {
        // The comparison uses the already moved previous time, so a run 3.2, 3.2, 3.2 becomes 3.2,
        // 4.8, 6.4.
        if (times.at(j) - times.at(j - 1) < 0.8)
            times[j] = times.at(j - 1) + 1.6;
    }
}

QVector<double> Data_Calc::smoothDecay(const QVector<double> &values) const
{
    const QVector<double> &x = values;
    QVector<double> y = x;
    const int n = x.size();
    if (n <= 10)
        return y;

    // Indices 0 to 10 are never smoothed. Indices 11 to 100 take a three-point mean and from 101 a
    // five-point mean, both of the raw values.
    const int threeEnd = std::min(100, n - 2);
    for (int i = 11; i <= threeEnd; ++i)
        y[i] = (x.at(i - 1) + x.at(i) + x.at(i + 1)) / 3;
    if (n >= 104) {
        for (int j = 101; j <= n - 3; ++j)
            y[j] = (x.at(j - 2) + x.at(j - 1) + x.at(j) + x.at(j + 1) + x.at(j + 2)) / 5;
    }
    // Index n - 2 is averaged again, its own smoothed value with its raw neighbours; the last
    // value stays raw.
    y[n - 2] = (y.at(n - 2) + x.at(n - 3) + x.at(n - 1)) / 3;
    return y;
}

void Data_Calc::scaleDecay(QVector<double> &values) const
{
    for (double &v : values)
        v = std::fabs(v / 11);
}

QString Data_Calc::calibrationFileName(const QString &calibrateNo)
{
    return QStringLiteral("calibrate-") + calibrateNo;
}

QString Data_Calc::calibrationUnreadableMessage(const QString &calibrateNo)
{
    return tr("标定文件-%1无法打开，将不会对数据进行标定 !").arg(calibrationFileName(calibrateNo));
}

Data_Calc::CalibrationStatus Data_Calc::loadCalibration(QVector<double> &calTimes,
                                                        QVector<double> &calValues,
                                                        const QString &calibrateNo) const
{
    // The number comes from the project file: it may only name a file in the
    // working directory.
    if (calibrateNo.contains(QLatin1Char('/')) || calibrateNo.contains(QLatin1Char('\\'))
        || calibrateNo.contains(QLatin1String("..")) || calibrateNo.contains(QChar(0))) {
        qDebug() << "Data_Calc::loadCalibration: refused calibration number" << calibrateNo;
        return CalibrationRefused;
    }

    const QString fileName = calibrationFileName(calibrateNo);
    if (!QFileInfo::exists(fileName))
        return CalibrationMissing;

    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return CalibrationUnreadable;

    QTextStream in(&file);
    in.setCodec("UTF-8");
    // Pairs are appended to the caller's vectors without clearing them; a file with no usable line
    // still reports CalibrationLoaded.
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList fields = FieldTokenizer::split(line);
        // A line without a second field has no amplitude: skipped, so the
        // two columns stay paired.
        if (fields.size() < 2)
            continue;
        calTimes.append(FieldTokenizer::toDouble(fields.at(0)));
        calValues.append(std::fabs(FieldTokenizer::toDouble(fields.at(1))));
    }
    file.close();
    return CalibrationLoaded;
}

bool Data_Calc::isUsableCalibration(const QVector<double> &calTimes, const QVector<double> &calValues)
{
    const int m = calValues.size();
    if (m < 2 || calTimes.size() < m)
        return false;
    // Interpolation needs strictly increasing finite nodes; otherwise the
    // curve is undefined and nothing can be corrected.
    for (int i = 0; i < m; ++i) {
        // Amplitudes are not checked here; a NaN time or a repeated time rejects the whole curve.
        if (!std::isfinite(calTimes.at(i)) || (i > 0 && !(calTimes.at(i - 1) < calTimes.at(i))))
            return false;
    }
    return true;
}

void Data_Calc::applyCalibration(double current, QVector<double> &values,
                                 const QVector<double> &times, const QVector<double> &calTimes,
                                 const QVector<double> &calValues) const
{
    Q_UNUSED(current)
    if (!isUsableCalibration(calTimes, calValues))
        return;
    const int m = calValues.size();

    gsl_spline *spline = gsl_spline_alloc(gsl_interp_linear, size_t(m));
    if (!spline)
        return;
    gsl_interp_accel *accel = gsl_interp_accel_alloc();
    if (!accel) {
        gsl_spline_free(spline);
        return;
    }
    if (gsl_spline_init(spline, calTimes.constData(), calValues.constData(), size_t(m))
        != GSL_SUCCESS) {
        gsl_interp_accel_free(accel);
        gsl_spline_free(spline);
        return;
    }

    const double first = calTimes.first();
    const double last = calTimes.at(m - 1);
    // log10(1.1) is about 0.041, so a sample counts as close when it lies within a factor of 1.1
    // of the curve.
    const double tolerance = std::log10(1.1);
    const int n = std::min(values.size(), times.size());
    for (int i = 0; i < n; ++i) {
        const double t = times.at(i);
        // Outside the calibration curve the sample stays uncorrected.
        if (!(t < 3000.0) || !(t >= first && t <= last))
            continue;
        double c = 0.0;
        if (gsl_spline_eval_e(spline, t, accel, &c) != GSL_SUCCESS)
            continue;
        const double logValue = std::log10(std::fabs(values.at(i)));
        // Example: value 100 against c = 105 differs by 0.021 in log10 and becomes 10^1.1, about
        // 12.6. Value 200 against c = 100 differs by 0.301 and becomes 100.
        if (std::fabs(logValue - std::log10(std::fabs(c))) <= tolerance)
            values[i] = std::pow(10.0, logValue - 0.9);
        else
            values[i] = std::fabs(std::fabs(values.at(i)) - c);
    }

    gsl_interp_accel_free(accel);
    gsl_spline_free(spline);
}
