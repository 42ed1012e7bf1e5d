// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialog_GisExport.h"

#include <QObject>
#include <QString>

#include <functional>

class LibKIVO;
class QAction;
class QWidget;

// The project menu's map entries: import and export of the station
// coordinates, and the GIS and 3D export of the stored models (GisExport,
// its files and slices asked for in Dialog_GisExport).
// Files are chosen and problems shown through UserInteraction; a coordinates
// file with bad rows is refused whole and every bad row is listed. GUI thread.
class CoordinateActions : public QObject
{
    Q_OBJECT

public:
    // session: the open project's (null when none); mode: the time-window
    // table of the models to export.
    CoordinateActions(QWidget *window, std::function<LibKIVO *()> session, std::function<int()> mode);

    QAction *importAction() const { return m_import; }
    QAction *exportAction() const { return m_export; }
    QAction *gisAction() const { return m_gis; }
    // Enables the entries for an open project.
    void setProjectOpen(bool open);

    void importCoordinates();
    void exportCoordinates();
    // Explains and stops when the project has no coordinates; otherwise asks
    // for the files and slices (Dialog_GisExport) and writes them.
    void exportGis();
    // Writes the files of a request and reports them, or the problem.
    void exportGis(const Dialog_GisExport::Request &request);

private:
    QString defaultGisPrefix() const;

    QWidget *m_window;
    std::function<LibKIVO *()> m_session;
    std::function<int()> m_mode;
    QAction *m_import;
    QAction *m_export;
    QAction *m_gis;
    QString m_gisPrefix; // the last accepted, offered again
};
