// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GisExport.h"

#include <QDialog>
#include <QString>

namespace Ui
{
class Dialog_GisExport;
}

// Collects what the GIS and 3D export writes: the files' prefix, whether the
// slices lie at depths below the surface or at elevations, and where. OK
// refuses, with a message naming the field, an empty prefix, a folder that
// does not exist and a list of slices that is not a list of numbers; the
// dialog then stays open. The export itself is the caller's. GUI thread.
class Dialog_GisExport : public QDialog
{
    Q_OBJECT

public:
    struct Request {
        QString prefix; // PREFIX of PREFIX.gpkg, PREFIX.<slice>.tif, PREFIX.vtu
        GisExport::Options options;
    };

    explicit Dialog_GisExport(QWidget *parent = nullptr);
    ~Dialog_GisExport() override;

    // A path with or without ".gpkg".
    void setPrefix(const QString &prefix);
    // Elevation slices need the stations' elevations: without any the
    // choice is off, and its tooltip says why.
    void setElevationsAvailable(bool available);

    // Reads the fields; false with the reason and the field to correct.
    bool readFields(Request *request, QString *problem, QWidget **field) const;
    // The request of the last accepted dialog.
    const Request &request() const { return m_request; }

public slots:
    void accept() override;

private:
    void browse();

    Ui::Dialog_GisExport *ui;
    Request m_request;
};
