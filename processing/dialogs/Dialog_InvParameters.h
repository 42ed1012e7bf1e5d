// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointF>
#include <QVector>

#include "InvParam.h"

class QIODevice;
class QLineEdit;
class QSettings;

namespace Ui {
class Dialog_InvParameters;
}

// Modal editor of an inversion parameter record. The owner pushes its record
// in with onParamSettingChanged() before exec(); OK stores six values in
// "parameters.ini" and hands the edited record back through ParametersChanged.
// The fields take numbers only; OK refuses, with a message naming the field,
// values that make the inversion meaningless, and the dialog stays open.
// The browse button or a typed path gives the topography file of the terrain
// correction (OK loads a typed one and refuses one it cannot read); the path
// is remembered per project (the last opened one) in "history.ini". The
// terrain may come from the stations' coordinate elevations instead (kept in
// "parameters.ini"); the record then carries the choice and no points.
class Dialog_InvParameters : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_InvParameters(QWidget *parent = nullptr);
    ~Dialog_InvParameters() override;

    // The record as the dialog holds it (what the next OK starts from).
    const InvParam &param() const { return m_param; }

    // Reads topography points (x = mileage, y = elevation) from a text
    // device, one point per line; lines with fewer than two numbers and lines
    // whose numbers are not finite are skipped. The result is sorted by
    // mileage, keeping the file order of equal mileages.
    static QVector<QPointF> readTopography(QIODevice *device);
    // Mileages that occur more than once in sorted points, each reported once.
    static QVector<double> duplicateMileages(const QVector<QPointF> &sortedPoints);

    // The terrain's source in "parameters.ini": "file" (also when absent)
    // or "coordinates".
    static QString terrainSourceKey();
    static TerrainSource terrainSourceFromSettings(const QSettings &settings);

signals:
    void ParametersChanged(InvParam paramters);

public slots:
    void onParamSettingChanged(InvParam param);

private slots:
    void on_OKButton_clicked();
    void on_CancelButton_clicked();
    void on_TopoButton_clicked();
    void on_checkBox_clicked();
    // The file field and its button only count for the topography file.
    void showTerrainSource();

private:
    bool readFields(InvParam &edited, QString *problem, QLineEdit **field) const;
    // Loads the topography file into edited; false with a message when it
    // cannot be read or holds fewer than two points.
    bool loadTopography(const QString &fileName, InvParam &edited, QString *problem) const;
    QString topographyKey() const;

    Ui::Dialog_InvParameters *ui;
    InvParam m_param;
    QSettings *m_paramSettings;
    QSettings *m_historySettings;
};
