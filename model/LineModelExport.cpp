// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineModelExport.h"

#include "ModelSectionGrid.h"
#include "StationModelTables.h"

#include <QFileInfo>
#include <QSaveFile>

LineModelExport::Result LineModelExport::write(const QString &exportedFile, const QVector<StationModel> &models,
                                               const ModelSectionData &section, double gridSpacingM)
{
    Result result;
    const QFileInfo info(exportedFile);
    // baseName ends at the first dot. "/d/line.v2.csv" gives the prefix "/d/line".
    const QString prefix = info.path() + QLatin1Char('/') + info.baseName();
    const QString modelFile = prefix + QStringLiteral(".model.csv");
    const QString fitFile = prefix + QStringLiteral(".fit.csv");
    const QString gridFile = prefix + QStringLiteral(".model.xyz");

    // On failure StationModelTables sets result.error, and written stays false.
    if (!StationModelTables::writeModelFile(modelFile, models, &result.error))
        return result;
    result.files << modelFile;
    if (!StationModelTables::writeFitFile(fitFile, models, &result.error))
        return result;
    result.files << fitFile;
    // QSaveFile replaces gridFile only on a successful commit. A failed write or commit leaves any
    // earlier file of that name untouched.
    QSaveFile out(gridFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || !ModelSectionGrid::write(&out, section, gridSpacingM)
        || !out.commit()) {
        result.error = tr("无法写入 %1").arg(gridFile);
        return result;
    }
    result.files << gridFile;
    result.written = true;
    return result;
}
