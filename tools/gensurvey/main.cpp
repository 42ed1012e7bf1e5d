// SPDX-License-Identifier: GPL-3.0-or-later
// orova-gensurvey: writes a synthetic survey project, and optionally the
// matching calibration and topography files.
#include "SurveyPlan.h"
#include "SurveyWaveforms.h"
#include "SurveyWriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

bool parseInt(const QCommandLineParser &parser, const QString &name, int *out, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("--%1 needs an integer").arg(name);
        return false;
    }
    *out = v;
    return true;
}

bool parseDouble(const QCommandLineParser &parser, const QString &name, double *out, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double v = parser.value(name).toDouble(&ok);
    if (!ok) {
        *error = QStringLiteral("--%1 needs a number").arg(name);
        return false;
    }
    *out = v;
    return true;
}

// "100:40,10:30,300": resistivity:thickness per layer, the last without thickness.
bool parseLayers(const QString &text, EarthModel *model)
{
    EarthModel m;
    const QStringList layers = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < layers.size(); ++i) {
        const QStringList parts = layers[i].split(QLatin1Char(':'));
        bool ok = false;
        m.resistivities.append(parts.value(0).toDouble(&ok));
        if (!ok)
            return false;
        const bool last = i == layers.size() - 1;
        if (parts.size() != (last ? 1 : 2))
            return false;
        if (!last) {
            m.thicknesses.append(parts[1].toDouble(&ok));
            if (!ok)
                return false;
        }
    }
    if (!m.isValid())
        return false;
    *model = m;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orova-gensurvey"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a synthetic TEM survey project (.OROVA) from a forward model of a central-loop "
        "step-off response."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("Project file to write (replaced if it exists)."), QStringLiteral("file")},
        {QStringLiteral("lines"), QStringLiteral("Number of lines (default 2)."), QStringLiteral("n")},
        {QStringLiteral("stations"), QStringLiteral("Stations per line (default 6)."), QStringLiteral("n")},
        {QStringLiteral("recordings"), QStringLiteral("Recordings per station (default 2)."), QStringLiteral("n")},
        {QStringLiteral("values"), QStringLiteral("Receiver values per recording (default 300)."), QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("n")},
        {QStringLiteral("half-space"), QStringLiteral("Homogeneous half-space host of this resistivity (ohm-m, default 100)."), QStringLiteral("rho")},
        {QStringLiteral("layered"), QStringLiteral("Layered host, e.g. 100:40,10:30,300 (resistivity:thickness, last layer without thickness)."), QStringLiteral("layers")},
        {QStringLiteral("body"), QStringLiteral("Resistivity of the conductive body under the middle stations (default 10)."), QStringLiteral("rho")},
        {QStringLiteral("no-body"), QStringLiteral("No body: every station sees the host.")},
        {QStringLiteral("noise"), QStringLiteral("Relative noise, standard deviation (default 0.02)."), QStringLiteral("fraction")},
        {QStringLiteral("current"), QStringLiteral("Transmitter current amplitude in amperes (default 10)."), QStringLiteral("amperes")},
        {QStringLiteral("record-end"), QStringLiteral("Last receiver time after turn-off in microseconds (default 20000)."), QStringLiteral("us")},
        {QStringLiteral("calibration"), QStringLiteral("Record the system's self transient and write the calibration file that describes it.")},
        {QStringLiteral("calibrate-no"), QStringLiteral("Calibration number of the project (default 0001)."), QStringLiteral("text")},
        {QStringLiteral("calibration-dir"), QStringLiteral("Directory for the calibration file (default: next to the project)."), QStringLiteral("dir")},
        {QStringLiteral("topography"), QStringLiteral("Also write a topography file <project base name>.dat.")},
        {QStringLiteral("topography-file"), QStringLiteral("Write the topography file to this path."), QStringLiteral("file")},
    });
    parser.process(app);

    if (!parser.isSet(QStringLiteral("out"))) {
        err << "orova-gensurvey: --out FILE is required\n";
        return 2;
    }

    SurveyPlan plan;
    QString error;
    int seed = int(plan.seed);
    if (!parseInt(parser, QStringLiteral("lines"), &plan.lines, &error)
        || !parseInt(parser, QStringLiteral("stations"), &plan.stations, &error)
        || !parseInt(parser, QStringLiteral("recordings"), &plan.recordings, &error)
        || !parseInt(parser, QStringLiteral("values"), &plan.values, &error)
        || !parseInt(parser, QStringLiteral("seed"), &seed, &error)
        || !parseDouble(parser, QStringLiteral("body"), &plan.bodyResistivity, &error)
        || !parseDouble(parser, QStringLiteral("noise"), &plan.noise, &error)
        || !parseDouble(parser, QStringLiteral("current"), &plan.current, &error)
        || !parseDouble(parser, QStringLiteral("record-end"), &plan.recordEnd, &error)) {
        err << "orova-gensurvey: " << error << '\n';
        return 2;
    }
    plan.seed = quint64(seed);
    if (parser.isSet(QStringLiteral("half-space")) && parser.isSet(QStringLiteral("layered"))) {
        err << "orova-gensurvey: --half-space and --layered exclude each other\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("half-space"))) {
        double rho = 0.0;
        if (!parseDouble(parser, QStringLiteral("half-space"), &rho, &error)) {
            err << "orova-gensurvey: " << error << '\n';
            return 2;
        }
        plan.earth = SurveyPlan::HalfSpaceEarth;
        plan.host = EarthModel::halfSpace(rho);
    }
    if (parser.isSet(QStringLiteral("layered"))) {
        if (!parseLayers(parser.value(QStringLiteral("layered")), &plan.host)) {
            err << "orova-gensurvey: --layered expects rho:h,...,rho with positive numbers\n";
            return 2;
        }
        plan.earth = SurveyPlan::LayeredEarth;
    }
    if (parser.isSet(QStringLiteral("no-body")))
        plan.body = false;
    plan.selfTransient = parser.isSet(QStringLiteral("calibration"));
    if (parser.isSet(QStringLiteral("calibrate-no")))
        plan.calibrateNo = parser.value(QStringLiteral("calibrate-no"));

    if (!plan.isValid(&error)) {
        err << "orova-gensurvey: " << error << '\n';
        return 2;
    }

    const QString outPath = parser.value(QStringLiteral("out"));
    SurveyWriter writer(plan);
    if (!writer.write(outPath)) {
        err << "orova-gensurvey: " << writer.errorString() << '\n';
        return 1;
    }
    out << "wrote " << outPath << ": " << plan.lines << " lines x " << plan.stations
        << " stations x " << plan.recordings << " recordings x " << plan.values
        << " values; turn-off detected at " << writer.offTime() << " us\n";

    const QFileInfo info(outPath);
    if (plan.selfTransient) {
        const QString dir = parser.isSet(QStringLiteral("calibration-dir"))
                                ? parser.value(QStringLiteral("calibration-dir"))
                                : info.absolutePath();
        const QString path = QDir(dir).filePath(SurveyWriter::calibrationFileName(plan));
        if (!writer.writeCalibration(path)) {
            err << "orova-gensurvey: " << writer.errorString() << '\n';
            return 1;
        }
        out << "wrote " << path << " (the workstation reads it from its working directory)\n";
    }
    if (parser.isSet(QStringLiteral("topography")) || parser.isSet(QStringLiteral("topography-file"))) {
        const QString path = parser.isSet(QStringLiteral("topography-file"))
                                 ? parser.value(QStringLiteral("topography-file"))
                                 : info.dir().filePath(info.completeBaseName() + QStringLiteral(".dat"));
        if (!writer.writeTopography(path)) {
            err << "orova-gensurvey: " << writer.errorString() << '\n';
            return 1;
        }
        out << "wrote " << path << '\n';
    }
    return 0;
}
