// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchMapCommands.h"

#include "BatchCommandLine.h"
#include "BatchInteraction.h"
#include "BatchProject.h"
#include "CoordinateSystem.h"
#include "GisExport.h"
#include "LibKIVO.h"
#include "MapStations.h"
#include "StationCoordinateCsv.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

#include <cmath>

using namespace BatchCommandLine;

namespace BatchMapCommands
{

namespace
{

// The options a map command does not take, so that a misplaced one is named.
QString foreignOption(const QCommandLineParser &parser, const QStringList &allowed)
{
    // The line, inversion and map options and "single" are checked in that order, and only the
    // first one set but not allowed is returned, so one misplaced option is named even when
    // several are given.
    for (const QString &name :
         lineOptions() + inversionOptions() + mapOptions() + QStringList{QStringLiteral("single")}) {
        if (parser.isSet(name) && !allowed.contains(name))
            return name;
    }
    return QString();
}

// "10,30,60": finite numbers (non-negative for depths), appended to
// *slices; false with a message.
bool numberList(const QCommandLineParser &parser, const QString &name, bool depths, QVector<MapSlice> *slices,
                QString *error)
{
    // An absent option adds nothing to *slices and counts as success.
    if (!parser.isSet(name))
        return true;
    // Parsing into a separate vector keeps a failing list from adding anything to *slices; depths
    // become BelowSurface slices, elevations Elevation ones.
    QVector<MapSlice> parsed;
    if (!MapSlice::parseList(parser.value(name), depths ? MapSlice::BelowSurface : MapSlice::Elevation, &parsed,
                             error)) {
        *error = QStringLiteral("--%1: %2").arg(name, *error);
        return false;
    }
    *slices += parsed;
    return true;
}

} // namespace

int runCoords(const QCommandLineParser &parser, BatchInteraction *interaction)
{
    const QStringList args = parser.positionalArguments();
    // The command name counts as the first positional argument, so the FILE is at index 1.
    if (args.size() != 2)
        return usageError(QStringLiteral("coords needs exactly one FILE"));
    const bool importing = parser.isSet(QStringLiteral("import")),
               exporting = parser.isSet(QStringLiteral("export"));
    // Equal flags mean both or neither were given; exactly one is required.
    if (importing == exporting)
        return usageError(QStringLiteral("coords needs either --import CSV or --export CSV"));
    const QString foreign =
        foreignOption(parser, {QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("crs")});
    if (!foreign.isEmpty())
        return usageError(QStringLiteral("coords takes no --%1").arg(foreign));
    if (exporting && parser.isSet(QStringLiteral("crs")))
        return usageError(QStringLiteral("coords --export takes no --crs (the project's is written)"));
    // Without --crs, epsg stays 0 and is passed to the import as it is.
    int epsg = 0;
    if (parser.isSet(QStringLiteral("crs")) &&
        !CoordinateSystem::parseEpsg(parser.value(QStringLiteral("crs")), &epsg))
        return usageError(
            QStringLiteral("--crs needs EPSG:N, not \"%1\"").arg(parser.value(QStringLiteral("crs"))));
    const QString csv = parser.value(importing ? QStringLiteral("import") : QStringLiteral("export"));

    const QString fileName = args.at(1);
    // Messages raised while this project is handled are prefixed with its file name.
    interaction->setSubject(fileName);
    BatchProject project(fileName);
    QString error;
    if (!project.open(&error))
        return fileError(fileName, error);
    const QSqlDatabase db = *project.session()->Database();
    if (importing) {
        QStringList errors;
        int imported = 0;
        // On failure every collected error is printed against the CSV, then a count against the
        // project, such as "nothing imported (1 error)", and nothing counts as imported.
        if (!StationCoordinateCsv::importFile(db, csv, epsg, &errors, &imported)) {
            for (const QString &e : errors)
                err() << "orova-batch: " << csv << ": " << e << '\n';
            err() << "orova-batch: " << fileName << ": nothing imported (" << errors.size()
                  << (errors.size() == 1 ? " error" : " errors") << ")\n";
            return ExitFailed;
        }
        out() << fileName << ": " << imported << " station coordinates imported from " << csv << '\n';
        return ExitOk;
    }
    int exported = 0;
    // The export takes no EPSG code and reports the number of stations it wrote.
    if (!StationCoordinateCsv::exportFile(db, csv, &error, &exported))
        return fileError(fileName, error);
    out() << "wrote " << csv << " (" << exported << " stations)\n";
    return ExitOk;
}

int runExportGis(const QCommandLineParser &parser, BatchInteraction *interaction)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return usageError(QStringLiteral("export-gis needs exactly one FILE"));
    const QString prefix = parser.value(QStringLiteral("out"));
    // The option must be both set and non-empty.
    if (!parser.isSet(QStringLiteral("out")) || prefix.isEmpty())
        return usageError(QStringLiteral("export-gis needs --out PREFIX"));
    const QString foreign = foreignOption(parser, {QStringLiteral("out"), QStringLiteral("mode"),
                                                   QStringLiteral("depths"), QStringLiteral("elevations"),
                                                   QStringLiteral("cell"), QStringLiteral("mask-distance")});
    if (!foreign.isEmpty())
        return usageError(QStringLiteral("export-gis takes no --%1").arg(foreign));
    GisExport::Options options;
    QString error;
    // -1 means "not chosen" unless choiceOption stores a choice; the station load then falls back
    // to the project's loaded mode.
    int mode = -1;
    // The checks short-circuit, so only the first failing option's message is reported.
    if (!choiceOption(parser, QStringLiteral("mode"), &mode, &error) ||
        !numberList(parser, QStringLiteral("depths"), true, &options.slices, &error) ||
        !numberList(parser, QStringLiteral("elevations"), false, &options.slices, &error) ||
        !positiveOption(parser, QStringLiteral("cell"), &options.cellM, &error) ||
        !positiveOption(parser, QStringLiteral("mask-distance"), &options.maxDistanceM, &error))
        return usageError(error);
    // The output folder comes from the prefix as if it named the .gpkg file: "--out maps/cave"
    // yields the absolute path of "maps". It is created before the project is opened, so a bad
    // location fails early.
    const QString outDir = QFileInfo(prefix + QStringLiteral(".gpkg")).absolutePath();
    if (!QDir().mkpath(outDir))
        return fileError(outDir, QStringLiteral("cannot create the output directory"));

    const QString fileName = args.at(1);
    interaction->setSubject(fileName);
    BatchProject project(fileName);
    if (!project.open(&error))
        return fileError(fileName, error);
    MapStations stations;
    if (!stations.load(project.session(), mode >= 0 ? mode : int(project.loadedMode()), &error))
        return fileError(fileName, error);
    QStringList files;
    const bool ok = GisExport::write(stations, prefix, options, &files, &error);
    // Files already written are listed even when the export fails, and the failure is reported
    // after them.
    for (const QString &name : files)
        out() << "wrote " << name << '\n';
    return ok ? ExitOk : fileError(fileName, error);
}

} // namespace BatchMapCommands
