// SPDX-License-Identifier: GPL-3.0-or-later
// A generated survey, processed the way the workstation prepares a station,
// shows the physics it was generated from: the t^-5/2 late-time decay of a
// half-space, amplitudes in the decay chart's default range, a conductive body
// that raises the late-time response, and a self transient that the
// calibration file removes again.
#include "HalfSpaceResponse.h"
#include "SurveyPlan.h"
#include "SurveyWaveforms.h"
#include "SurveyWriter.h"

#ifdef OROVA_HAVE_PROCESSING
#include "Data_Calc.h"
#include "Data_CalcTimeWindow.h"
#include "SampleRecord.h"
#endif

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace {

struct Curve
{
    QVector<double> times;  // microseconds after turn-off
    QVector<double> values; // processed units
};

struct RawRecord
{
    QVector<double> times;
    QVector<double> values;
};

// The recordings of station `stationName` on line `lineName`, in row order.
QList<RawRecord> readStation(const QString &file, double lineName, double stationName)
{
    static int counter = 0;
    const QString connection = QStringLiteral("tst_surveydecay-%1").arg(++counter);
    QList<RawRecord> records;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "SELECT s.DATA_RECV_POS, s.DATA_RECV FROM Data_Sample s "
                "JOIN Data_Point p ON s.Data_PointID = p.ID JOIN Data_Line l ON p.Data_LineID = l.ID "
                "WHERE l.NAME = ? AND p.NAME = ? AND s.USE != 0 ORDER BY s.ID"));
            q.addBindValue(lineName);
            q.addBindValue(stationName);
            if (q.exec()) {
                while (q.next())
                    records.append({SurveyWriter::decode(q.value(0).toByteArray()),
                                    SurveyWriter::decode(q.value(1).toByteArray())});
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return records;
}

// Stacks, cuts at the turn-off, smooths, scales and reduces to 10 channels a
// decade. With the workstation's engines built, they do the work (including
// the calibration when calFile is given); otherwise the records are stacked
// and re-based here and the raw decay is returned.
Curve processStation(const QList<RawRecord> &records, double offTime, const QString &calDir = QString(),
                     const QString &calibrateNo = QString())
{
    Curve curve;
    if (records.isEmpty())
        return curve;
#ifdef OROVA_HAVE_PROCESSING
    QList<SampleRecord> input;
    for (const RawRecord &r : records) {
        SampleRecord s;
        s.times = r.times;
        s.values = r.values;
        input.append(s);
    }
    Data_Calc calc;
    calc.stackRecords(input, curve.values, curve.times);
    calc.prepareDecay(curve.values, curve.times, offTime);
    if (!calibrateNo.isEmpty()) {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(calDir);
        QVector<double> calTimes, calValues;
        calc.loadCalibration(calTimes, calValues, calibrateNo);
        QDir::setCurrent(previous);
        if (calTimes.isEmpty())
            return Curve();
        calc.applyCalibration(1.0, curve.values, curve.times, calTimes, calValues);
    }
    Data_CalcTimeWindow windows;
    windows.sampleLog10(curve.times, curve.values);
#else
    Q_UNUSED(calDir);
    if (!calibrateNo.isEmpty())
        return curve;
    const RawRecord &first = records.first();
    for (int i = 0; i < first.times.size(); ++i) {
        if (first.times[i] <= offTime)
            continue;
        double sum = 0.0;
        for (const RawRecord &r : records)
            sum += r.values.value(i);
        curve.times.append(first.times[i] - offTime);
        curve.values.append(std::fabs(sum / records.size() / 11.0));
    }
#endif
    return curve;
}

// Least-squares slope of log10(value) over log10(time) for times in [from, to].
double logLogSlope(const Curve &c, double from, double to, int *used = nullptr)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (int i = 0; i < c.times.size(); ++i) {
        if (c.times[i] < from || c.times[i] > to || !(c.values[i] > 0.0))
            continue;
        const double x = std::log10(c.times[i]);
        const double y = std::log10(c.values[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++n;
    }
    if (used)
        *used = n;
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

double valueNear(const Curve &c, double t)
{
    int best = -1;
    for (int i = 0; i < c.times.size(); ++i) {
        if (best < 0 || std::fabs(std::log(c.times[i] / t)) < std::fabs(std::log(c.times[best] / t)))
            best = i;
    }
    return best < 0 ? std::nan("") : c.values[best];
}

SurveyPlan halfSpacePlan(double resistivity)
{
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = 3;
    plan.recordings = 3;
    plan.values = 400;
    plan.body = false;
    plan.host = EarthModel::halfSpace(resistivity);
    return plan;
}

} // namespace

class tst_SurveyDecay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void halfSpaceLateTimeSlope_data();
    void halfSpaceLateTimeSlope();
    void amplitudesFitDefaultChartRange();
    void conductiveBodyRaisesLateTimes();
    void calibrationRemovesSelfTransient();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_SurveyDecay::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_SurveyDecay::halfSpaceLateTimeSlope_data()
{
    QTest::addColumn<int>("earth");
    QTest::addColumn<double>("resistivity");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    // Late time: theta a = sqrt(mu0 / (4 rho t)) a below about 0.15.
    // The default loop has a radius of 113 m.
    QTest::newRow("closed form, 100 ohm-m") << int(SurveyPlan::HalfSpaceEarth) << 100.0 << 2000.0 << 16000.0;
    QTest::newRow("closed form, 30 ohm-m") << int(SurveyPlan::HalfSpaceEarth) << 30.0 << 6000.0 << 20000.0;
    QTest::newRow("closed form, 300 ohm-m") << int(SurveyPlan::HalfSpaceEarth) << 300.0 << 600.0 << 6000.0;
    QTest::newRow("layered solver, 100 ohm-m") << int(SurveyPlan::LayeredEarth) << 100.0 << 2000.0 << 16000.0;
}

void tst_SurveyDecay::halfSpaceLateTimeSlope()
{
    QFETCH(int, earth);
    QFETCH(double, resistivity);
    QFETCH(double, from);
    QFETCH(double, to);
    SurveyPlan plan = halfSpacePlan(resistivity);
    plan.earth = SurveyPlan::EarthKind(earth);
    const QString file = m_dir->filePath(QStringLiteral("hs.OROVA"));
    QString error;
    QVERIFY2(SurveyWriter::write(plan, file, &error), qPrintable(error));

    const Curve c = processStation(readStation(file, plan.lineName(0), plan.stationName(1)),
                                   SurveyWaveforms::offTime(plan));
    int used = 0;
    const double slope = logLogSlope(c, from, to, &used);
    QVERIFY2(used >= 5, qPrintable(QString::number(used)));
    QVERIFY2(std::fabs(slope + 2.5) < 0.15, qPrintable(QStringLiteral("slope %1").arg(slope)));
}

void tst_SurveyDecay::amplitudesFitDefaultChartRange()
{
    const SurveyPlan plan; // the defaults other tests use as fixtures
    const QString file = m_dir->filePath(QStringLiteral("d.OROVA"));
    QVERIFY(SurveyWriter::write(plan, file));
    for (int station = 0; station < plan.stations; ++station) {
        const Curve c = processStation(readStation(file, plan.lineName(0), plan.stationName(station)),
                                       SurveyWaveforms::offTime(plan));
        QVERIFY(!c.times.isEmpty());
        // The decay chart shows 1e-7 .. 1e-2 by default: the first channels sit
        // in its top decades (the current's 91 us fall of the default loop
        // lowers them by about a third against a step) and the curve stays on
        // it for at least two decades of time.
        const double early = valueNear(c, 100.0);
        QVERIFY2(early > 5e-4 && early < 1e-2, qPrintable(QStringLiteral("%1 at 100 us").arg(early)));
        const double late = valueNear(c, 5000.0);
        QVERIFY2(late > 1e-7 && late < 1e-4, qPrintable(QStringLiteral("%1 at 5 ms").arg(late)));
        for (int i = 0; i < c.times.size(); ++i) {
            if (c.times[i] >= 80.0)
                QVERIFY2(c.values[i] < 1e-2, qPrintable(QStringLiteral("%1 at %2 us, station %3")
                                                            .arg(c.values[i]).arg(c.times[i]).arg(station)));
        }
    }
}

void tst_SurveyDecay::conductiveBodyRaisesLateTimes()
{
    SurveyPlan plan;
    plan.lines = 1;
    plan.stations = 9;
    plan.recordings = 1;
    const QString file = m_dir->filePath(QStringLiteral("b.OROVA"));
    QVERIFY(SurveyWriter::write(plan, file));
    const double offTime = SurveyWaveforms::offTime(plan);
    QVector<double> late;
    for (int station = 0; station < plan.stations; ++station) {
        const Curve c = processStation(readStation(file, plan.lineName(0), plan.stationName(station)), offTime);
        late.append(valueNear(c, 3000.0));
    }
    // Centre station over the 10 ohm-m body against the 100 ohm-m host at the
    // line ends: late-time response scales with conductivity^1.5, 10^1.5 ~ 32.
    const double ratio = late[4] / late[0];
    QVERIFY2(ratio > 10.0 && ratio < 60.0, qPrintable(QString::number(ratio)));
    QVERIFY(late[3] > late[1] && late[5] > late[7]);
    QVERIFY(std::fabs(late[8] / late[0] - 1.0) < 0.1);
}

void tst_SurveyDecay::calibrationRemovesSelfTransient()
{
#ifndef OROVA_HAVE_PROCESSING
    QSKIP("needs the workstation's decay preparation");
#endif
    SurveyPlan clean = halfSpacePlan(100.0);
    clean.noise = 0.0;
    SurveyPlan withTransient = clean;
    withTransient.selfTransient = true;
    withTransient.calibrateNo = QStringLiteral("7");

    const QString cleanFile = m_dir->filePath(QStringLiteral("clean.OROVA"));
    const QString transientFile = m_dir->filePath(QStringLiteral("transient.OROVA"));
    QVERIFY(SurveyWriter::write(clean, cleanFile));
    SurveyWriter writer(withTransient);
    QVERIFY(writer.write(transientFile));
    QVERIFY(writer.writeCalibration(m_dir->filePath(SurveyWriter::calibrationFileName(withTransient))));

    const double offTime = SurveyWaveforms::offTime(clean);
    const Curve reference = processStation(readStation(cleanFile, 1.0, clean.stationName(1)), offTime);
    const QList<RawRecord> records = readStation(transientFile, 1.0, clean.stationName(1));
    const Curve uncorrected = processStation(records, offTime);
    const Curve corrected = processStation(records, offTime, m_dir->path(), withTransient.calibrateNo);
    QCOMPARE(corrected.times, reference.times);

    // The transient (tau 30 us) adds tens of percent to the earliest channels;
    // the calibration takes it off again.
    const double t = 100.0;
    const double before = valueNear(uncorrected, t) / valueNear(reference, t) - 1.0;
    const double after = valueNear(corrected, t) / valueNear(reference, t) - 1.0;
    QVERIFY2(before > 0.1, qPrintable(QString::number(before)));
    QVERIFY2(std::fabs(after) < 0.02, qPrintable(QString::number(after)));
    // Beyond 3 ms the workstation leaves values alone, and so does the transient.
    QCOMPARE(valueNear(corrected, 5000.0), valueNear(reference, 5000.0));
}

QTEST_GUILESS_MAIN(tst_SurveyDecay)
#include "tst_surveydecay.moc"
