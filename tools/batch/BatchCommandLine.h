// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GridPattern.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

// The command line of orova-batch, shared by the program (process) and its
// module of the picture and export commands (export, render, invert): the
// options, the usage text, the exit codes and the one-line error reports.
namespace BatchCommandLine {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

extern const char usage[];

// The workstation writes many diagnostic lines; a batch run shows them only
// with --verbose, so that its own output stays one line per result or error.
void installMessageFilter();
void setVerbose(bool verbose);

QTextStream &out();
QTextStream &err();
int usageError(const QString &text);
int fileError(const QString &subject, const QString &text);

// Options with a value: those of the line commands, and those of invert only.
const QStringList &lineOptions();
const QStringList &inversionOptions();
// Options with a value of the sounding-file commands: --soundings, --model.
const QStringList &soundingOptions();
// Options of the map commands (coords, export-gis).
const QStringList &mapOptions();
// Every option the program knows, so that each command rejects the others'
// options by name instead of as unknown.
void addOptions(QCommandLineParser *parser);
// Parses a whole command line (program name first).
bool parse(QCommandLineParser *parser, const QStringList &arguments);

// Option values: false with a message for the user; an option not given
// leaves the value as it is.
bool numberOption(const QCommandLineParser &parser, const QString &name, double *value, QString *error);
bool positiveOption(const QCommandLineParser &parser, const QString &name, double *value, QString *error);
bool choiceOption(const QCommandLineParser &parser, const QString &name, int *value, QString *error);
bool gridOption(const QCommandLineParser &parser, GridPattern *pattern, double *length, QString *error);

} // namespace BatchCommandLine
