// SPDX-License-Identifier: GPL-3.0-or-later
// orova-batch: the workstation's Open, line processing, Export and line
// pictures from the command line, on the same code as the program.
//
// The program itself links no widget library, so that process starts about
// as fast as any Qt Sql program: the commands that draw or export a line
// (export, render, invert) are run by a module loaded for them.
#include "BatchCommandLine.h"
#include "BatchGuiModule.h"
#include "BatchInteraction.h"
#include "BatchMapCommands.h"
#include "BatchProject.h"
#include "BatchSoundings.h"
#include "HeapTuning.h"
#include "TerminalTranslator.h"

#include <QCoreApplication>

using namespace BatchCommandLine;

namespace {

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

bool isLineCommand(const QString &command)
{
    return command == QLatin1String("export") || command == QLatin1String("render")
           || command == QLatin1String("invert");
}

} // namespace

int main(int argc, char *argv[])
{
    // As the workstation: memory freed by the file check (its read buffers)
    // serves the tree that follows instead of going back to the system.
    HeapTuning::keepFreedMemoryForReuse();
    // The command decides which application object the run needs: the line
    // commands make theirs in the module. Nothing has been made yet here.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    {
        QCommandLineParser parser;
        if (parse(&parser, arguments) && !parser.isSet(QStringLiteral("help"))
            && isLineCommand(parser.positionalArguments().value(0)))
            return BatchGuiModule::run(argc, argv);
    }

    installMessageFilter();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orova-batch"));
    // The terminal speaks English, as every message of this program does,
    // whatever the locale (a bare C locale included): the libraries' own
    // texts (a coordinates file's bad rows) come through the catalogue.
    TerminalTranslator terminal;
    if (terminal.load())
        app.installTranslator(&terminal);

    QCommandLineParser parser;
    if (!parse(&parser, QCoreApplication::arguments()))
        return usageError(parser.errorText());
    setVerbose(parser.isSet(QStringLiteral("verbose")));
    const QStringList args = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("help"))) {
        out() << usage;
        return ExitOk;
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("no command given"));

    BatchInteraction interaction;
    const ScopedUserInteraction installed(&interaction);

    int status = ExitUsage;
    const QString command = args.first();
    if (command == QLatin1String("process")) {
        if (args.size() < 2) {
            status = usageError(QStringLiteral("process needs at least one FILE"));
        } else {
            bool lineSettings = parser.isSet(QStringLiteral("single")) || parser.isSet(QStringLiteral("robust")) || parser.isSet(QStringLiteral("least-squares"))
                || parser.isSet(QStringLiteral("all-lines")) || parser.isSet(QStringLiteral("sci"));
            for (const QString &name : lineOptions() + inversionOptions() + soundingOptions() + mapOptions())
                lineSettings = lineSettings || parser.isSet(name);
            status = lineSettings ? usageError(QStringLiteral("process takes no line settings"))
                                  : runProcess(args.mid(1), &interaction);
        }
    } else if (command == QLatin1String("forward")) {
        // The forward model needs no picture: it runs here, without the module.
        status = BatchSoundings::runForward(parser, args);
    } else if (command == QLatin1String("coords")) {
        status = BatchMapCommands::runCoords(parser, &interaction);
    } else if (command == QLatin1String("export-gis")) {
        status = BatchMapCommands::runExportGis(parser, &interaction);
    } else {
        status = usageError(QStringLiteral("unknown command \"%1\"").arg(command));
    }
    out().flush();
    err().flush();
    return status;
}
