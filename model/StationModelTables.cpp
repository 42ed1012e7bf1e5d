// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationModelTables.h"

#include <QSaveFile>

#include <cmath>

QString StationModelTables::modelHeader()
{
    return QStringLiteral("station,layer,top_m,bottom_m,resistivity_ohm_m,doi_m,misfit");
}

QString StationModelTables::fitHeader()
{
    return QStringLiteral("station,time_us,observed,predicted,std_error");
}

QString StationModelTables::number(double value)
{
    return std::isfinite(value) ? QString::number(value, 'g', 10) : QString();
}

bool StationModelTables::writeModel(QIODevice *out, const QVector<StationModel> &models)
{
    QByteArray text = modelHeader().toLatin1() + '\n';
    for (const StationModel &m : models) {
        const QString station = number(m.stationName);
        for (int k = 0; k < m.layerCount(); ++k) {
            const QStringList row = {station,
                                     QString::number(k + 1),
                                     number(m.topsM.at(k)),
                                     k + 1 < m.layerCount() ? number(m.bottomM(k)) : QString(),
                                     number(m.resistivityOhmM.at(k)),
                                     number(m.doiM),
                                     number(m.misfit)};
            text += row.join(QLatin1Char(',')).toLatin1() + '\n';
        }
    }
    return out->write(text) == text.size();
}

bool StationModelTables::writeFit(QIODevice *out, const QVector<StationModel> &models)
{
    QByteArray text = fitHeader().toLatin1() + '\n';
    for (const StationModel &m : models) {
        const QString station = number(m.stationName);
        const int n = std::min({m.timesUs.size(), m.observed.size(), m.predicted.size(), m.stdError.size()});
        for (int i = 0; i < n; ++i) {
            const QStringList row = {station, number(m.timesUs.at(i)), number(m.observed.at(i)),
                                     number(m.predicted.at(i)), number(m.stdError.at(i))};
            text += row.join(QLatin1Char(',')).toLatin1() + '\n';
        }
    }
    return out->write(text) == text.size();
}

namespace {

template <typename Write>
bool writeFile(const QString &fileName, const QVector<StationModel> &models, QString *error, Write write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !write(&file, models) || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool StationModelTables::writeModelFile(const QString &fileName, const QVector<StationModel> &models,
                                        QString *error)
{
    return writeFile(fileName, models, error, &StationModelTables::writeModel);
}

bool StationModelTables::writeFitFile(const QString &fileName, const QVector<StationModel> &models, QString *error)
{
    return writeFile(fileName, models, error, &StationModelTables::writeFit);
}
