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

// Gives 10 significant digits, so 1234.56789012 becomes "1234.56789". NaN and infinities become an
// empty cell.
QString StationModelTables::number(double value)
{
    return std::isfinite(value) ? QString::number(value, 'g', 10) : QString();
}

namespace {

// The station column: the number, or the given name quoted where CSV needs it.
QStringList stationColumn(const QVector<StationModel> &models, const QStringList &names)
{
    QStringList column;
    for (int i = 0; i < models.size(); ++i) {
        // Without names, the numeric station name is used. With too few names, the missing ones
        // come out as empty strings from value().
        if (names.isEmpty()) {
            column << StationModelTables::number(models.at(i).stationName);
            continue;
        }
        QString name = names.value(i);
        // Applies CSV quoting: inner quotes are doubled and the field is wrapped in quotes, so
        // a"b,c becomes "a""b,c".
        if (name.contains(QLatin1Char(',')) || name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\n')))
            name = QLatin1Char('"') + name.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
        column << name;
    }
    return column;
}

QByteArray modelText(const QVector<StationModel> &models, const QStringList &names)
{
    QByteArray text = StationModelTables::modelHeader().toUtf8() + '\n';
    const QStringList stations = stationColumn(models, names);
    for (int s = 0; s < models.size(); ++s) {
        const StationModel &m = models.at(s);
        const QString &station = stations.at(s);
        using T = StationModelTables;
        for (int k = 0; k < m.layerCount(); ++k) {
            const QStringList row = {station,
                                     QString::number(k + 1),
                                     T::number(m.topsM.at(k)),
                                     k + 1 < m.layerCount() ? T::number(m.bottomM(k)) : QString(),
                                     T::number(m.resistivityOhmM.at(k)),
                                     T::number(m.doiM),
                                     T::number(m.misfit)};
            text += row.join(QLatin1Char(',')).toUtf8() + '\n';
        }
    }
    return text;
}

QByteArray fitText(const QVector<StationModel> &models, const QStringList &names)
{
    QByteArray text = StationModelTables::fitHeader().toUtf8() + '\n';
    const QStringList stations = stationColumn(models, names);
    for (int s = 0; s < models.size(); ++s) {
        const StationModel &m = models.at(s);
        const QString &station = stations.at(s);
        using T = StationModelTables;
        // Arrays of unequal length are cut to the shortest, so each row has all four values.
        const int n = std::min({m.timesUs.size(), m.observed.size(), m.predicted.size(), m.stdError.size()});
        for (int i = 0; i < n; ++i) {
            const QStringList row = {station, T::number(m.timesUs.at(i)), T::number(m.observed.at(i)),
                                     T::number(m.predicted.at(i)), T::number(m.stdError.at(i))};
            text += row.join(QLatin1Char(',')).toUtf8() + '\n';
        }
    }
    return text;
}

bool writeFile(const QString &fileName, const QByteArray &text, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed or
    // short write therefore leaves any existing file unchanged.
    QSaveFile file(fileName);
    // A short write counts as a failure, as do a failed open and a failed commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool StationModelTables::writeModel(QIODevice *out, const QVector<StationModel> &models)
{
    // Reports no reason: false means the device took fewer bytes than the text holds.
    const QByteArray text = modelText(models, {});
    return out->write(text) == text.size();
}

bool StationModelTables::writeFit(QIODevice *out, const QVector<StationModel> &models)
{
    const QByteArray text = fitText(models, {});
    return out->write(text) == text.size();
}

bool StationModelTables::writeModelFile(const QString &fileName, const QVector<StationModel> &models,
                                        QString *error)
{
    return writeFile(fileName, modelText(models, {}), error);
}

bool StationModelTables::writeFitFile(const QString &fileName, const QVector<StationModel> &models, QString *error)
{
    return writeFile(fileName, fitText(models, {}), error);
}

bool StationModelTables::writeModelFile(const QString &fileName, const QVector<StationModel> &models,
                                        const QStringList &names, QString *error)
{
    return writeFile(fileName, modelText(models, names), error);
}

bool StationModelTables::writeFitFile(const QString &fileName, const QVector<StationModel> &models,
                                      const QStringList &names, QString *error)
{
    return writeFile(fileName, fitText(models, names), error);
}
