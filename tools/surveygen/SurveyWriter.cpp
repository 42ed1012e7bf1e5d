// SPDX-License-Identifier: GPL-3.0-or-later
#include "SurveyWriter.h"

#include "InstrumentResponse.h"
#include "SurveyRandom.h"
#include "SurveyWaveforms.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <gsl/gsl_errno.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace {

// One column's name and SQL type, spliced verbatim into CREATE TABLE.
struct Column
{
    const char *name;
    const char *type;
};

struct Table
{
    const char *name;
    QVector<Column> columns;      // after ID, in the order the entity declares them
    QVector<const char *> indexes; // after ID
};

// Column order and SQL types as the workstation's entity registration creates
// them, so that opening the file finds every table up to date.
const QVector<Table> &tables()
{
    // Built once on the first call and shared by every later call.
    static const QVector<Table> all = {
        {"Data_Project",
         {{"WorkConfig", "INTEGER"}, {"LineNoStart", "REAL"}, {"LineNoSetp", "REAL"},
          {"PointNoStart", "REAL"}, {"PointNoStep", "REAL"}, {"SendCoil_Len", "REAL"},
          {"SendCoil_Width", "REAL"}, {"SendCoil_Turns", "REAL"}, {"RecvCoil_Size", "REAL"},
          {"RecvCoil_Gain", "REAL"}, {"OffTime", "REAL"}, {"PointLen_D", "REAL"},
          {"PointLen_R", "REAL"}, {"NOTE", "TEXT"}, {"CalibrateNo", "TEXT"}},
         {}},
        {"Data_Line",
         {{"NAME", "REAL"}, {"TYPE", "INTEGER"}, {"USE", "INTEGER"}, {"NOTE", "TEXT"},
          {"SampleMode", "INTEGER"}},
         {}},
        {"Data_Point",
         {{"NAME", "REAL"}, {"USE", "INTEGER"}, {"NOTE", "TEXT"}, {"TYPE", "INTEGER"},
          {"IsSampled", "INTEGER"}, {"IsCalibrated", "INTEGER"}, {"DATA_RECV_OV18", "BLOB"},
          {"DATA_RECV_OV18RAW", "BLOB"}, {"DATA_TIMERECV_OV18", "BLOB"},
          {"DATA_RECV_LOG10", "BLOB"}, {"DATA_RECV_LOG10RAW", "BLOB"},
          {"DATA_TIMERECV_LOG10", "BLOB"}, {"DATA_RECV_LOG20", "BLOB"},
          {"DATA_RECV_LOG20RAW", "BLOB"}, {"DATA_TIMERECV_LOG20", "BLOB"},
          {"Data_LineID", "INTEGER"}},
         {"Data_LineID"}},
        {"Data_Sample",
         {{"StartTime", "INTEGER"}, {"DeviceType", "INTEGER"}, {"TYPE", "INTEGER"},
          {"PERIOD", "INTEGER"}, {"DATA_RECV", "BLOB"}, {"DATA_RECV_POS", "BLOB"},
          {"DATA_RECV_LEN", "BLOB"}, {"DATA_SEND", "BLOB"}, {"DATA_SOFF", "BLOB"},
          {"SendFs", "REAL"}, {"SampleSendFs", "REAL"}, {"SampleOffFs", "REAL"},
          {"RecvFs", "REAL"}, {"USE", "INTEGER"}, {"NOTE", "TEXT"}, {"Data_PointID", "INTEGER"},
          {"Data_WorkSetID", "INTEGER"}},
         {"Data_PointID"}},
        {"Data_WorkSet",
         {{"WorkConfig", "INTEGER"}, {"SendCoil_Len", "REAL"}, {"SendCoil_Width", "REAL"},
          {"SendCoil_Turns", "REAL"}, {"RecvCoil_Size", "REAL"}, {"RecvCoil_Gain", "REAL"},
          {"NOTE", "TEXT"}},
         {}},
    };
    return all;
}

// One positional placeholder per column, e.g. {"A", "B"} gives INSERT INTO T (A, B) VALUES (?, ?);
// values must then be bound in that column order.
QString insertStatement(const char *table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")),
             marks.join(QStringLiteral(", ")));
}

// 17 significant digits tell any two distinct doubles apart, so only stations with identical
// models share a key; the '|' separates resistivities from thicknesses so the two lists cannot run
// together.
QString modelKey(const EarthModel &model)
{
    QString key;
    for (double r : model.resistivities)
        key += QString::number(r, 'g', 17) + QLatin1Char(';');
    key += QLatin1Char('|');
    for (double h : model.thicknesses)
        key += QString::number(h, 'g', 17) + QLatin1Char(';');
    return key;
}

// Closes the connection even on early returns; the handle must be gone
// before the connection is removed.
class Connection
{
public:
    // Each instance takes the next number from a shared atomic counter, so writers that exist at
    // the same time, such as writeCalibration's probe, never share a connection name.
    Connection()
    {
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("OrovaSurveyGen-%1").arg(counter.fetch_add(1));
    }
    ~Connection()
    {
        {
            // Passing false looks the connection up without opening it.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QString name() const { return m_name; }

private:
    QString m_name;
};

} // namespace

SurveyWriter::SurveyWriter(const SurveyPlan &plan) : m_plan(plan)
{
}

// Stores the message and returns false, so callers can write return fail(...).
bool SurveyWriter::fail(const QString &text)
{
    m_error = text;
    return false;
}

// Dense at early times where the transient changes fast; past 3 ms the
// workstation no longer calibrates. The numbers as the file holds them.
void SurveyWriter::calibrationTable(QVector<double> *times, QVector<double> *values) const
{
    // Times are 1.6 us multiples from k = 1 (1.6 us) to k = 2500 (4000 us), log-spaced and forced
    // strictly increasing. Both lists pass through the same text formats writeCalibration prints,
    // so the interpolation in write uses exactly the file's numbers.
    times->clear();
    values->clear();
    long long previous = 0;
    const int points = 200;
    const double kEnd = 4000.0 / 1.6;
    for (int j = 0; j < points; ++j) {
        const long long k = std::max(previous + 1, std::llround(std::pow(kEnd, double(j) / (points - 1))));
        previous = k;
        const double t = 1.6 * double(k);
        times->append(QString::number(t, 'f', 1).toDouble());
        values->append(QString::number(m_plan.selfTransientAt(t), 'e', 9).toDouble());
    }
}

// The receiver voltage V = A_rx |dB_z/dt| of each station for the current's
// fall as DATA_SOFF records it (the mean current the workstation reads from
// DATA_SEND times the turns), from the independent reference (the square of
// wire, the step-off averaged exactly over the linear fall, one fall after a
// long on-time): at each decay time, or with uniform sampling the mean over
// the sample's 1.6 us. Decay times count from the detected turn-off time, as
// the workstation's do.
bool SurveyWriter::earthVoltages(const QVector<double> &decayUs, QVector<QVector<double> > *curves)
{
    ReferenceInstrument instrument;
    instrument.sideXM = instrument.sideYM = m_plan.loopSide;
    // Uses the mean current read back from the send wave, not plan.current, because that is what
    // the workstation normalises by.
    instrument.ampereTurns = SurveyWaveforms::meanCurrent(m_plan) * m_plan.loopTurns;
    SurveyWaveforms::normalisedFall(m_plan, &instrument.fallStartS, &instrument.fallEndS);
    std::vector<InstrumentResponse::Window> windows;
    windows.reserve(std::size_t(decayUs.size()));
    for (double t : decayUs) {
        // A 1.6 us window centred on the sample time, e.g. t = 3.2 us averages 2.4 to 4.0 us; the
        // log-spaced case uses a zero-width window, the value at t.
        if (m_plan.uniformSampling)
            windows.push_back({(t - 0.8) * 1e-6, (t + 0.8) * 1e-6});
        else
            windows.push_back({t * 1e-6, t * 1e-6});
    }
    const InstrumentResponse response(instrument);

    QHash<QString, QVector<double> > responses;
    curves->resize(m_plan.stations);
    for (int station = 0; station < m_plan.stations; ++station) {
        const EarthModel model = m_plan.stationModel(station);
        const QString key = modelKey(model);
        // Stations whose models match reuse the first computed curve instead of running the earth
        // response again.
        if (!responses.contains(key)) {
            const std::vector<double> dbdt = response.windowMeans(model, windows);
            QVector<double> curve(int(dbdt.size()));
            for (int i = 0; i < curve.size(); ++i) {
                const double v = m_plan.receiverArea * dbdt[std::size_t(i)];
                // One unusable value fails the whole write, and m_prepared stays false.
                if (!std::isfinite(v) || v <= 0.0)
                    return fail(QStringLiteral("the earth response could not be computed"));
                curve[i] = v;
            }
            responses.insert(key, curve);
        }
        (*curves)[station] = responses.value(key);
    }
    // writeCalibration reads this to know whether a write has already run the earth response.
    m_prepared = true;
    return true;
}

double SurveyWriter::offTime() const
{
    return SurveyWaveforms::offTime(m_plan);
}

// Convenience wrapper: runs a fresh writer and copies its message, which is empty on success.
bool SurveyWriter::write(const SurveyPlan &plan, const QString &path, QString *error)
{
    SurveyWriter writer(plan);
    const bool ok = writer.write(path);
    if (error)
        *error = writer.errorString();
    return ok;
}

QString SurveyWriter::calibrationFileName(const SurveyPlan &plan)
{
    return QStringLiteral("calibrate-") + plan.calibrateNo;
}

// Each table gets an autoincrement ID before its columns, then an index on ID and one per listed
// column; Data_Point gets IDX_Data_Point_ID_ and IDX_Data_Point_Data_LineID_.
QStringList SurveyWriter::createStatements()
{
    QStringList statements;
    for (const Table &table : tables()) {
        QString body = QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT , ");
        for (int i = 0; i < table.columns.size(); ++i) {
            body += QStringLiteral("%1 %2 ").arg(QLatin1String(table.columns[i].name),
                                                 QLatin1String(table.columns[i].type));
            if (i + 1 < table.columns.size())
                body += QStringLiteral(", ");
        }
        statements << QStringLiteral("CREATE TABLE %1 (%2);").arg(QLatin1String(table.name), body);
        QVector<const char *> indexes = table.indexes;
        // The ID index is always created first.
        indexes.prepend("ID");
        for (const char *column : indexes) {
            statements << QStringLiteral("CREATE INDEX IDX_%1_%2_ ON %1 ( %2 );")
                              .arg(QLatin1String(table.name), QLatin1String(column));
        }
    }
    return statements;
}

// Plain big-endian 8-byte doubles with no count prefix: three values make 24 bytes.
QByteArray SurveyWriter::encode(const QVector<double> &values)
{
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    for (double v : values)
        stream << v;
    return blob;
}

QVector<double> SurveyWriter::decode(const QByteArray &blob)
{
    QVector<double> values;
    QDataStream stream(blob);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    values.reserve(blob.size() / 8);
    // Reads whole 8-byte values only, so a trailing part of fewer than 8 bytes is dropped and an
    // empty blob gives an empty vector.
    for (int i = 0; i + 8 <= blob.size(); i += 8) {
        double v = 0.0;
        stream >> v;
        values.append(v);
    }
    return values;
}

bool SurveyWriter::write(const QString &path)
{
    m_error.clear();
    QString why;
    if (!m_plan.isValid(&why))
        return fail(why);
    // GSL's default error handler aborts the program; with it off, numerical failures come back as
    // status codes.
    gsl_set_error_handler_off();

    // Only 0 signals a failure here, since a settled index i gives the positive time (i + 2)
    // samples.
    const double offTime = SurveyWaveforms::offTime(m_plan);
    if (offTime <= 0.0)
        return fail(QStringLiteral("the turn-off waveform never settles"));

    // The file is rebuilt from scratch, because the CREATE TABLE statements would fail on tables
    // that already exist.
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(QStringLiteral("cannot replace %1").arg(path));

    // --- timing of one recording (microseconds from its start) ---
    const double step = 1.6;
    QVector<double> decay;
    int preCount = 0;
    if (m_plan.uniformSampling) {
        // The 1e-9 keeps a quotient such as 20000 / 1.6 from flooring to one sample fewer through
        // rounding.
        const int post = int(std::floor(m_plan.recordEnd / step + 1e-9));
        decay.reserve(post);
        for (int k = 1; k <= post; ++k)
            decay.append(step * k);
        // Between 2 and 100 samples before turn-off, and at most offTime / step - 1, so the
        // earliest time, offTime - step * preCount, stays at least one step after the recording
        // starts. With offTime 502 us, 312 would fit, so the cap of 100 applies.
        preCount = std::max(2, std::min(100, int(offTime / step) - 1));
    } else {
        // Pre-samples take at most a tenth of the values and the decay times take the rest, so
        // each recording holds exactly plan.values samples (300 gives at most 30 + 270).
        preCount = std::max(2, std::min(m_plan.values / 10, int(offTime / step) - 1));
        decay = SurveyWaveforms::decayTimes(m_plan, m_plan.values - preCount);
    }
    QVector<double> recordTimes;
    recordTimes.reserve(preCount + decay.size());
    // The last pre-sample lies one step, 1.6 us, before turn-off.
    for (int i = 0; i < preCount; ++i)
        recordTimes.append(offTime - step * (preCount - i));
    for (double tau : decay)
        recordTimes.append(offTime + tau);
    const QByteArray timesBlob = encode(recordTimes);
    const QByteArray sendBlob = encode(SurveyWaveforms::sendWave(m_plan));
    const QByteArray offBlob = encode(SurveyWaveforms::offWave(m_plan));
    // DATA_RECV_LEN holds a single value: the number of samples in a recording.
    const QByteArray lenBlob = encode({double(recordTimes.size())});
    // The receiver is driven to full scale from the start of the fall.
    const double rampMicroseconds = offTime - (m_plan.offFallSample - 1) * 1e6 / m_plan.offFs;
    // 400 samples over 0.16 s give 2500 samples per second.
    const double sendFs = m_plan.sendSamples / (m_plan.periodMs * 1e-3);

    // --- receiver voltage per station, noise-free (volts) ---
    QVector<QVector<double> > stationCurves;
    if (!earthVoltages(decay, &stationCurves))
        return false;

    // --- the self transient that the calibration file describes (channel units) ---
    QVector<double> selfTransient(decay.size(), 0.0);
    if (m_plan.selfTransient) {
        if (m_plan.uniformSampling) {
            // Kept below a tenth of the earth's response in channel units
            // (noise included) wherever the calibration applies, so that the
            // calibration only ever subtracts it.
            double cap = m_plan.selfTransientAmplitude;
            // With noise 0.02 the margin is 0.1 * 0.94 = 0.094; the factor 3 keeps the bound even
            // for an earth value pulled down by a three-sigma noise draw.
            const double margin = 0.1 * (1.0 - 3.0 * m_plan.noise);
            for (const QVector<double> &curve : stationCurves) {
                // Only times before 3 ms, where the calibration applies; decay is ascending, so
                // the loop stops at the first later time.
                for (int i = 0; i < decay.size() && decay[i] < 3000.0; ++i) {
                    const double earth = m_plan.receiverGain * curve[i] / 11.0;
                    // The exponential turns the value allowed at time t back into an amplitude at
                    // t = 0 with selfTransientTau; the smallest over every station and time wins.
                    cap = std::min(cap, margin * earth * std::exp(decay[i] / m_plan.selfTransientTau));
                }
            }
            // This changes the writer's own copy of the plan, so a later writeCalibration on the
            // same writer prints the capped amplitude; a cap below zero becomes 0.
            m_plan.selfTransientAmplitude = std::max(0.0, cap);
        }
        QVector<double> calTimes, calValues;
        calibrationTable(&calTimes, &calValues);
        for (int i = 0; i < decay.size(); ++i) {
            // Exactly what the workstation subtracts: the file's numbers,
            // linearly interpolated, before 3 ms only.
            if (!m_plan.uniformSampling) {
                // Log-spaced sampling takes the model's value directly, at every decay time and
                // without the 3 ms limit.
                selfTransient[i] = m_plan.selfTransientAt(decay[i]);
                continue;
            }
            const double t = decay[i];
            // At or after 3 ms and outside the table's times the self transient stays 0.
            if (!(t < 3000.0) || t < calTimes.first() || t > calTimes.last())
                continue;
            // k indexes the first table time above t, so lo and hi bracket t; t equal to table
            // time m gives lo = m and w = 0 (the exact value), and t at the last time gives w = 1.
            const int k = int(std::upper_bound(calTimes.cbegin(), calTimes.cend(), t) - calTimes.cbegin());
            const int hi = std::min(k, int(calTimes.size()) - 1), lo = std::max(0, hi - 1);
            const double w = calTimes[hi] > calTimes[lo] ? (t - calTimes[lo]) / (calTimes[hi] - calTimes[lo]) : 0.0;
            selfTransient[i] = calValues[lo] + w * (calValues[hi] - calValues[lo]);
        }
    }

    // --- database ---
    Connection connection;
    // SQLite creates the file on open when it does not exist.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection.name());
    db.setDatabaseName(path);
    if (!db.open())
        return fail(QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text()));

    // Undoes the open transaction and deletes the partial file, so a failed write leaves no file
    // at path.
    auto abort = [&](const QString &text) {
        db.rollback();
        db.close();
        QFile::remove(path);
        return fail(text);
    };

    // Every statement runs in one transaction: either the whole survey is committed or nothing is.
    if (!db.transaction())
        return abort(QStringLiteral("cannot start a transaction: %1").arg(db.lastError().text()));
    {
        QSqlQuery query(db);
        for (const QString &statement : createStatements()) {
            if (!query.exec(statement))
                return abort(QStringLiteral("%1: %2").arg(statement, query.lastError().text()));
        }

        const QString note = QStringLiteral("generated survey, seed %1, generator %2").arg(m_plan.seed).arg(GeneratorVersion);
        QSqlQuery project(db);
        project.prepare(insertStatement(
            "Data_Project",
            {"WorkConfig", "LineNoStart", "LineNoSetp", "PointNoStart", "PointNoStep",
             "SendCoil_Len", "SendCoil_Width", "SendCoil_Turns", "RecvCoil_Size", "RecvCoil_Gain",
             "OffTime", "PointLen_D", "PointLen_R", "NOTE", "CalibrateNo"}));
        // Bound in the same order as the column list above; OffTime is a quarter period (160 ms
        // gives 40), PointLen_D is the station step and PointLen_R is the line spacing.
        for (const QVariant &v :
             {QVariant(1), QVariant(m_plan.lineNoStart), QVariant(m_plan.lineNoStep),
              QVariant(m_plan.pointNoStart), QVariant(m_plan.pointNoStep),
              QVariant(m_plan.loopSide), QVariant(m_plan.loopSide), QVariant(m_plan.loopTurns),
              QVariant(m_plan.receiverArea), QVariant(m_plan.receiverGain),
              QVariant(m_plan.periodMs / 4.0), QVariant(m_plan.pointNoStep),
              QVariant(m_plan.lineSpacing), QVariant(note), QVariant(m_plan.calibrateNo)})
            project.addBindValue(v);
        if (!project.exec())
            return abort(QStringLiteral("project row: %1").arg(project.lastError().text()));

        QSqlQuery workSet(db);
        workSet.prepare(insertStatement("Data_WorkSet",
                                        {"WorkConfig", "SendCoil_Len", "SendCoil_Width",
                                         "SendCoil_Turns", "RecvCoil_Size", "RecvCoil_Gain",
                                         "NOTE"}));
        for (const QVariant &v : {QVariant(1), QVariant(m_plan.loopSide), QVariant(m_plan.loopSide),
                                  QVariant(m_plan.loopTurns), QVariant(m_plan.receiverArea),
                                  QVariant(m_plan.receiverGain), QVariant(note)})
            workSet.addBindValue(v);
        if (!workSet.exec())
            return abort(QStringLiteral("work-set row: %1").arg(workSet.lastError().text()));
        // Every sample row refers to this single work-set row.
        const QVariant workSetId = workSet.lastInsertId();

        // One generator drives the line order, station order and all noise in this fixed sequence,
        // so a seed always gives the same file; moving or adding a draw changes every value after
        // it.
        SurveyRandom random(m_plan.seed);

        // Lines in the order the crew opened them, then stations in the order
        // they were measured, which jumps between lines.
        QVector<QVariant> lineIds(m_plan.lines);
        QSqlQuery line(db);
        line.prepare(insertStatement("Data_Line", {"NAME", "TYPE", "USE", "NOTE", "SampleMode"}));
        // lineIds is indexed by line number, not insertion order, so stations find their line's
        // row ID whatever order the lines were inserted in.
        for (int l : random.permutation(m_plan.lines)) {
            for (const QVariant &v : {QVariant(m_plan.lineName(l)), QVariant(0), QVariant(1),
                                      QVariant(QStringLiteral("")), QVariant(0)})
                line.addBindValue(v);
            if (!line.exec())
                return abort(QStringLiteral("line row: %1").arg(line.lastError().text()));
            lineIds[l] = line.lastInsertId();
        }

        QSqlQuery point(db);
        point.prepare(insertStatement("Data_Point", {"NAME", "USE", "NOTE", "TYPE", "IsSampled",
                                                     "IsCalibrated", "Data_LineID"}));
        QSqlQuery sample(db);
        sample.prepare(insertStatement(
            "Data_Sample",
            {"StartTime", "DeviceType", "TYPE", "PERIOD", "DATA_RECV", "DATA_RECV_POS",
             "DATA_RECV_LEN", "DATA_SEND", "DATA_SOFF", "SendFs", "SampleSendFs", "SampleOffFs",
             "RecvFs", "USE", "NOTE", "Data_PointID", "Data_WorkSetID"}));

        const qint64 surveyStart =
            QDateTime(QDate(2023, 5, 12), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
        const QVector<int> order = random.permutation(m_plan.lines * m_plan.stations);
        for (int position = 0; position < order.size(); ++position) {
            const int l = order[position] / m_plan.stations;
            const int st = order[position] % m_plan.stations;
            // IsSampled and IsCalibrated are both written as -1.
            for (const QVariant &v : {QVariant(m_plan.stationName(st)), QVariant(1),
                                      QVariant(QStringLiteral("")), QVariant(0), QVariant(-1),
                                      QVariant(-1), lineIds[l]})
                point.addBindValue(v);
            if (!point.exec())
                return abort(QStringLiteral("station row: %1").arg(point.lastError().text()));
            const QVariant pointId = point.lastInsertId();

            const QVector<double> &curve = stationCurves[st];
            for (int r = 0; r < m_plan.recordings; ++r) {
                QVector<double> values;
                values.reserve(m_plan.values);
                const double gain = m_plan.receiverGain;
                for (int i = 0; i < preCount; ++i) {
                    // On-time: the receiver is quiet until the ramp drives it to full scale.
                    const bool inRamp = recordTimes[i] > offTime - rampMicroseconds;
                    values.append(inRamp ? m_plan.fullScale
                                         : gain * m_plan.noiseFloor * random.gaussian());
                }
                // Relative noise: per sample, or with uniform sampling per
                // twentieth of a decade of time (the same draw for every sample of a bin).
                int bin = INT_MIN;
                double binNoise = 0.0;
                for (int i = 0; i < decay.size(); ++i) {
                    double relative = 0.0;
                    if (m_plan.uniformSampling) {
                        // The bin is floor(20 log10 t): t = 1.6 us gives 4, t = 100 us gives 40.
                        // Times ascend, so each bin is one contiguous run and takes a single draw.
                        const int b = int(std::floor(20.0 * std::log10(decay[i])));
                        if (b != bin) {
                            bin = b;
                            binNoise = random.gaussian();
                        }
                        relative = m_plan.noise * binNoise;
                    } else {
                        relative = m_plan.noise * random.gaussian();
                    }
                    // The relative noise scales the earth voltage, while the floor noise adds to
                    // it independently; both are then multiplied by the gain.
                    double v = gain * (curve[i] * (1.0 + relative) + m_plan.noiseFloor * random.gaussian());
                    // With uniform sampling the self transient, in processed units, is multiplied
                    // by 11 to undo the workstation's division by 11; log-spaced sampling
                    // multiplies it by the gain instead.
                    v += m_plan.uniformSampling ? 11.0 * selfTransient[i] : gain * selfTransient[i];
                    // Every recorded value is clipped to plus or minus fullScale.
                    values.append(std::max(-m_plan.fullScale, std::min(m_plan.fullScale, v)));
                }

                // Stations lie 120 s apart in measurement order, and each station's recordings one
                // period apart, in milliseconds.
                const qint64 start = surveyStart + qint64(position) * 120000
                                     + qint64(r) * m_plan.periodMs;
                // SendFs and SampleSendFs receive the same rate.
                for (const QVariant &v :
                     {QVariant(qlonglong(start)), QVariant(1), QVariant(0),
                      QVariant(m_plan.periodMs), QVariant(encode(values)), QVariant(timesBlob),
                      QVariant(lenBlob), QVariant(sendBlob), QVariant(offBlob), QVariant(sendFs),
                      QVariant(sendFs), QVariant(m_plan.offFs), QVariant(m_plan.recvFs),
                      QVariant(1), QVariant(QStringLiteral("")), pointId, workSetId})
                    sample.addBindValue(v);
                if (!sample.exec())
                    return abort(QStringLiteral("sample row: %1").arg(sample.lastError().text()));
            }
        }
    }
    // A failed commit goes through abort, so the file is removed as well.
    if (!db.commit())
        return abort(QStringLiteral("commit failed: %1").arg(db.lastError().text()));
    db.close();
    return true;
}

bool SurveyWriter::writeCalibration(const QString &path)
{
    m_error.clear();
    QString why;
    if (!m_plan.isValid(&why))
        return fail(why);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QTextStream out(&file);
    // The capped amplitude exists only once write has run, so a writer that has not run one writes
    // a full survey into a temporary directory and copies that probe's amplitude; the directory
    // and its file go away when dir is destroyed.
    if (m_plan.uniformSampling && m_plan.selfTransient && !m_prepared) {
        // The amplitude is capped by the earth response: work it out first.
        SurveyWriter probe(m_plan);
        QTemporaryDir dir;
        if (!dir.isValid() || !probe.write(dir.filePath(QStringLiteral("probe.OROVA"))))
            return fail(probe.errorString().isEmpty() ? QStringLiteral("cannot size the self transient")
                                                      : probe.errorString());
        m_plan.selfTransientAmplitude = probe.m_plan.selfTransientAmplitude;
    }
    QVector<double> times, values;
    calibrationTable(&times, &values);
    // One line per table point: the time with one decimal, a comma, then the value in exponent
    // form with nine decimals.
    for (int j = 0; j < times.size(); ++j)
        out << QString::number(times[j], 'f', 1) << ',' << QString::number(values[j], 'e', 9) << '\n';
    out.flush();
    // QSaveFile replaces the target only when everything was written, so a failure leaves any
    // earlier file as it was.
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool SurveyWriter::writeTopography(const QString &path)
{
    m_error.clear();
    QString why;
    if (!m_plan.isValid(&why))
        return fail(why);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QTextStream out(&file);
    // A generator of its own, seeded from the plan's seed, so the elevation noise is repeatable
    // and draws nothing from the survey's stream.
    SurveyRandom random(m_plan.seed ^ 0x746f706fULL);
    QVector<int> stations;
    for (int st = 0; st < m_plan.stations; ++st)
        stations.append(st);
    // A negative station step reverses the stations, so the rows run from the last station to the
    // first.
    if (m_plan.pointNoStep < 0)
        std::reverse(stations.begin(), stations.end());
    for (int st : stations) {
        // Adds noise with a standard deviation of 0.3 m to the model's elevation, drawn once per
        // station in row order.
        const double elevation = m_plan.stationElevation(st) + 0.3 * random.gaussian();
        out << QString::number(m_plan.stationName(st), 'g', 12) << ','
            << QString::number(elevation, 'f', 2) << '\n';
    }
    out.flush();
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}
