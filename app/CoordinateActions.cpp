// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoordinateActions.h"

#include "Dialog_GisExport.h"
#include "GisExport.h"
#include "LibKIVO.h"
#include "MapStations.h"
#include "StationCoordinateCsv.h"
#include "StationCoordinateStore.h"
#include "UserInteraction.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QWidget>

#include <algorithm>

namespace
{

// At most this many problems in the message; the rest are counted.
constexpr int kListedErrors = 25;

} // namespace

// The QObject is parented to the window, so it is destroyed with it. session and mode are called
// again on every action, so each run sees the project open at that moment.
CoordinateActions::CoordinateActions(QWidget *window, std::function<LibKIVO *()> session,
                                     std::function<int()> mode)
    : QObject(window), m_window(window), m_session(std::move(session)), m_mode(std::move(mode))
{
    m_import = new QAction(tr("导入测点坐标..."), this);
    m_import->setObjectName(QStringLiteral("actionImportCoordinates"));
    m_import->setToolTip(tr("从 CSV 文件（测线,测点,东坐标,北坐标,高程）导入测点坐标，替换工程中已有的坐标"));
    m_export = new QAction(tr("导出测点坐标..."), this);
    m_export->setObjectName(QStringLiteral("actionExportCoordinates"));
    m_export->setToolTip(tr("把工程中的测点坐标写成同样格式的 CSV 文件"));
    m_gis = new QAction(tr("导出 GIS 和三维模型..."), this);
    m_gis->setObjectName(QStringLiteral("actionExportGis"));
    m_gis->setToolTip(
        tr("把测点和已保存的反演模型写成 GeoPackage、各深度切片的 GeoTIFF 和 ParaView 的 VTU 文件"));
    connect(m_import, &QAction::triggered, this, &CoordinateActions::importCoordinates);
    connect(m_export, &QAction::triggered, this, &CoordinateActions::exportCoordinates);
    // A lambda is used because exportGis is overloaded, and a plain member pointer to it would be
    // ambiguous.
    connect(m_gis, &QAction::triggered, this, [this] { exportGis(); });
    // All three entries start disabled until the owner reports an open project.
    setProjectOpen(false);
}

void CoordinateActions::setProjectOpen(bool open)
{
    m_import->setEnabled(open);
    m_export->setEnabled(open);
    m_gis->setEnabled(open);
}

void CoordinateActions::importCoordinates()
{
    LibKIVO *session = m_session();
    // Rechecked at trigger time: with no session, or a session without a database, the action does
    // nothing.
    if (!session || !session->Database())
        return;
    UserInteraction *ui = UserInteraction::instance();
    const QString fileName = ui->getOpenFileName(m_window, tr("导入测点坐标"), QString(),
                                                 tr("坐标文件 (*.csv *.txt);;所有文件 (*)"));
    // An empty name means the file dialog was cancelled.
    if (fileName.isEmpty())
        return;
    QStringList errors;
    int imported = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = StationCoordinateCsv::importFile(*session->Database(), fileName, 0, &errors, &imported);
    // The cursor is restored before any message box, so the box is not shown under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // Caps the list of problems: with 40 errors, the first 25 are listed, followed by a line
        // counting the other 15.
        QStringList listed = errors.mid(0, kListedErrors);
        if (errors.size() > kListedErrors)
            listed << tr("……另有 %1 个错误").arg(errors.size() - kListedErrors);
        ui->warning(
            m_window, tr("导入测点坐标"),
            tr("%1 有 %2 个错误，未导入任何坐标：").arg(QFileInfo(fileName).fileName()).arg(errors.size()) +
                QLatin1Char('\n') + listed.join(QLatin1Char('\n')));
        return;
    }
    ui->information(m_window, tr("导入测点坐标"), tr("已导入 %1 个测点的坐标。").arg(imported));
}

void CoordinateActions::exportCoordinates()
{
    LibKIVO *session = m_session();
    if (!session || !session->Database())
        return;
    UserInteraction *ui = UserInteraction::instance();
    const QString fileName =
        ui->getSaveFileName(m_window, tr("导出测点坐标"), QString(), tr("坐标文件 (*.csv)"));
    if (fileName.isEmpty())
        return;
    QString error;
    int exported = 0;
    // On failure the warning carries exportFile's reason; on success the message reports the
    // number of stations written.
    if (!StationCoordinateCsv::exportFile(*session->Database(), fileName, &error, &exported)) {
        ui->warning(m_window, tr("导出测点坐标"), tr("无法导出测点坐标：%1").arg(error));
        return;
    }
    ui->information(m_window, tr("导出测点坐标"), tr("已导出 %1 个测点的坐标。").arg(exported));
}

void CoordinateActions::exportGis()
{
    LibKIVO *session = m_session();
    if (!session || !session->Database())
        return;
    UserInteraction *ui = UserInteraction::instance();
    QHash<int, StationCoordinate> coordinates;
    int epsg = 0;
    QString error;
    // epsg is filled by load but not used here. The only check is that there are coordinates to
    // place on a map.
    if (!StationCoordinateStore::load(*session->Database(), &coordinates, &epsg, &error)) {
        ui->warning(m_window, tr("导出 GIS 和三维模型"), tr("无法读取测点坐标：%1").arg(error));
        return;
    }
    // With no coordinates, the dialog is never shown; the message says how to import some.
    if (coordinates.isEmpty()) {
        ui->information(m_window, tr("导出 GIS 和三维模型"),
                        tr("工程中没有测点坐标，无法放到地图上。请先用“导入测点坐标...”导入"
                           "（CSV：测线,测点,东坐标,北坐标,高程）。"));
        return;
    }
    // Elevation slices are offered when at least one station has an elevation.
    const bool elevations = std::any_of(coordinates.cbegin(), coordinates.cend(),
                                        [](const StationCoordinate &c) { return c.hasElevation(); });

    Dialog_GisExport dialog(m_window);
    // The prefix accepted last time is offered again; before the first export, the default beside
    // the last project is used.
    dialog.setPrefix(m_gisPrefix.isEmpty() ? defaultGisPrefix() : m_gisPrefix);
    dialog.setElevationsAvailable(elevations);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The prefix is remembered only when the dialog is accepted; cancelling keeps the previous
    // one.
    m_gisPrefix = dialog.request().prefix;
    exportGis(dialog.request());
}

void CoordinateActions::exportGis(const Dialog_GisExport::Request &request)
{
    LibKIVO *session = m_session();
    if (!session || !session->Database())
        return;
    UserInteraction *ui = UserInteraction::instance();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MapStations stations;
    QString error;
    QStringList files;
    // && stops after a failed load, so write runs only with loaded stations. Either step fills the
    // same error string.
    const bool ok = stations.load(session, m_mode(), &error) &&
                    GisExport::write(stations, request.prefix, request.options, &files, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ui->warning(m_window, tr("导出 GIS 和三维模型"), tr("无法导出：%1").arg(error));
        return;
    }
    QStringList names;
    for (const QString &file : files)
        names << QFileInfo(file).fileName();
    ui->information(m_window, tr("导出 GIS 和三维模型"),
                    tr("已写出到 %1：").arg(QDir::toNativeSeparators(QFileInfo(request.prefix).absolutePath())) +
                        QLatin1Char('\n') + names.join(QLatin1Char('\n')));
}

// Beside the last opened project: "<project>_gis".
QString CoordinateActions::defaultGisPrefix() const
{
    // The last project's path is read from "history.ini". For "/data/line7.prj" the result is
    // "/data/line7_gis". completeBaseName drops only the last suffix, so "a.b.prj" gives
    // "a.b_gis".
    const QString project =
        QSettings(QStringLiteral("history.ini"), QSettings::IniFormat).value(QStringLiteral("historypath")).toString();
    if (project.isEmpty())
        return QDir::current().filePath(QStringLiteral("gis"));
    const QFileInfo info(project);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_gis"));
}
