// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of orova-batch that draw or export a line: export, render and
// invert. They need the workstation's views and with them the widget
// libraries, so they live in a module that the program loads only for them;
// process starts without it.
#include "BatchCommandLine.h"
#include "BatchGuiModuleEntry.h"
#include "BatchInteraction.h"
#include "BatchProject.h"
#include "BatchSoundings.h"
#include "CoordinateTerrain.h"
#include "Data_Line.h"
#include "Dialog_InvParameters.h"
#include "LibKIVO.h"
#include "LineRenderer.h"
#include "ModelSectionRenderer.h"
#include "ParameterSettings.h"
#include "PhysicalInversionRunner.h"
#include "ResultExporter.h"
#include "StationModelTables.h"
#include "TerminalTranslator.h"
#include "SurveyInversionRunner.h"

#include "AppLanguage.h"

#include <QApplication>
#include <QSettings>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

using namespace BatchCommandLine;

namespace {

// Reads the topography file as the parameters dialog's file choice does.
bool loadTopography(const QString &fileName, InvParam *param, QString *error)
{
    // On success the file's points are in param and TopoUsed is set. On false, error holds a
    // message that begins with the file name.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(fileName, file.errorString());
        return false;
    }
    // TopoFile and TopoPoints are filled before the count test, so on failure param already holds
    // the rejected file's contents; both callers then end the run.
    param->TopoFile = fileName;
    param->TopoPoints = Dialog_InvParameters::readTopography(&file);
    // With fewer than two points the inversion skips the terrain correction.
    if (param->TopoPoints.size() < 2) {
        *error = QStringLiteral("%1: fewer than two topography points (one \"mileage,elevation\" per line)").arg(fileName);
        return false;
    }
    // Repeated mileages are reported but not refused: the run goes on with the points exactly as
    // read.
    const QVector<double> duplicates = Dialog_InvParameters::duplicateMileages(param->TopoPoints);
    if (!duplicates.isEmpty()) {
        QStringList names;
        for (double x : duplicates)
            names << QString::number(x, 'g', 6);
        // Printed with six significant digits, e.g. "repeated mileages 120.5, 300".
        err() << "orova-batch: " << fileName << ": repeated mileages " << names.join(QStringLiteral(", ")) << '\n';
    }
    // Reached only once the file has at least two points.
    param->TopoUsed = true;
    return true;
}

// --terrain: the topography file or the stations' elevations. Without it
// the record's choice (parameters.ini) stands, unless --topo names a file.
bool terrainOption(const QCommandLineParser &parser, InvParam *param, QString *error)
{
    // Read before the isSet test; when --terrain is absent this is empty and goes unused.
    const QString value = parser.value(QStringLiteral("terrain")).trimmed();
    if (!parser.isSet(QStringLiteral("terrain"))) {
        // With neither option given, param->Terrain stays as it came in: from parameters.ini in
        // runLineCommand, or InvParam's own default in runInvert.
        if (parser.isSet(QStringLiteral("topo")))
            param->Terrain = TerrainSource::TopographyFile;
        return true;
    }
    if (value == QLatin1String("file")) {
        param->Terrain = TerrainSource::TopographyFile;
        return true;
    }
    if (value != QLatin1String("coords")) {
        *error = QStringLiteral("--terrain needs file or coords, not \"%1\"").arg(value);
        return false;
    }
    // Elevations and a topography file exclude each other, and the clash is a usage error rather
    // than a silent choice.
    if (parser.isSet(QStringLiteral("topo"))) {
        *error = QStringLiteral("--terrain coords takes no --topo");
        return false;
    }
    // Any topography param already held is dropped, so that only the stations' elevations can
    // supply the terrain.
    param->Terrain = TerrainSource::StationElevations;
    param->TopoUsed = false;
    param->TopoPoints.clear();
    return true;
}

// The line's terrain from the stations' elevations when asked for; without
// one the run goes on with the correction off, and says so.
void applyCoordinateTerrain(const BatchProject &project, Data_Line *line, const QString &fileName,
                            const QString &lineName, InvParam *param)
{
    // Called for every single-line run. A false return only prints a warning to stderr; the run
    // goes on with param as CoordinateTerrain::apply left it.
    QString problem;
    if (!CoordinateTerrain::apply(*project.session()->Database(), line->id(), param, &problem))
        err() << "orova-batch: " << fileName << ": line " << lineName << ": no terrain correction: " << problem
              << '\n';
}

int runLineCommand(const QString &command, const QCommandLineParser &parser, const QString &fileName,
                   BatchInteraction *interaction)
{
    const QString lineName = parser.value(QStringLiteral("line"));
    const QString prefix = parser.value(QStringLiteral("out"));
    // The name is trimmed only for the emptiness test; findLine receives it exactly as given.
    if (!parser.isSet(QStringLiteral("line")) || lineName.trimmed().isEmpty())
        return usageError(QStringLiteral("%1 needs --line NAME").arg(command));
    if (!parser.isSet(QStringLiteral("out")) || prefix.isEmpty())
        return usageError(QStringLiteral("%1 needs --out PREFIX").arg(command));

    // Everything the user can get wrong is checked before the project is opened.
    BatchProject::LineSettings settings;
    {
        // A relative name, so the file is looked up in the working directory; the QSettings is
        // closed at the end of this block, before any option is read.
        QSettings ini(QStringLiteral("parameters.ini"), QSettings::IniFormat);
        settings.param = ParameterSettings::load(ini);
    }
    QString error;
    // -1 stands for "not given" and is replaced later by the table the project has loaded.
    int mode = -1;
    // Starts from the stored method as an int, so choiceOption can overwrite it with 0, 1 or 2.
    int method = storedValue(settings.param.InvMethod);
    // The || chain stops at the first failing option, so only that option is reported, and error
    // holds its message.
    if (!choiceOption(parser, QStringLiteral("mode"), &mode, &error)
        || !choiceOption(parser, QStringLiteral("method"), &method, &error)
        || !gridOption(parser, &settings.pattern, &settings.length, &error)
        || !numberOption(parser, QStringLiteral("constraint"), &settings.param.ConstraintParam, &error)
        || !numberOption(parser, QStringLiteral("smooth"), &settings.param.SmoothParam, &error)
        || !numberOption(parser, QStringLiteral("base-res"), &settings.param.BaseResistivity, &error)
        || !numberOption(parser, QStringLiteral("target-depth"), &settings.param.MinTopo, &error)
        || !numberOption(parser, QStringLiteral("start-time"), &settings.param.startTime, &error)
        || !numberOption(parser, QStringLiteral("start-point"), &settings.param.startPoint, &error)
        || !numberOption(parser, QStringLiteral("end-point"), &settings.param.endPoint, &error)
        || !terrainOption(parser, &settings.param, &error))
        return usageError(error);
    // Tested after the overlay, so a negative depth from parameters.ini is refused as well as one
    // from --target-depth, e.g. -50.
    if (settings.param.MinTopo < 0.0)
        return usageError(QStringLiteral("the target depth is a positive depth, not %1").arg(settings.param.MinTopo));
    settings.param.InvMethod = static_cast<TransformMethod>(method); // checked 0..2 above
    // Read after terrainOption, which has already chosen the source; loadTopography then sets
    // TopoUsed.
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
        // All three names are checked before the project is opened, so a bad prefix writes
        // nothing.
        for (int i = 0; i < outputs.size(); ++i) {
            if (ResultExporter::formatFor(outputs.at(i)) != expected[i])
                return usageError(QStringLiteral("--out %1: the file name part must not contain a dot").arg(prefix));
        }
    } else {
        // render has no dot test; the ".png" suffix is fixed.
        outputs << prefix + QStringLiteral(".section.png") << prefix + QStringLiteral(".contour.png");
    }
    // Every output shares the prefix and therefore this directory; mkpath also returns true when
    // it already exists.
    const QString outDir = QFileInfo(outputs.first()).absolutePath();
    if (!QDir().mkpath(outDir))
        return fileError(outDir, QStringLiteral("cannot create the output directory"));

    // Set before opening, so the interaction handler has the file name while the project opens.
    interaction->setSubject(fileName);
    BatchProject project(fileName);
    if (!project.open(&error))
        return fileError(fileName, error);
    Data_Line *line = project.findLine(lineName, &error);
    if (!line)
        return fileError(fileName, error);
    applyCoordinateTerrain(project, line, fileName, lineName, &settings.param);

    settings.mode = mode >= 0 ? mode : project.loadedMode();
    const SectionResult section = project.computeLine(line, settings);
    // Two separate failures: no section at all, or a section whose inversion grid came out empty.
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
        // Written in the order 1d, 2d, raw; the first failure stops the loop, and the files
        // already written stay, each already reported.
        for (const QString &name : outputs) {
            const ResultExporter::Outcome outcome = ResultExporter::write(name, data);
            if (outcome.status != ResultExporter::Written)
                return fileError(name, outcome.message);
            out() << "wrote " << name << '\n';
        }
    } else {
        // Both pictures come from one call, so "wrote" is printed for either only after both
        // succeed.
        LineRenderer renderer;
        if (!renderer.render(section, settings.param, outputs.at(0), outputs.at(1), &error))
            return fileError(fileName, error);
        for (const QString &name : outputs)
            out() << "wrote " << name << '\n';
    }
    return ExitOk;
}

// Writes a line's model and fit tables and its model section picture.
bool writeLineOutputs(const QString &base, const QString &lineName, const QVector<StationModel> &models,
                      QStringList *written, QString *error)
{
    // Written in order model table, fit table, picture. On any failure, earlier files stay on disk
    // but nothing is added to *written; all three names are appended only when all three succeed.
    const QStringList outputs = {base + QStringLiteral(".model.csv"), base + QStringLiteral(".fit.csv"),
                                 base + QStringLiteral(".model.png")};
    if (!StationModelTables::writeModelFile(outputs.at(0), models, error)
        || !StationModelTables::writeFitFile(outputs.at(1), models, error))
        return false;
    ModelSectionRenderer renderer;
    renderer.setModels(models);
    // The title's source text is translated in the "orova-batch" context, so the language
    // installed at start-up decides how it reads.
    renderer.setTitle(QStringLiteral("%1 %2").arg(QCoreApplication::translate("orova-batch", "测线"), lineName));
    // 1400 × 700 pixels, as in the single-line invert.
    if (!renderer.save(outputs.at(2), 1400, 700, error))
        return false;
    *written += outputs;
    return true;
}

// invert --all-lines [--sci]: every line, line by line or in one SCI system.
int runInvertAll(BatchProject &project, PhysicalInversionSettings settings, bool spatial, const QString &fileName,
                 const QString &prefix)
{
    // A name that findLine cannot resolve is left out without a message, and error is overwritten
    // by each lookup.
    QVector<Data_Line *> lines;
    QString error;
    for (const QString &name : project.lineNames()) {
        if (Data_Line *line = project.findLine(name, &error))
            lines.append(line);
    }
    SurveyInversionRunner runner(project.session(), settings);
    SurveyInversionJob job;
    // A single job covers every line: with spatial false each line is constrained on its own, with
    // true all stations form one system.
    if (!runner.prepare(lines, spatial, &job, &error))
        return fileError(fileName, error);
    // Skipped stations are reported per line and stop nothing.
    for (int l = 0; l < job.lines.size(); ++l) {
        for (const auto &skipped : job.lines.at(l).skipped)
            err() << "orova-batch: " << fileName << ": line " << job.lineNames.at(l) << " station "
                  << StationModelTables::number(skipped.first) << ": no model: " << skipped.second << '\n';
    }
    InversionControl control;
    control.threads = settings.threads;
    SurveyInversionResult result = SurveyInversionRunner::compute(job, control);
    // Fails only when not a single model came out; a partial result is stored and written.
    if (result.modelCount() == 0)
        return fileError(fileName, QStringLiteral("the inversion gave no models: %1").arg(result.message));
    if (!runner.store(&result))
        return fileError(fileName, result.message);
    QStringList written;
    // Files are named PREFIX-LINE, e.g. prefix "out/run" and line "L3" give
    // "out/run-L3.model.csv". The first failing line ends the run; earlier lines' files stay but
    // are never reported, since the "wrote" lines come after this loop.
    for (int l = 0; l < result.lines.size(); ++l) {
        if (!writeLineOutputs(prefix + QLatin1Char('-') + result.lineNames.at(l), result.lineNames.at(l),
                              result.lines.at(l).models, &written, &error))
            return fileError(fileName, error);
    }
    // The summary line is printed only for the spatially constrained system.
    if (spatial)
        out() << "spatially constrained: " << result.modelCount() << " stations on " << result.lines.size()
              << " lines, " << result.crossTies << " cross-line ties, " << result.iterations << " iterations, chi "
              << QString::number(result.chi, 'g', 4) << '\n';
    for (const QString &name : qAsConst(written))
        out() << "wrote " << name << '\n';
    return ExitOk;
}

// Checks the whole command line, the inversion settings and the terrain before the project is
// opened, then inverts one line or hands every line to runInvertAll.
int runInvert(const QCommandLineParser &parser, const QString &fileName, BatchInteraction *interaction)
{
    const QString lineName = parser.value(QStringLiteral("line"));
    const QString prefix = parser.value(QStringLiteral("out"));
    const bool allLines = parser.isSet(QStringLiteral("all-lines"));
    const bool spatial = parser.isSet(QStringLiteral("sci"));
    if (allLines && parser.isSet(QStringLiteral("line")))
        return usageError(QStringLiteral("invert takes --line NAME or --all-lines, not both"));
    if (spatial && !allLines)
        return usageError(QStringLiteral("--sci needs --all-lines"));
    if (allLines) {
        // These options select or limit a single line's stations, so they are refused once every
        // line is inverted.
        for (const char *other : {"single", "start-point", "end-point"}) {
            if (parser.isSet(QLatin1String(other)))
                return usageError(QStringLiteral("invert --all-lines takes no --%1").arg(QLatin1String(other)));
        }
    }
    if (!allLines && (!parser.isSet(QStringLiteral("line")) || lineName.trimmed().isEmpty()))
        return usageError(QStringLiteral("invert needs --line NAME or --all-lines"));
    if (!parser.isSet(QStringLiteral("out")) || prefix.isEmpty())
        return usageError(QStringLiteral("invert needs --out PREFIX"));
    // Section-only options and forward's --model are refused by name instead of being ignored.
    for (const char *other : {"method", "grid", "constraint", "smooth", "base-res", "target-depth", "model"}) {
        if (parser.isSet(QLatin1String(other)))
            return usageError(QStringLiteral("invert takes no --%1").arg(QLatin1String(other)));
    }

    PhysicalInversionSettings settings;
    QString error;
    int mode = -1;
    // Read as a double so that positiveOption can parse it, then tested for a whole number: "28.5"
    // is refused, while "28" and "1e1" (10) pass.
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
        || !positiveOption(parser, QStringLiteral("gain"), &settings.gain, &error)
        || !numberOption(parser, QStringLiteral("ramp-us"), &settings.rampUs, &error)
        || !numberOption(parser, QStringLiteral("base-frequency"), &settings.baseFrequencyHz, &error)
        || !numberOption(parser, QStringLiteral("lowpass"), &settings.lowpassHz, &error))
        return usageError(error);
    if (parser.isSet(QStringLiteral("turnoff"))
        && !PhysicalInversionSettings::turnOffFromName(parser.value(QStringLiteral("turnoff")).trimmed(),
                                                       &settings.turnOff))
        return usageError(QStringLiteral("--turnoff must be recorded, ramp or step, not \"%1\"")
                              .arg(parser.value(QStringLiteral("turnoff"))));
    if (layers != std::floor(layers))
        return usageError(QStringLiteral("--layers needs a whole number, not \"%1\"").arg(parser.value(QStringLiteral("layers"))));
    settings.layers = int(layers);
    // A square loop given by one side.
    if (settings.loopSideM > 0.0 && !(settings.loopWidthM > 0.0))
        settings.loopWidthM = settings.loopSideM;
    settings.lateral = !parser.isSet(QStringLiteral("single"));
    // --least-squares is applied last, so it wins when both flags are given; with neither, the
    // settings' default stands.
    if (parser.isSet(QStringLiteral("robust")))
        settings.robust = true;
    if (parser.isSet(QStringLiteral("least-squares")))
        settings.robust = false;
    // validate returns an empty string when the combined settings are consistent.
    const QString invalid = settings.validate();
    if (!invalid.isEmpty())
        return usageError(invalid);

    // Terrain for the model picture, read before anything is written.
    InvParam terrain;
    // Unlike runLineCommand, this InvParam is default-constructed rather than loaded from
    // parameters.ini, so without --terrain or --topo its terrain source stays at InvParam's
    // default.
    if (!terrainOption(parser, &terrain, &error))
        return usageError(error);
    if (parser.isSet(QStringLiteral("topo")) && !loadTopography(parser.value(QStringLiteral("topo")), &terrain, &error))
        return fileError(parser.value(QStringLiteral("topo")), error);

    // These names serve the single-line run; with --all-lines only their directory matters, since
    // runInvertAll builds its own names from the same prefix.
    const QStringList outputs = {prefix + QStringLiteral(".model.csv"), prefix + QStringLiteral(".fit.csv"),
                                 prefix + QStringLiteral(".model.png")};
    const QString outDir = QFileInfo(outputs.first()).absolutePath();
    if (!QDir().mkpath(outDir))
        return fileError(outDir, QStringLiteral("cannot create the output directory"));

    interaction->setSubject(fileName);
    BatchProject project(fileName);
    if (!project.open(&error))
        return fileError(fileName, error);
    if (allLines) {
        // The mode goes on as -1 when --mode is absent; the single-line path replaces it with the
        // project's loaded table.
        settings.mode = mode;
        return runInvertAll(project, settings, spatial, fileName, prefix);
    }
    Data_Line *line = project.findLine(lineName, &error);
    if (!line)
        return fileError(fileName, error);
    applyCoordinateTerrain(project, line, fileName, lineName, &terrain);
    settings.mode = mode >= 0 ? mode : int(project.loadedMode());

    PhysicalInversionRunner runner(project.session(), settings);
    const LineInversionJob job = runner.prepareLine(line);
    // An empty job ends the run with the first skipped station's reason, or a generic one when
    // none was skipped.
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
    // Notes are printed like the skipped stations, but those stations still get models.
    for (const auto &note : job.notes)
        err() << "orova-batch: " << fileName << ": station " << StationModelTables::number(note.first) << ": "
              << note.second << '\n';

    InversionControl control;
    control.threads = settings.threads;
    LineInversionResult result = PhysicalInversionRunner::compute(job, control);
    if (result.models.isEmpty())
        return fileError(fileName, QStringLiteral("line %1: the inversion gave no models: %2").arg(lineName, result.message));
    // The models are stored in the project before any table is written, so a failing table or
    // picture leaves the stored models in place.
    if (!runner.store(&result))
        return fileError(fileName, result.message);

    if (!StationModelTables::writeModelFile(outputs.at(0), result.models, &error)
        || !StationModelTables::writeFitFile(outputs.at(1), result.models, &error))
        return fileError(fileName, error);
    ModelSectionRenderer renderer;
    renderer.setModels(result.models);
    // The points loadTopography read, or whatever applyCoordinateTerrain placed in terrain; empty
    // otherwise.
    renderer.setTerrain(terrain.TopoPoints);
    renderer.setTitle(QStringLiteral("%1 %2").arg(QCoreApplication::translate("orova-batch", "测线"), lineName));
    if (!renderer.save(outputs.at(2), 1400, 700, &error))
        return fileError(fileName, error);
    for (const QString &name : outputs)
        out() << "wrote " << name << '\n';
    return ExitOk;
}

// The model section of a sounding file's models, along the soundings' distances.
bool drawSoundingModels(const QVector<StationModel> &models, const QString &fileName, QString *error)
{
    // Passed as a callback to BatchSoundings::runInvert; it draws without terrain, and the models
    // are laid out along the soundings' distances.
    ModelSectionRenderer renderer;
    renderer.setModels(models);
    renderer.setTitle(QCoreApplication::translate("orova-batch", "测深文件"));
    return renderer.save(fileName, 1400, 700, error);
}

} // namespace

// Entry point of the module for export, render and invert: environment and language first, then
// parsing, then dispatch by the first positional argument. Returns ExitUsage for a bad command
// line or an unknown command, otherwise the chosen command's status.
int orova_batch_gui_main(int argc, char **argv)
{
    // No display needed: the views draw into pictures.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before QApplication exists, so the application's own start-up messages are already
    // filtered.
    installMessageFilter();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orova-batch"));
    {
        // The pictures and files speak the program's language: the one
        // chosen in the workstation (history.ini here), else the system's.
        // A bare C/POSIX locale (scripts, CI, cron) names no language: the
        // files then keep the program's own (Chinese) texts, as they always had.
        const QSettings history(QStringLiteral("history.ini"), QSettings::IniFormat);
        // The choice stored in history.ini in the working directory.
        const AppLanguage::Choice choice = AppLanguage::storedChoice(history);
        // A language is installed when the user chose one, or when following the system and its
        // locale names a language rather than C.
        if (choice != AppLanguage::FollowSystem || QLocale::system().language() != QLocale::C)
            AppLanguage::install(&app, AppLanguage::resolve(choice, QLocale::system()));
    }
    // The terminal stays English, as the rest of this program's messages.
    auto *terminal = new TerminalTranslator(&app);
    // If loading fails, the translator is not installed and the terminal keeps the source texts.
    if (terminal->load())
        app.installTranslator(terminal);

    QCommandLineParser parser;
    if (!parse(&parser, QCoreApplication::arguments()))
        return usageError(parser.errorText());
    setVerbose(parser.isSet(QStringLiteral("verbose")));
    const QStringList args = parser.positionalArguments();
    // Empty when no positional argument is given, which falls to the "unknown command" branch.
    const QString command = args.value(0);

    BatchInteraction interaction;
    const ScopedUserInteraction installed(&interaction);
    int status = ExitUsage;
    if (command == QLatin1String("export") || command == QLatin1String("render")) {
        QString foreign;
        // Only the first foreign option, in list order, is reported.
        for (const QString &name : inversionOptions() + soundingOptions()
                 + QStringList{QStringLiteral("single"), QStringLiteral("robust"), QStringLiteral("least-squares"), QStringLiteral("all-lines"), QStringLiteral("sci")}) {
            if (parser.isSet(name) && foreign.isEmpty())
                foreign = name;
        }
        // The command itself is args[0], so exactly one FILE means a size of 2.
        status = args.size() != 2 ? usageError(QStringLiteral("%1 needs exactly one FILE").arg(command))
                 : !foreign.isEmpty() ? usageError(QStringLiteral("%1 takes no --%2").arg(command, foreign))
                                      : runLineCommand(command, parser, args.at(1), &interaction);
    } else if (command == QLatin1String("invert") && BatchSoundings::isSoundingCommand(parser)) {
        status = BatchSoundings::runInvert(parser, args, &drawSoundingModels);
    } else if (command == QLatin1String("invert")) {
        status = args.size() != 2 ? usageError(QStringLiteral("invert needs exactly one FILE"))
                                  : runInvert(parser, args.at(1), &interaction);
    } else {
        status = usageError(QStringLiteral("unknown command \"%1\"").arg(command));
    }
    // out() and err() are static and buffered; flushing here puts every line on the terminal
    // before the status is returned.
    out().flush();
    err().flush();
    return status;
}
