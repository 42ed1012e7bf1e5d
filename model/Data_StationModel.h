// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KIVO_BaseObject.h"

#include <QByteArray>
#include <QString>

// The physical (layered-earth) model of one station for one time-window
// table: the settings it was computed with, layer tops (m below the surface)
// and resistivities (ohm-m), depth of investigation (m), misfit, the gates
// it fitted (times in us; observed, predicted and standard errors in channel
// units), when it was computed and a fingerprint of the channel values used.
// An extra table beside the five survey tables; arrays as ArrayCodec blobs.
class Data_StationModel : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("Data_PointID", "DB")
    Q_CLASSINFO("Data_LineID", "DB")
    Q_CLASSINFO("Mode", "DB")
    Q_CLASSINFO("StationName", "DB")
    Q_CLASSINFO("Settings", "DB")
    Q_CLASSINFO("LayerTops", "DB")
    Q_CLASSINFO("Resistivities", "DB")
    Q_CLASSINFO("DOI", "DB")
    Q_CLASSINFO("Misfit", "DB")
    Q_CLASSINFO("Converged", "DB")
    Q_CLASSINFO("Iterations", "DB")
    Q_CLASSINFO("Lateral", "DB")
    Q_CLASSINFO("GateTimes", "DB")
    Q_CLASSINFO("Observed", "DB")
    Q_CLASSINFO("Predicted", "DB")
    Q_CLASSINFO("StdError", "DB")
    Q_CLASSINFO("ComputedAt", "DB")
    Q_CLASSINFO("Fingerprint", "DB")
    Q_CLASSINFO("RampUs", "DB")
    Q_CLASSINFO("TurnOffSource", "DB")
    Q_CLASSINFO("Data_PointID", "DB_INDEX")
    Q_PROPERTY(int Data_PointID READ dataPointId WRITE setDataPointId)
    Q_PROPERTY(int Data_LineID READ dataLineId WRITE setDataLineId)
    Q_PROPERTY(int Mode READ mode WRITE setMode)
    Q_PROPERTY(double StationName READ stationName WRITE setStationName)
    Q_PROPERTY(QString Settings READ settings WRITE setSettings)
    Q_PROPERTY(QByteArray LayerTops READ layerTops WRITE setLayerTops)
    Q_PROPERTY(QByteArray Resistivities READ resistivities WRITE setResistivities)
    Q_PROPERTY(double DOI READ doi WRITE setDoi)
    Q_PROPERTY(double Misfit READ misfit WRITE setMisfit)
    Q_PROPERTY(int Converged READ converged WRITE setConverged)
    Q_PROPERTY(int Iterations READ iterations WRITE setIterations)
    Q_PROPERTY(int Lateral READ lateral WRITE setLateral)
    Q_PROPERTY(QByteArray GateTimes READ gateTimes WRITE setGateTimes)
    Q_PROPERTY(QByteArray Observed READ observed WRITE setObserved)
    Q_PROPERTY(QByteArray Predicted READ predicted WRITE setPredicted)
    Q_PROPERTY(QByteArray StdError READ stdError WRITE setStdError)
    Q_PROPERTY(QString ComputedAt READ computedAt WRITE setComputedAt)
    Q_PROPERTY(QString Fingerprint READ fingerprint WRITE setFingerprint)
    Q_PROPERTY(double RampUs READ rampUs WRITE setRampUs)
    Q_PROPERTY(int TurnOffSource READ turnOffSource WRITE setTurnOffSource)

public:
    // Nothing is read from the database here; every field holds the default below until it is set
    // or loaded.
    explicit Data_StationModel(LibKIVO *kivo, QObject *parent = nullptr);

    // Data_PointID is the one column that is also marked DB_INDEX.
    int dataPointId() const { return m_dataPointId; }
    void setDataPointId(int value);
    // Data_LineID is kept beside the point ID but has no DB_INDEX mark.
    int dataLineId() const { return m_dataLineId; }
    void setDataLineId(int value);
    int mode() const { return m_mode; }
    void setMode(int value);
    // StationName is a double, the same type as Data_Point's NAME, so the station number is also
    // kept on this row.
    double stationName() const { return m_stationName; }
    void setStationName(double value);
    // Settings is free text; this class neither parses nor checks it.
    const QString &settings() const { return m_settings; }
    void setSettings(const QString &value);
    // The getters hand out the encoded blobs unchanged; turning them back into arrays is left to
    // ArrayCodec in the caller.
    const QByteArray &layerTops() const { return m_layerTops; }
    void setLayerTops(const QByteArray &value);
    const QByteArray &resistivities() const { return m_resistivities; }
    void setResistivities(const QByteArray &value);
    // DOI and Misfit are plain doubles that default to 0.0, so an unset row reads as zero rather
    // than as missing.
    double doi() const { return m_doi; }
    void setDoi(double value);
    double misfit() const { return m_misfit; }
    void setMisfit(double value);
    // Converged is an int flag and Iterations is a count; neither value is validated.
    int converged() const { return m_converged; }
    void setConverged(int value);
    int iterations() const { return m_iterations; }
    void setIterations(int value);
    int lateral() const { return m_lateral; }
    void setLateral(int value);
    // GateTimes, Observed, Predicted and StdError are four separate blobs, one value per fitted
    // gate as the class comment states, and each one is set on its own.
    const QByteArray &gateTimes() const { return m_gateTimes; }
    void setGateTimes(const QByteArray &value);
    const QByteArray &observed() const { return m_observed; }
    void setObserved(const QByteArray &value);
    const QByteArray &predicted() const { return m_predicted; }
    void setPredicted(const QByteArray &value);
    const QByteArray &stdError() const { return m_stdError; }
    void setStdError(const QByteArray &value);
    // ComputedAt is stored as text, in whatever form the writer chose.
    const QString &computedAt() const { return m_computedAt; }
    void setComputedAt(const QString &value);
    // Fingerprint is kept as opaque text; this class never computes or compares it.
    const QString &fingerprint() const { return m_fingerprint; }
    void setFingerprint(const QString &value);
    // Length of the turn-off fall (us) and where it came from (TurnOffSource;
    // 0 in rows written before these columns existed).
    double rampUs() const { return m_rampUs; }
    void setRampUs(double value);
    // Read together with rampUs(); 0 is also the default for a newly built object.
    int turnOffSource() const { return m_turnOffSource; }
    void setTurnOffSource(int value);

private:
    // The two IDs default to -1, while every other number defaults to zero.
    int m_dataPointId = -1;
    int m_dataLineId = -1;
    int m_mode = 0;
    double m_stationName = 0.0;
    QString m_settings;
    QByteArray m_layerTops;
    QByteArray m_resistivities;
    double m_doi = 0.0;
    double m_misfit = 0.0;
    int m_converged = 0;
    int m_iterations = 0;
    int m_lateral = 0;
    QByteArray m_gateTimes;
    QByteArray m_observed;
    QByteArray m_predicted;
    QByteArray m_stdError;
    QString m_computedAt;
    QString m_fingerprint;
    double m_rampUs = 0.0;
    int m_turnOffSource = 0;
};
