// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PhysicalInversionSettings.h"
#include "StoredLoopGeometry.h"

#include <QDialog>

class QLineEdit;

namespace Ui {
class Dialog_PhysicalInversion;
}

// Settings of the physical inversion: loop and receiver (prefilled from the
// project's work set, editable), the layered model, the noise floor, single
// or laterally constrained runs and the time range. Collects them into a
// PhysicalInversionSettings record; a value that means nothing is refused
// with a message that names its field, and the dialog stays open.
class Dialog_PhysicalInversion : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_PhysicalInversion(QWidget *parent = nullptr);
    ~Dialog_PhysicalInversion() override;

    // Shows the record; a geometry override of 0 shows the stored value.
    void setSettings(const PhysicalInversionSettings &settings, const StoredLoopGeometry &stored);
    // The record of the last accepted dialog (the one given, before that).
    PhysicalInversionSettings settings() const { return m_settings; }

public slots:
    void accept() override;

private:
    // Reads the fields into a record; false (and a message) at the first
    // meaningless value.
    bool readFields(PhysicalInversionSettings *out);
    bool readNumber(QLineEdit *edit, const QString &field, bool allowBlank, double *value);
    void updateLateralState();

    Ui::Dialog_PhysicalInversion *ui;
    PhysicalInversionSettings m_settings;
    StoredLoopGeometry m_stored;
};
