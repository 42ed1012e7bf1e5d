// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

// The two text tables of a line's models, as the batch command and the
// export write them (comma-separated, one header line, "\n" line ends):
//  model: station,layer,top_m,bottom_m,resistivity_ohm_m,doi_m,misfit
//         one row per layer (numbered from 1, top down) per station, in the
//         given order; depths in m below the station's surface, positive
//         down; bottom_m empty for the last layer (a half-space);
//  fit:   station,time_us,observed,predicted,std_error
//         one row per used gate, in the units of the stored channel values.
// Numbers with 10 significant digits.
class StationModelTables
{
public:
    static QString modelHeader();
    static QString fitHeader();
    static bool writeModel(QIODevice *out, const QVector<StationModel> &models);
    static bool writeFit(QIODevice *out, const QVector<StationModel> &models);
    // Writes a file; false with a one-line reason.
    static bool writeModelFile(const QString &fileName, const QVector<StationModel> &models, QString *error);
    static bool writeFitFile(const QString &fileName, const QVector<StationModel> &models, QString *error);
    // The same with the station column given by names, one per model (for
    // soundings named by text); a name with a comma or a quote is quoted.
    static bool writeModelFile(const QString &fileName, const QVector<StationModel> &models,
                               const QStringList &names, QString *error);
    static bool writeFitFile(const QString &fileName, const QVector<StationModel> &models, const QStringList &names,
                             QString *error);
    static QString number(double value);
};
