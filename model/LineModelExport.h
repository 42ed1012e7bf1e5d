// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StationModel.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

class ModelSectionData;

// The layered-earth models of a line as files for other programs, beside a
// chosen file and under its name up to the first dot: PREFIX.model.csv and
// PREFIX.fit.csv (StationModelTables), then PREFIX.model.xyz (the model
// section sampled on a regular grid, ModelSectionGrid). Written in that
// order; the first file that cannot be written stops the rest and is named
// in the error. GUI-free.
class LineModelExport
{
    Q_DECLARE_TR_FUNCTIONS(LineModelExport)

public:
    struct Result
    {
        bool written = false;
        QStringList files; // written, in order
        QString error;     // why the next one was not
    };

    static Result write(const QString &exportedFile, const QVector<StationModel> &models,
                        const ModelSectionData &section, double gridSpacingM);
};
