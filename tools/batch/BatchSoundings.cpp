// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchSoundings.h"

#include "BatchCommandLine.h"
#include "PhysicalInversionRunner.h"
#include "SoundingFileReader.h"
#include "SoundingFileWriter.h"
#include "SoundingForward.h"
#include "SoundingInversionJob.h"
#include "StationModelTables.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using namespace BatchCommandLine;

namespace BatchSoundings {

namespace {

// The first option of the command line that the command does not take.
QString foreignOption(const QCommandLineParser &parser, const QStringList &allowed)
{
    // Checks every line, inversion and sounding option, plus "single", and returns the first one
    // that is set but not allowed. When several are set, the order of this concatenation decides
    // which one is named. An empty string means none is foreign.
    for (const QString &name : lineOptions() + inversionOptions() + soundingOptions()
                                   + QStringList{QStringLiteral("single")}) {
        if (parser.isSet(name) && !allowed.contains(name))
            return name;
    }
    return QString();
}

// Creates the absolute directory of the given output together with its parents. mkpath also
// succeeds when the directory already exists. For example, "out/run1.model.csv" makes "<working
// dir>/out".
bool makeOutputDirectory(const QString &firstOutput, QString *error)
{
    const QString dir = QFileInfo(firstOutput).absolutePath();
    if (QDir().mkpath(dir))
        return true;
    *error = QStringLiteral("%1: cannot create the output directory").arg(dir);
    return false;
}

} // namespace

// Only the presence of --soundings decides, so an empty value still routes to the sounding
// commands, whose own checks refuse it.
bool isSoundingCommand(const QCommandLineParser &parser)
{
    return parser.isSet(QStringLiteral("soundings"));
}

// The checks run in order: positional count, --soundings, --model, --out, foreign options, then
// model syntax. Only after the file is read and predicted are the directory and output created, so
// a bad file writes nothing.
int runForward(const QCommandLineParser &parser, const QStringList &args)
{
    const QString fileName = parser.value(QStringLiteral("soundings"));
    const QString outName = parser.value(QStringLiteral("out"));
    // args includes the command word itself, so exactly one positional means no project FILE was
    // given.
    if (args.size() != 1)
        return usageError(QStringLiteral("forward takes no FILE, only --soundings FILE"));
    if (!parser.isSet(QStringLiteral("soundings")) || fileName.isEmpty())
        return usageError(QStringLiteral("forward needs --soundings FILE"));
    if (!parser.isSet(QStringLiteral("model")))
        return usageError(QStringLiteral("forward needs --model \"RHO:THICK,...,RHO\""));
    if (!parser.isSet(QStringLiteral("out")) || outName.isEmpty())
        return usageError(QStringLiteral("forward needs --out FILE"));
    const QString foreign = foreignOption(parser, {QStringLiteral("soundings"), QStringLiteral("model"),
                                                   QStringLiteral("out")});
    if (!foreign.isEmpty())
        return usageError(QStringLiteral("forward takes no --%1").arg(foreign));
    LayeredEarth earth;
    QString error;
    // A malformed model is a usage error, while problems of the sounding file go through fileError
    // with that file's name.
    if (!SoundingForward::parseEarth(parser.value(QStringLiteral("model")), &earth, &error))
        return usageError(error);

    SoundingFile file;
    if (!SoundingFileReader::read(fileName, SoundingFileReader::Purpose::Forward, &file, &error))
        return fileError(fileName, error);
    QVector<QVector<double>> dbdt;
    if (!SoundingForward::predict(file, earth, &dbdt, &error))
        return fileError(fileName, error);
    if (!makeOutputDirectory(outName, &error))
        return fileError(outName, error);
    if (!SoundingFileWriter::write(outName, file, dbdt, &error))
        return fileError(outName, error);
    out() << "wrote " << outName << '\n';
    return ExitOk;
}

int runInvert(const QCommandLineParser &parser, const QStringList &args, const DrawModels &draw)
{
    const QString fileName = parser.value(QStringLiteral("soundings"));
    const QString prefix = parser.value(QStringLiteral("out"));
    if (args.size() != 1)
        return usageError(QStringLiteral("invert --soundings takes no project FILE"));
    if (fileName.isEmpty())
        return usageError(QStringLiteral("invert needs --soundings FILE"));
    if (!parser.isSet(QStringLiteral("out")) || prefix.isEmpty())
        return usageError(QStringLiteral("invert needs --out PREFIX"));
    const QString foreign = foreignOption(
        parser, {QStringLiteral("soundings"), QStringLiteral("out"), QStringLiteral("single"),
                 QStringLiteral("layers"), QStringLiteral("max-depth"), QStringLiteral("noise-floor"),
                 QStringLiteral("start-time"), QStringLiteral("end-time")});
    if (!foreign.isEmpty())
        return usageError(QStringLiteral("invert --soundings takes no --%1").arg(foreign));

    PhysicalInversionSettings settings;
    QString error;
    // The layer count is read as a double, so a fractional value can be refused with its own
    // message. For example, 4.5 fails the floor test, while 6 becomes int 6. It starts from the
    // settings' default.
    double layers = settings.layers;
    if (!positiveOption(parser, QStringLiteral("layers"), &layers, &error)
        || !positiveOption(parser, QStringLiteral("max-depth"), &settings.maxDepthM, &error)
        || !positiveOption(parser, QStringLiteral("noise-floor"), &settings.noiseFloor, &error)
        || !numberOption(parser, QStringLiteral("start-time"), &settings.startTimeUs, &error)
        || !numberOption(parser, QStringLiteral("end-time"), &settings.endTimeUs, &error))
        return usageError(error);
    if (layers != std::floor(layers))
        return usageError(QStringLiteral("--layers needs a whole number, not \"%1\"").arg(parser.value(QStringLiteral("layers"))));
    settings.layers = int(layers);
    // Soundings are inverted laterally together unless --single asks for one at a time.
    settings.lateral = !parser.isSet(QStringLiteral("single"));
    // validate() runs once every option is stored, so checks that combine values see the final
    // ones.
    const QString invalid = settings.validate();
    if (!invalid.isEmpty())
        return usageError(invalid);

    SoundingFile file;
    if (!SoundingFileReader::read(fileName, SoundingFileReader::Purpose::Inversion, &file, &error))
        return fileError(fileName, error);
    // The reader's notes are warnings on stderr; they do not stop the inversion.
    for (const QString &note : qAsConst(file.notes))
        err() << "orova-batch: " << fileName << ": " << note << '\n';
    const QStringList names = SoundingInversionJob::names(file);
    const LineInversionJob job = SoundingInversionJob::build(file, settings);
    // skipped.first is a sounding's position in the file; names.value gives an empty name for a
    // position outside the list.
    for (const auto &skipped : job.skipped)
        err() << "orova-batch: " << fileName << ": sounding \"" << names.value(int(skipped.first))
              << "\": no model: " << skipped.second << '\n';
    // Invert fails only when no sounding at all survives the job build; partial skips are reported
    // above and the rest go on.
    if (job.soundings.isEmpty())
        return fileError(fileName, QStringLiteral("no sounding has enough usable gates"));

    // For prefix "res/a" the outputs are res/a.model.csv, res/a.fit.csv and res/a.model.png, all
    // in one directory.
    const QStringList outputs = {prefix + QStringLiteral(".model.csv"), prefix + QStringLiteral(".fit.csv"),
                                 prefix + QStringLiteral(".model.png")};
    if (!makeOutputDirectory(outputs.first(), &error))
        return fileError(prefix, error);

    InversionControl control;
    // The run uses the thread count from the settings, not a separate option.
    control.threads = settings.threads;
    const LineInversionResult result = PhysicalInversionRunner::compute(job, control);
    if (result.models.isEmpty())
        return fileError(fileName, QStringLiteral("the inversion gave no models: %1").arg(result.message));
    QStringList modelNames;
    // Names follow the order of result.models, looked up by each model's pointId, not the file's
    // order.
    for (const StationModel &m : result.models)
        modelNames << names.value(m.pointId);
    // Model table, fit table and picture are written in that order. The chain stops at the first
    // failure, so files written before it stay on disk.
    if (!StationModelTables::writeModelFile(outputs.at(0), result.models, modelNames, &error)
        || !StationModelTables::writeFitFile(outputs.at(1), result.models, modelNames, &error)
        || !draw(result.models, outputs.at(2), &error))
        return fileError(fileName, error);
    // The "wrote" lines appear only once all three outputs exist.
    for (const QString &name : outputs)
        out() << "wrote " << name << '\n';
    return ExitOk;
}

} // namespace BatchSoundings
