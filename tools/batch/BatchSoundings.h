// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// orova-batch's commands on a sounding file (gated soundings of any
// receiver): forward writes the file back with the forward model's dbdt,
// invert --soundings inverts it. Both read the whole file first: a malformed
// file is one error naming the line and the column, exit status 1, and
// nothing is written. No widget here: the program runs forward itself and
// the module passes the picture of invert in as a callback.
namespace BatchSoundings {

// Draws the model section of invert into a picture file.
using DrawModels = std::function<bool(const QVector<StationModel> &models, const QString &fileName, QString *error)>;

// True when the command line names a sounding file.
bool isSoundingCommand(const QCommandLineParser &parser);

int runForward(const QCommandLineParser &parser, const QStringList &args);
int runInvert(const QCommandLineParser &parser, const QStringList &args, const DrawModels &draw);

} // namespace BatchSoundings
