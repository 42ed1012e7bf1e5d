// SPDX-License-Identifier: GPL-3.0-or-later
#include "Data_StationModel.h"

// Only forwards to KIVO_BaseObject; the two IDs start at -1 and everything else at zero or empty,
// as the header defaults give.
Data_StationModel::Data_StationModel(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

// Like every setter here, it stores the value and calls dataChange with the exact Q_PROPERTY name,
// without comparing it to the old value.
void Data_StationModel::setDataPointId(int value)
{
    m_dataPointId = value;
    dataChange(QStringLiteral("Data_PointID"));
}

void Data_StationModel::setDataLineId(int value)
{
    m_dataLineId = value;
    dataChange(QStringLiteral("Data_LineID"));
}

void Data_StationModel::setMode(int value)
{
    m_mode = value;
    dataChange(QStringLiteral("Mode"));
}

void Data_StationModel::setStationName(double value)
{
    m_stationName = value;
    dataChange(QStringLiteral("StationName"));
}

void Data_StationModel::setSettings(const QString &value)
{
    m_settings = value;
    dataChange(QStringLiteral("Settings"));
}

// Array columns are stored exactly as given; this class does not decode or check the blobs, so
// encoding them with ArrayCodec is left to the caller.
void Data_StationModel::setLayerTops(const QByteArray &value)
{
    m_layerTops = value;
    dataChange(QStringLiteral("LayerTops"));
}

void Data_StationModel::setResistivities(const QByteArray &value)
{
    m_resistivities = value;
    dataChange(QStringLiteral("Resistivities"));
}

void Data_StationModel::setDoi(double value)
{
    m_doi = value;
    dataChange(QStringLiteral("DOI"));
}

// Misfit and DOI accept any double, including NaN, with no range check.
void Data_StationModel::setMisfit(double value)
{
    m_misfit = value;
    dataChange(QStringLiteral("Misfit"));
}

void Data_StationModel::setConverged(int value)
{
    m_converged = value;
    dataChange(QStringLiteral("Converged"));
}

void Data_StationModel::setIterations(int value)
{
    m_iterations = value;
    dataChange(QStringLiteral("Iterations"));
}

void Data_StationModel::setLateral(int value)
{
    m_lateral = value;
    dataChange(QStringLiteral("Lateral"));
}

void Data_StationModel::setGateTimes(const QByteArray &value)
{
    m_gateTimes = value;
    dataChange(QStringLiteral("GateTimes"));
}

void Data_StationModel::setObserved(const QByteArray &value)
{
    m_observed = value;
    dataChange(QStringLiteral("Observed"));
}

void Data_StationModel::setPredicted(const QByteArray &value)
{
    m_predicted = value;
    dataChange(QStringLiteral("Predicted"));
}

void Data_StationModel::setStdError(const QByteArray &value)
{
    m_stdError = value;
    dataChange(QStringLiteral("StdError"));
}

void Data_StationModel::setComputedAt(const QString &value)
{
    m_computedAt = value;
    dataChange(QStringLiteral("ComputedAt"));
}

void Data_StationModel::setFingerprint(const QString &value)
{
    m_fingerprint = value;
    dataChange(QStringLiteral("Fingerprint"));
}

// RampUs and TurnOffSource are written like the other columns; a row that never sets them keeps
// the defaults 0.0 and 0.
void Data_StationModel::setRampUs(double value)
{
    m_rampUs = value;
    dataChange(QStringLiteral("RampUs"));
}

// The source is stored as a plain int; no enumeration is applied to it here.
void Data_StationModel::setTurnOffSource(int value)
{
    m_turnOffSource = value;
    dataChange(QStringLiteral("TurnOffSource"));
}
