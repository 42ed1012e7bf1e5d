// SPDX-License-Identifier: GPL-3.0-or-later
// orova-batch: the workstation's Open, line processing, Export and line
// pictures from the command line, on the same code as the program.
#include "BatchInteraction.h"
#include "BatchProject.h"
#include "Dialog_InvParameters.h"
#include "LineRenderer.h"
#include "ParameterSettings.h"
#include "ModelSectionRenderer.h"
#include "PhysicalInversionRunner.h"
#include "ResultExporter.h"
#include "StationModelTables.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

#include <cmath>

namespace {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

bool g_verbose = false;

// The workstation writes many diagnostic lines; a batch run shows them only
// on request, so that its own output stays one line per result or error.
void messageFilter(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (!g_verbose && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    QTextStream err(stderr);
    err << text << '\n';
}

const char kUsage[] =
    "Usage:\n"
    "  orova-batch process FILE...\n"
    "  orova-batch export FILE --line NAME --out PREFIX [settings]\n"
    "  orova-batch render FILE --line NAME --out PREFIX [settings]\n"
    "  orova-batch invert FILE --line NAME --out PREFIX [inversion settings]\n"
    "\n"
    "process  opens each project as the workstation does (backup copy <name>_raw.OROVA,\n"
    "         tables, first-time processing of new stations with the calibration file\n"
    "         calibrate-<CalibrateNo> of the working directory) and prints one line per file.\n"
    "export   processes line NAME as a double-click on it does and writes PREFIX.1d.dat,\n"
    "         PREFIX.2d.dat and PREFIX.raw.dat as the Export action does.\n"
    "render   draws line NAME into PREFIX.section.png (profile above section) and\n"
    "         PREFIX.contour.png (contour map).\n"
    "invert   inverts line NAME for layered-earth models (laterally constrained unless\n"
    "         --single), stores them in the project and writes PREFIX.model.csv,\n"
    "         PREFIX.fit.csv and PREFIX.model.png.\n"
    "\n"
    "Settings (the defaults come from parameters.ini in the working directory):\n"
    "  --mode 0|1|2               time-window table: 0 OROVA-18, 1 10 per decade, 2 20 per decade\n"
    "                             (default: the table the project's lines hold)\n"
    "  --method 0|1|2             0 apparent resistivity, 1 tunnel face, 2 transient relaxation (default 2)\n"
    "  --topo FILE                topography (mileage,elevation per line): terrain correction\n"
    "  --grid fixed:L|recursive:B section grid: fixed spacing L or growth base B (default fixed:5)\n"
    "  --constraint C             depth scale factor (ConstraintParam)\n"
    "  --smooth S                 horizontal smoothing of the grid (SmoothParam)\n"
    "  --base-res R               surface resistivity in ohm-m (BaseResistivity)\n"
    "  --target-depth D           target depth in m, positive (MinTopo)\n"
    "  --start-time T             earliest channel time in us (startTime)\n"
    "  --start-point P            first station of the range (default: no limit)\n"
    "  --end-point P              last station of the range (default: no limit)\n"
    "\n"
    "Inversion settings (invert):\n"
    "  --mode 0|1|2               time-window table (default: the table the project's lines hold)\n"
    "  --single                   invert each station alone instead of the line together\n"
    "  --layers N                 layers of the smooth model (default 28)\n"
    "  --max-depth M              depth of the deepest layer boundary in m (default: from the\n"
    "                             diffusion depth of the latest gate)\n"
    "  --noise-floor R            relative error floor of every gate (default 0.03 = 3 %)\n"
    "  --start-time T, --end-time T  time range of the gates in us (default: all)\n"
    "  --start-point P, --end-point P  station range (default: the whole line)\n"
    "  --loop-side L, --loop-width W  transmitter loop in m (default: the work set's)\n"
    "  --turns N                  transmitter turns (default: the work set's)\n"
    "  --rx-area A                receiver effective area in m^2 (default: the work set's)\n"
    "  --gain G                   receiver gain (default: the work set's)\n"
    "\n"
    "  -v, --verbose              show the workstation's diagnostic lines\n"
    "  -h, --help                 this text\n";

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usageError(const QString &text)
{
    err() << "orova-batch: " << text << " (see orova-batch --help)\n";
    return ExitUsage;
}

int fileError(const QString &subject, const QString &text)
{
    err() << "orova-batch: " << subject << ": " << text << '\n';
    return ExitFailed;
}

bool numberOption(const QCommandLineParser &parser, const QString &name, double *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double v = parser.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *error = QStringLiteral("--%1 needs a number, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    *value = v;
    return true;
}

bool choiceOption(const QCommandLineParser &parser, const QString &name, int *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    const QString text = parser.value(name).trimmed();
    if (text != QLatin1String("0") && text != QLatin1String("1") && text != QLatin1String("2")) {
        *error = QStringLiteral("--%1 must be 0, 1 or 2, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    *value = text.toInt();
    return true;
}

bool gridOption(const QCommandLineParser &parser, GridPattern *pattern, double *length, QString *error)
{
    if (!parser.isSet(QStringLiteral("grid")))
        return true;
    const QString text = parser.value(QStringLiteral("grid")).trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString kind = text.left(colon);
    bool ok = false;
    const double value = colon < 0 ? 0.0 : text.mid(colon + 1).toDouble(&ok);
    if (colon < 0 || (kind != QLatin1String("fixed") && kind != QLatin1String("recursive")) || !ok
        || !std::isfinite(value) || value <= 0.0) {
        *error = QStringLiteral("--grid must be fixed:L or recursive:B with a positive number, not \"%1\"").arg(text);
        return false;
    }
    *pattern = kind == QLatin1String("fixed") ? FixedGrid : RecursiveGrid;
    *length = value;
    return true;
}

// Reads the topography file as the parameters dialog's file choice does.
bool loadTopography(const QString &fileName, InvParam *param, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(fileName, file.errorString());
        return false;
    }
    param->TopoFile = fileName;
    param->TopoPoints = Dialog_InvParameters::readTopography(&file);
    // With fewer than two points the inversion skips the terrain correction.
    if (param->TopoPoints.size() < 2) {
        *error = QStringLiteral("%1: fewer than two topography points (one \"mileage,elevation\" per line)").arg(fileName);
        return false;
    }
    const QVector<double> duplicates = Dialog_InvParameters::duplicateMileages(param->TopoPoints);
    if (!duplicates.isEmpty()) {
        QStringList names;
        for (double x : duplicates)
            names << QString::number(x, 'g', 6);
        err() << "orova-batch: " << fileName << ": repeated mileages " << names.join(QStringLiteral(", ")) << '\n';
    }
    param->TopoUsed = true;
    return true;
}

int runProcess(const QStringList &files, BatchInteraction *interaction)
{
    int status = ExitOk;
    for (const QString &fileName : files) {
        interaction->setSubject(fileName);
        BatchProject project(fileName);
        QString error;
        if (!project.open(&error)) {
            status = fileError(fileName, error);
            continue;
        }
        const BatchProject::Summary s = project.summary();
        out() << fileName << ": " << s.lines << " lines, " << s.stations << " stations, " << s.processed
              << " processed, " << s.skipped << " skipped, " << QString::number(s.seconds, 'f', 2) << " s\n";
        out().flush();
    }
    return status;
}

int runLineCommand(const QString &command, const QCommandLineParser &parser, const QString &fileName,
                   BatchInteraction *interaction)
{
    const QString lineName = parser.value(QStringLiteral("line"));
    const QString prefix = parser.value(QStringLiteral("out"));
    if (!parser.isSet(QStringLiteral("line")) || lineName.trimmed().isEmpty())
        return usageError(QStringLiteral("%1 needs --line NAME").arg(command));
    if (!parser.isSet(QStringLiteral("out")) || prefix.isEmpty())
        return usageError(QStringLiteral("%1 needs --out PREFIX").arg(command));

    // Everything the user can get wrong is checked before the project is opened.
    BatchProject::LineSettings settings;
    {
        QSettings ini(QStringLiteral("parameters.ini"), QSettings::IniFormat);
        settings.param = ParameterSettings::load(ini);
    }
    QString error;
    int mode = -1;
    int method = settings.param.InvMethod;
    if (!choiceOption(parser, QStringLiteral("mode"), &mode, &error)
        || !choiceOption(parser, QStringLiteral("method"), &method, &error)
        || !gridOption(parser, &settings.pattern, &settings.length, &error)
        || !numberOption(parser, QStringLiteral("constraint"), &settings.param.ConstraintParam, &error)
        || !numberOption(parser, QStringLiteral("smooth"), &settings.param.SmoothParam, &error)
        || !numberOption(parser, QStringLiteral("base-res"), &settings.param.BaseResistivity, &error)
        || !numberOption(parser, QStringLiteral("target-depth"), &settings.param.MinTopo, &error)
        || !numberOption(parser, QStringLiteral("start-time"), &settings.param.startTime, &error)
        || !numberOption(parser, QStringLiteral("start-point"), &settings.param.startPoint, &error)
        || !numberOption(parser, QStringLiteral("end-point"), &settings.param.endPoint, &error))
        return usageError(error);
    if (settings.param.MinTopo < 0.0)
        return usageError(QStringLiteral("the target depth is a positive depth, not %1").arg(settings.param.MinTopo));
    settings.param.InvMethod = method;
    if (parser.isSet(QStringLiteral("topo")) && !loadTopography(parser.value(QStringLiteral("topo")), &settings.param, &error))
        return fileError(QStringLiteral("--topo"), error);

    QStringList outputs;
    if (command == QLatin1String("export")) {
        outputs << prefix + QStringLiteral(".1d.dat") << prefix + QStringLiteral(".2d.dat")
                << prefix + QStringLiteral(".raw.dat");
        // The exporter picks the format by the name; a dot in the prefix's
        // file name would make the raw section's name pick nothing.
        const ResultExporter::Format expected[] = {ResultExporter::OneDimensional, ResultExporter::TwoDimensional,
                                                   ResultExporter::RawSection};
        for (int i = 0; i < outputs.size(); ++i) {
            if (ResultExporter::formatFor(outputs.at(i)) != expected[i])
                return usageError(QStringLiteral("--out %1: the file name part must not contain a dot").arg(prefix));
        }
    } else {
        outputs << prefix + QStringLiteral(".section.png") << prefix + QStringLiteral(".contour.png");
    }
    const QString outDir = QFileInfo(outputs.first()).absolutePath();
    if (!QDir().mkpath(outDir))
        return fileError(outDir, QStringLiteral("cannot create the output directory"));

    interaction->setSubject(fileName);
    BatchProject project(fileName);
    if (!project.open(&error))
        return fileError(fileName, error);
    Data_Line *line = project.findLine(lineName, &error);
    if (!line)
        return fileError(fileName, error);

    settings.mode = mode >= 0 ? mode : project.loadedMode();
    const SectionResult section = project.computeLine(line, settings);
    if (!section.hasSection())
        return fileError(fileName, QStringLiteral("line %1 gives no section (fewer than two stations, or no station "
                                                  "with channels in the time and station range)")
                                       .arg(lineName));
    if (section.grid.isEmpty())
        return fileError(fileName, QStringLiteral("line %1: the inversion gave no results").arg(lineName));

    if (command == QLatin1String("export")) {
        ResultExporter::ExportData data;
        data.lineInvDataList = section.results;
        data.lineInv2dDataList = section.grid;
        data.recvDataMatrix = section.matrix;
        data.recvTimeArray = section.times;
        data.pointNameList = section.names;
        for (const QString &name : outputs) {
            const ResultExporter::Outcome outcome = ResultExporter::write(name, data);
            if (outcome.status != ResultExporter::Written)
                return fileError(name, outcome.message);
            out() << "wrote " << name << '\n';
        }
    } else {
        LineRenderer renderer;
        if (!renderer.render(section, settings.param, outputs.at(0), outputs.at(1), &error))
            return fileError(fileName, error);
        for (const QString &name : outputs)
            out() << "wrote " << name << '\n';
    }
    return ExitOk;
}

const QStringList &inversionOptions()
{
    static const QStringList names = {QStringLiteral("layers"),     QStringLiteral("max-depth"),
                                      QStringLiteral("noise-floor"), QStringLiteral("end-time"),
                                      QStringLiteral("loop-side"),  QStringLiteral("loop-width"),
                                      QStringLiteral("turns"),      QStringLiteral("rx-area"),
                                      QStringLiteral("gain")};
    return names;
}

bool positiveOption(const QCommandLineParser &parser, const QString &name, double *value, QString *error)
{
    if (!numberOption(parser, name, value, error))
        return false;
    if (parser.isSet(name) && !(*value > 0.0)) {
        *error = QStringLiteral("--%1 must be positive, not \"%2\"").arg(name, parser.value(name));
        return false;
    }
    return true;
}

int runInvert(const QCommandLineParser &parser, const QString &fileName, BatchInteraction *interaction)
{
    const QString lineName = parser.value(QStringLiteral("line"));
    const QString prefix = parser.value(QStringLiteral("out"));
    if (!parser.isSet(QStringLiteral("line")) || lineName.trimmed().isEmpty())
        return usageError(QStringLiteral("invert needs --line NAME"));
    if (!parser.isSet(QStringLiteral("out")) || prefix.isEmpty())
        return usageError(QStringLiteral("invert needs --out PREFIX"));
    for (const char *other : {"method", "topo", "grid", "constraint", "smooth", "base-res", "target-depth"}) {
        if (parser.isSet(QLatin1String(other)))
            return usageError(QStringLiteral("invert takes no --%1").arg(QLatin1String(other)));
    }

    PhysicalInversionSettings settings;
    QString error;
    int mode = -1;
    double layers = settings.layers;
    if (!choiceOption(parser, QStringLiteral("mode"), &mode, &error)
        || !positiveOption(parser, QStringLiteral("layers"), &layers, &error)
        || !positiveOption(parser, QStringLiteral("max-depth"), &settings.maxDepthM, &error)
        || !positiveOption(parser, QStringLiteral("noise-floor"), &settings.noiseFloor, &error)
        || !numberOption(parser, QStringLiteral("start-time"), &settings.startTimeUs, &error)
        || !numberOption(parser, QStringLiteral("end-time"), &settings.endTimeUs, &error)
        || !numberOption(parser, QStringLiteral("start-point"), &settings.startPoint, &error)
        || !numberOption(parser, QStringLiteral("end-point"), &settings.endPoint, &error)
        || !positiveOption(parser, QStringLiteral("loop-side"), &settings.loopSideM, &error)
        || !positiveOption(parser, QStringLiteral("loop-width"), &settings.loopWidthM, &error)
        || !positiveOption(parser, QStringLiteral("turns"), &settings.turns, &error)
        || !positiveOption(parser, QStringLiteral("rx-area"), &settings.rxAreaM2, &error)
        || !positiveOption(parser, QStringLiteral("gain"), &settings.gain, &error))
        return usageError(error);
    if (layers != std::floor(layers))
        return usageError(QStringLiteral("--layers needs a whole number, not \"%1\"").arg(parser.value(QStringLiteral("layers"))));
    settings.layers = int(layers);
    // A square loop given by one side.
    if (settings.loopSideM > 0.0 && !(settings.loopWidthM > 0.0))
        settings.loopWidthM = settings.loopSideM;
    settings.lateral = !parser.isSet(QStringLiteral("single"));
    const QString invalid = settings.validate();
    if (!invalid.isEmpty())
        return usageError(invalid);

    const QStringList outputs = {prefix + QStringLiteral(".model.csv"), prefix + QStringLiteral(".fit.csv"),
                                 prefix + QStringLiteral(".model.png")};
    const QString outDir = QFileInfo(outputs.first()).absolutePath();
    if (!QDir().mkpath(outDir))
        return fileError(outDir, QStringLiteral("cannot create the output directory"));

    interaction->setSubject(fileName);
    BatchProject project(fileName);
    if (!project.open(&error))
        return fileError(fileName, error);
    Data_Line *line = project.findLine(lineName, &error);
    if (!line)
        return fileError(fileName, error);
    settings.mode = mode >= 0 ? mode : int(project.loadedMode());

    PhysicalInversionRunner runner(project.session(), settings);
    const LineInversionJob job = runner.prepareLine(line);
    if (job.soundings.isEmpty()) {
        // Nothing to invert: the first station's reason says why (for a
        // missing geometry it names the fields).
        const QString reason = job.skipped.isEmpty() ? QStringLiteral("no used station in the range")
                                                     : job.skipped.first().second;
        return fileError(fileName, QStringLiteral("line %1: %2").arg(lineName, reason));
    }
    for (const auto &skipped : job.skipped)
        err() << "orova-batch: " << fileName << ": station " << StationModelTables::number(skipped.first)
              << ": no model: " << skipped.second << '\n';

    InversionControl control;
    control.threads = settings.threads;
    LineInversionResult result = PhysicalInversionRunner::compute(job, control);
    if (result.models.isEmpty())
        return fileError(fileName, QStringLiteral("line %1: the inversion gave no models: %2").arg(lineName, result.message));
    if (!runner.store(&result))
        return fileError(fileName, result.message);

    if (!StationModelTables::writeModelFile(outputs.at(0), result.models, &error)
        || !StationModelTables::writeFitFile(outputs.at(1), result.models, &error))
        return fileError(fileName, error);
    ModelSectionRenderer renderer;
    renderer.setModels(result.models);
    renderer.setTitle(QStringLiteral("%1 %2").arg(QCoreApplication::translate("orova-batch", "测线"), lineName));
    if (!renderer.save(outputs.at(2), 1400, 700, &error))
        return fileError(fileName, error);
    for (const QString &name : outputs)
        out() << "wrote " << name << '\n';
    return ExitOk;
}

} // namespace

int main(int argc, char *argv[])
{
    // No display needed: the views draw into pictures.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageFilter);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orova-batch"));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QStringList valued = {QStringLiteral("line"),       QStringLiteral("out"),          QStringLiteral("mode"),
                                QStringLiteral("method"),     QStringLiteral("topo"),         QStringLiteral("grid"),
                                QStringLiteral("constraint"), QStringLiteral("smooth"),       QStringLiteral("base-res"),
                                QStringLiteral("target-depth"), QStringLiteral("start-time"), QStringLiteral("start-point"),
                                QStringLiteral("end-point")};
    const QStringList inversionValued = inversionOptions();
    for (const QString &name : valued + inversionValued)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("single")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("verbose")}));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));

    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    g_verbose = parser.isSet(QStringLiteral("verbose"));
    const QStringList args = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("help"))) {
        out() << kUsage;
        return ExitOk;
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("no command given"));

    BatchInteraction interaction;
    UserInteraction::setInstance(&interaction);

    int status = ExitUsage;
    const QString command = args.first();
    if (command == QLatin1String("process")) {
        if (args.size() < 2) {
            status = usageError(QStringLiteral("process needs at least one FILE"));
        } else {
            bool lineOptions = false;
            for (const QString &name : valued + inversionValued)
                lineOptions = lineOptions || parser.isSet(name);
            lineOptions = lineOptions || parser.isSet(QStringLiteral("single"));
            status = lineOptions ? usageError(QStringLiteral("process takes no line settings"))
                                 : runProcess(args.mid(1), &interaction);
        }
    } else if (command == QLatin1String("export") || command == QLatin1String("render")) {
        QString foreign;
        for (const QString &name : inversionValued + QStringList{QStringLiteral("single")}) {
            if (parser.isSet(name) && foreign.isEmpty())
                foreign = name;
        }
        status = args.size() != 2 ? usageError(QStringLiteral("%1 needs exactly one FILE").arg(command))
                 : !foreign.isEmpty() ? usageError(QStringLiteral("%1 takes no --%2").arg(command, foreign))
                                      : runLineCommand(command, parser, args.at(1), &interaction);
    } else if (command == QLatin1String("invert")) {
        status = args.size() != 2 ? usageError(QStringLiteral("invert needs exactly one FILE"))
                                  : runInvert(parser, args.at(1), &interaction);
    } else {
        status = usageError(QStringLiteral("unknown command \"%1\"").arg(command));
    }
    out().flush();
    err().flush();
    UserInteraction::setInstance(nullptr);
    return status;
}
