// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>

class BatchInteraction;

// The map commands of orova-batch, in the program itself (no widgets):
//  coords FILE --import CSV [--crs EPSG:N] | --export CSV
//  export-gis FILE --out PREFIX [--depths D,...] [--elevations E,...]
//             [--mode M] [--cell C] [--mask-distance M]
namespace BatchMapCommands
{

int runCoords(const QCommandLineParser &parser, BatchInteraction *interaction);
int runExportGis(const QCommandLineParser &parser, BatchInteraction *interaction);

} // namespace BatchMapCommands
