// SPDX-License-Identifier: GPL-3.0-or-later
// orova-gensurvey: writes a synthetic survey project, and optionally the
// matching calibration and topography files.
#include "SurveyCoordinates.h"
#include "SurveyPlan.h"
#include "SurveyWaveforms.h"
#include "SurveyWriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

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
    // The model is built in a local and copied out only on success, so a rejected string leaves
    // *model as it was. For example, "100:40,10:30,300" gives resistivities 100, 10, 300 and
    // thicknesses 40, 30.
    EarthModel m;
    // Empty items are dropped, so "100:40,,300" reads as two layers.
    const QStringList layers = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < layers.size(); ++i) {
        const QStringList parts = layers[i].split(QLatin1Char(':'));
        bool ok = false;
        m.resistivities.append(parts.value(0).toDouble(&ok));
        if (!ok)
            return false;
        const bool last = i == layers.size() - 1;
        // Every layer but the last needs exactly one colon, and the last none: "100:40,300:20"
        // fails on its last item.
        if (parts.size() != (last ? 1 : 2))
            return false;
        if (!last) {
            m.thicknesses.append(parts[1].toDouble(&ok));
            if (!ok)
                return false;
        }
    }
    // isValid() judges the whole model, whatever EarthModel requires of counts and values.
    if (!m.isValid())
        return false;
    *model = m;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object exists before parser.process(app), which uses it for --help and
    // --version and exits on them or on an unknown option.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orova-gensurvey"));
    QCoreApplication::setApplicationVersion(QString::number(SurveyWriter::GeneratorVersion));
    QTextStream err(stderr);
    QTextStream out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a synthetic TEM survey project (.OROVA): DATA_SOFF records the transmitter current's "
        "linear fall (1 us samples), and the decays are that fall's response at the centre of the loop, "
        "counted from the turn-off time the workstation detects. --version prints the generator's version."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("Project file to write (replaced if it exists)."), QStringLiteral("file")},
        {QStringLiteral("lines"), QStringLiteral("Number of lines (default 2)."), QStringLiteral("n")},
        {QStringLiteral("stations"), QStringLiteral("Stations per line (default 6)."), QStringLiteral("n")},
        {QStringLiteral("recordings"), QStringLiteral("Recordings per station (default 2)."), QStringLiteral("n")},
        {QStringLiteral("values"), QStringLiteral("Receiver values per recording, log-spaced in time: a quick fixture whose channels are not window means. Without it every 1.6 us sample up to --record-end is written, each the mean of the decay over its 1.6 us (a physical survey)."), QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("n")},
        {QStringLiteral("half-space"), QStringLiteral("Homogeneous half-space host of this resistivity (ohm-m, default 100)."), QStringLiteral("rho")},
        {QStringLiteral("layered"), QStringLiteral("Layered host, e.g. 100:40,10:30,300 (resistivity:thickness, last layer without thickness)."), QStringLiteral("layers")},
        {QStringLiteral("body"), QStringLiteral("Resistivity of the conductive body under the middle stations (default 10)."), QStringLiteral("rho")},
        {QStringLiteral("body-depth"), QStringLiteral("Top and bottom of the body in metres, e.g. 60:140: the body becomes a layer under the stations above it (also over a half-space)."), QStringLiteral("top:bottom")},
        {QStringLiteral("body-width"), QStringLiteral("Width of the body as a fraction of the line (default 0.5)."), QStringLiteral("fraction")},
        {QStringLiteral("body-edges"), QStringLiteral("sharp (full contrast across the width) or taper (cosine taper to the edges, the default)."), QStringLiteral("sharp|taper")},
        {QStringLiteral("station-step"), QStringLiteral("Station spacing in metres (station number = mileage; default 20)."), QStringLiteral("m")},
        {QStringLiteral("loop-side"), QStringLiteral("Side of the square transmitter loop in metres (default 200)."), QStringLiteral("m")},
        {QStringLiteral("turns"), QStringLiteral("Transmitter turns (default 1)."), QStringLiteral("n")},
        {QStringLiteral("rx-area"), QStringLiteral("Receiver effective area in m^2 (default 40)."), QStringLiteral("m2")},
        {QStringLiteral("gain"), QStringLiteral("Receiver gain G: a stored channel is G * V / 11 (default 11)."), QStringLiteral("G")},
        {QStringLiteral("no-body"), QStringLiteral("No body: every station sees the host.")},
        {QStringLiteral("noise"), QStringLiteral("Relative noise, standard deviation (default 0.02)."), QStringLiteral("fraction")},
        {QStringLiteral("current"), QStringLiteral("Transmitter current amplitude in amperes (default 10)."), QStringLiteral("amperes")},
        {QStringLiteral("ramp-us"), QStringLiteral("Length of the current's linear fall in microseconds (0: a drop between two samples). Default: the time a 200 V clamp takes to empty the loop's inductance, about 43 us for a 100 m loop at 10 A."), QStringLiteral("us")},
        {QStringLiteral("record-end"), QStringLiteral("Last receiver time after turn-off in microseconds (default 20000)."), QStringLiteral("us")},
        {QStringLiteral("calibration"), QStringLiteral("Record the system's self transient and write the calibration file that describes it.")},
        {QStringLiteral("calibrate-no"), QStringLiteral("Calibration number of the project (default 0001)."), QStringLiteral("text")},
        {QStringLiteral("calibration-dir"), QStringLiteral("Directory for the calibration file (default: next to the project)."), QStringLiteral("dir")},
        {QStringLiteral("topography"), QStringLiteral("Also write a topography file <project base name>.dat.")},
        {QStringLiteral("topography-file"), QStringLiteral("Write the topography file to this path."), QStringLiteral("file")},
        {QStringLiteral("coordinates"), QStringLiteral("Also write station coordinates <project base name>.coords.csv (UTM zone 15N, EPSG:32615; orova-batch coords imports them).")},
        {QStringLiteral("coordinates-file"), QStringLiteral("Write the station coordinates to this path."), QStringLiteral("file")},
        {QStringLiteral("line-spacing"), QStringLiteral("Distance between neighbouring lines in metres (default 50)."), QStringLiteral("m")},
    });
    parser.process(app);

    // Exit status 2 marks a command-line problem, 1 a failed write, 0 success.
    if (!parser.isSet(QStringLiteral("out"))) {
        err << "orova-gensurvey: --out FILE is required\n";
        return 2;
    }

    SurveyPlan plan;
    QString error;
    // The seed goes through an int, so a negative value wraps when cast: -1 becomes
    // 18446744073709551615.
    int seed = int(plan.seed);
    // The first failing option stops the chain, with its message in error. Options parsed before
    // it are already stored in plan but unused, since the program exits.
    if (!parseInt(parser, QStringLiteral("lines"), &plan.lines, &error)
        || !parseInt(parser, QStringLiteral("stations"), &plan.stations, &error)
        || !parseInt(parser, QStringLiteral("recordings"), &plan.recordings, &error)
        || !parseInt(parser, QStringLiteral("values"), &plan.values, &error)
        || !parseInt(parser, QStringLiteral("seed"), &seed, &error)
        || !parseDouble(parser, QStringLiteral("body"), &plan.bodyResistivity, &error)
        || !parseDouble(parser, QStringLiteral("noise"), &plan.noise, &error)
        || !parseDouble(parser, QStringLiteral("current"), &plan.current, &error)
        || !parseDouble(parser, QStringLiteral("record-end"), &plan.recordEnd, &error)
        || !parseDouble(parser, QStringLiteral("ramp-us"), &plan.rampUs, &error)
        || !parseDouble(parser, QStringLiteral("station-step"), &plan.pointNoStep, &error)
        || !parseDouble(parser, QStringLiteral("loop-side"), &plan.loopSide, &error)
        || !parseDouble(parser, QStringLiteral("turns"), &plan.loopTurns, &error)
        || !parseDouble(parser, QStringLiteral("rx-area"), &plan.receiverArea, &error)
        || !parseDouble(parser, QStringLiteral("gain"), &plan.receiverGain, &error)
        || !parseDouble(parser, QStringLiteral("line-spacing"), &plan.lineSpacing, &error)) {
        err << "orova-gensurvey: " << error << '\n';
        return 2;
    }
    plan.seed = quint64(seed);
    // The negated comparison also refuses NaN. The check applies only when the option is given, so
    // the default ramp is left to the plan.
    if (parser.isSet(QStringLiteral("ramp-us")) && !(plan.rampUs >= 0.0)) {
        err << "orova-gensurvey: --ramp-us needs a length of 0 or more microseconds\n";
        return 2;
    }
    // Checked even without the option, so the default spacing must pass too; NaN and infinity are
    // refused.
    if (!(plan.lineSpacing > 0.0) || !std::isfinite(plan.lineSpacing)) {
        err << "orova-gensurvey: --line-spacing needs a positive number of metres\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("half-space")) && parser.isSet(QStringLiteral("layered"))) {
        err << "orova-gensurvey: --half-space and --layered exclude each other\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("half-space"))) {
        double rho = 0.0;
        // The host's resistivity is only parsed here; whether it is acceptable is left to
        // plan.isValid().
        if (!parseDouble(parser, QStringLiteral("half-space"), &rho, &error)) {
            err << "orova-gensurvey: " << error << '\n';
            return 2;
        }
        plan.earth = SurveyPlan::HalfSpaceEarth;
        plan.host = EarthModel::halfSpace(rho);
    }
    if (parser.isSet(QStringLiteral("layered"))) {
        // On a refused string plan.host keeps its previous value, since parseLayers writes only on
        // success.
        if (!parseLayers(parser.value(QStringLiteral("layered")), &plan.host)) {
            err << "orova-gensurvey: --layered expects rho:h,...,rho with positive numbers\n";
            return 2;
        }
        plan.earth = SurveyPlan::LayeredEarth;
    }
    if (parser.isSet(QStringLiteral("no-body")))
        plan.body = false;
    // Giving --values at all switches from physical 1.6 us sampling to the log-spaced fixture.
    plan.uniformSampling = !parser.isSet(QStringLiteral("values"));
    if (parser.isSet(QStringLiteral("body-width"))) {
        double width = 0.0;
        if (!parseDouble(parser, QStringLiteral("body-width"), &width, &error) || !(width > 0.0)) {
            err << "orova-gensurvey: --body-width needs a positive fraction of the line\n";
            return 2;
        }
        // The option is a full width, but the plan keeps half of it: 0.5 becomes 0.25.
        plan.bodyHalfWidth = 0.5 * width;
    }
    if (parser.isSet(QStringLiteral("body-edges"))) {
        const QString edges = parser.value(QStringLiteral("body-edges"));
        if (edges != QLatin1String("sharp") && edges != QLatin1String("taper")) {
            err << "orova-gensurvey: --body-edges is sharp or taper\n";
            return 2;
        }
        // The match is case-sensitive, so "Sharp" is refused above rather than treated as taper.
        plan.bodySharpEdges = edges == QLatin1String("sharp");
    }
    if (parser.isSet(QStringLiteral("body-depth"))) {
        // "60:140" gives top 60 and thickness 80. "60:140:200" fails the size test, and "60" fails
        // because the missing second part does not parse.
        const QStringList parts = parser.value(QStringLiteral("body-depth")).split(QLatin1Char(':'));
        bool okTop = false, okBottom = false;
        const double top = parts.value(0).toDouble(&okTop);
        const double bottom = parts.value(1).toDouble(&okBottom);
        if (parts.size() != 2 || !okTop || !okBottom || !(top > 0.0) || !(bottom > top)) {
            err << "orova-gensurvey: --body-depth expects top:bottom in metres, 0 < top < bottom\n";
            return 2;
        }
        plan.bodyTop = top;
        plan.bodyThickness = bottom - top;
        // The earth becomes layered even after --half-space, so the body can sit as a layer over a
        // half-space host.
        plan.earth = SurveyPlan::LayeredEarth;
    }
    plan.selfTransient = parser.isSet(QStringLiteral("calibration"));
    if (parser.isSet(QStringLiteral("calibrate-no")))
        plan.calibrateNo = parser.value(QStringLiteral("calibrate-no"));

    // plan.isValid() checks the combined values last, after every option has been applied.
    if (!plan.isValid(&error)) {
        err << "orova-gensurvey: " << error << '\n';
        return 2;
    }

    const QString outPath = parser.value(QStringLiteral("out"));
    // The project is written before any companion file, so a later failure leaves the project on
    // disk with exit status 1.
    SurveyWriter writer(plan);
    if (!writer.write(outPath)) {
        err << "orova-gensurvey: " << writer.errorString() << '\n';
        return 1;
    }
    out << "wrote " << outPath << ": " << plan.lines << " lines x " << plan.stations
        << " stations x " << plan.recordings << " recordings";
    if (plan.uniformSampling)
        out << ", a sample every 1.6 us to " << plan.recordEnd << " us";
    else
        out << " x " << plan.values << " values";
    // Both values come from the plan and the writer; the ramp is the derived one when --ramp-us
    // was not given.
    out << "; the current falls over " << plan.turnOffRampUs() << " us, turn-off detected at "
        << writer.offTime() << " us\n";
    // The writer keeps its own copy of the plan. The note appears only when that copy's
    // self-transient amplitude ended below the one requested.
    if (plan.selfTransient && plan.uniformSampling
        && writer.plan().selfTransientAmplitude < plan.selfTransientAmplitude)
        out << "self transient lowered to " << writer.plan().selfTransientAmplitude
            << " (channel units at t = 0): a tenth of the earth response at most\n";

    const QFileInfo info(outPath);
    if (plan.selfTransient) {
        // Without --calibration-dir the calibration file goes next to the project, under a name
        // derived from the plan.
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
        // completeBaseName drops only the last suffix: "surveys/a.b.OROVA" gives
        // "surveys/a.b.dat".
        const QString path = parser.isSet(QStringLiteral("topography-file"))
                                 ? parser.value(QStringLiteral("topography-file"))
                                 : info.dir().filePath(info.completeBaseName() + QStringLiteral(".dat"));
        if (!writer.writeTopography(path)) {
            err << "orova-gensurvey: " << writer.errorString() << '\n';
            return 1;
        }
        out << "wrote " << path << '\n';
    }
    if (parser.isSet(QStringLiteral("coordinates")) || parser.isSet(QStringLiteral("coordinates-file"))) {
        const QString path = parser.isSet(QStringLiteral("coordinates-file"))
                                 ? parser.value(QStringLiteral("coordinates-file"))
                                 : info.dir().filePath(info.completeBaseName() + QStringLiteral(".coords.csv"));
        // The coordinates come from the caller's plan, not from the writer's copy.
        if (!SurveyCoordinates::write(plan, path, &error)) {
            err << "orova-gensurvey: " << error << '\n';
            return 1;
        }
        out << "wrote " << path << '\n';
    }
    return 0;
}
