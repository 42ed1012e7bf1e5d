// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class LibKIVO;
class QAction;
class QWidget;

// The project menu's map entries: import and export of the station
// coordinates, and the GIS and 3D export of the stored models (GisExport).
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
    void exportGis();

private:
    QWidget *m_window;
    std::function<LibKIVO *()> m_session;
    std::function<int()> m_mode;
    QAction *m_import;
    QAction *m_export;
    QAction *m_gis;
};
