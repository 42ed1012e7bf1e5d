// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationCoordinateStore.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

// Accepts a null error pointer, as hasCoordinates() passes.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Checks the driver's table list, ignoring case, without querying the table itself.
bool hasTable(const QSqlDatabase &db, const QString &name)
{
    return db.tables().contains(name, Qt::CaseInsensitive);
}

// A stored REAL, or NaN when the cell is NULL or not a number (a hand-edited
// file); the caller decides what a NaN means.
double realValue(const QVariant &value)
{
    if (value.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A cell that does not convert, or converts to an infinity, also becomes NaN.
    return ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

QString StationCoordinateStore::coordinateTable()
{
    return QStringLiteral("Data_StationCoordinate");
}

QString StationCoordinateStore::systemTable()
{
    return QStringLiteral("Data_CoordinateSystem");
}

bool StationCoordinateStore::ensureTables(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    // The UNIQUE Data_PointID allows one row per point, and CHECK (ID = 1) keeps the system table
    // to a single code.
    if (!q.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                           "Data_PointID INTEGER NOT NULL UNIQUE, EASTING REAL NOT NULL, "
                           "NORTHING REAL NOT NULL, ELEVATION REAL)")
                .arg(coordinateTable())) ||
        !q.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER NOT NULL PRIMARY KEY CHECK (ID = 1), "
                           "EPSG INTEGER NOT NULL)")
                .arg(systemTable()))) {
        setError(error,
                 QCoreApplication::translate("StationCoordinateStore", "项目文件无法保存坐标：%1").arg(q.lastError().text()));
        return false;
    }
    return true;
}

bool StationCoordinateStore::load(const QSqlDatabase &db, QHash<int, StationCoordinate> *byPointId, int *epsg,
                                  QString *error)
{
    // The outputs are reset first, so each return leaves them empty or filled by this call only.
    byPointId->clear();
    *epsg = 0;
    if (!db.isOpen()) {
        setError(error, QCoreApplication::translate("StationCoordinateStore", "项目文件未打开"));
        return false;
    }
    // Missing tables mean the project never stored coordinates, which is success with none.
    if (!hasTable(db, coordinateTable()) || !hasTable(db, systemTable()))
        return true;
    QSqlQuery system(db);
    if (!system.exec(QStringLiteral("SELECT EPSG FROM %1 WHERE ID = 1").arg(systemTable()))) {
        setError(error,
                 QCoreApplication::translate("StationCoordinateStore", "无法读取坐标系：%1").arg(system.lastError().text()));
        return false;
    }
    bool ok = false;
    // No row, a non-integer or a non-positive code all give success with no coordinates.
    const int code = system.next() ? system.value(0).toInt(&ok) : 0;
    // Coordinates without a usable system cannot be placed: the project has none.
    if (!ok || code <= 0)
        return true;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Data_PointID, EASTING, NORTHING, ELEVATION FROM %1")
                    .arg(coordinateTable()))) {
        setError(error, QCoreApplication::translate("StationCoordinateStore", "无法读取测点坐标：%1").arg(q.lastError().text()));
        return false;
    }
    while (q.next()) {
        StationCoordinate c;
        c.pointId = q.value(0).toInt(&ok);
        c.eastingM = realValue(q.value(1));
        c.northingM = realValue(q.value(2));
        c.elevationM = realValue(q.value(3));
        // A row with a bad ID or a non-finite easting or northing is skipped; a NaN elevation only
        // means none.
        if (ok && c.pointId >= 0 && std::isfinite(c.eastingM) && std::isfinite(c.northingM))
            byPointId->insert(c.pointId, c);
    }
    // An error during iteration discards what was read, so the caller never gets part of the
    // table.
    if (q.lastError().isValid()) {
        byPointId->clear();
        setError(error, QCoreApplication::translate("StationCoordinateStore", "无法读取测点坐标：%1").arg(q.lastError().text()));
        return false;
    }
    // A system is reported only together with at least one coordinate.
    if (!byPointId->isEmpty())
        *epsg = code;
    return true;
}

bool StationCoordinateStore::replace(QSqlDatabase db, const QVector<StationCoordinate> &coordinates, int epsg,
                                     QString *error)
{
    // All input is checked before the database is touched, so bad input changes nothing.
    if (epsg <= 0) {
        setError(error, QCoreApplication::translate("StationCoordinateStore", "未给出坐标系"));
        return false;
    }
    QSet<int> seen;
    for (const StationCoordinate &c : coordinates) {
        if (c.pointId < 0 || !std::isfinite(c.eastingM) || !std::isfinite(c.northingM)) {
            setError(error, QCoreApplication::translate("StationCoordinateStore", "测点 %1：没有有效坐标").arg(c.pointId));
            return false;
        }
        // A duplicate would otherwise fail the UNIQUE column partway through the inserts.
        if (seen.contains(c.pointId)) {
            setError(error, QCoreApplication::translate("StationCoordinateStore", "测点 %1 给出了两次").arg(c.pointId));
            return false;
        }
        seen.insert(c.pointId);
    }
    if (!db.isOpen()) {
        setError(error, QCoreApplication::translate("StationCoordinateStore", "项目文件未打开"));
        return false;
    }
    // Inside a caller's transaction BEGIN fails; then the caller commits.
    const bool own = db.transaction();
    const auto fail = [&](const QString &text) {
        if (own)
            db.rollback();
        setError(error, text);
        return false;
    };
    // ensureTables() has already set *error, so only the rollback is left to do.
    if (!ensureTables(db, error)) {
        if (own)
            db.rollback();
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM %1").arg(coordinateTable())))
        return fail(QCoreApplication::translate("StationCoordinateStore", "无法替换坐标：%1").arg(q.lastError().text()));
    // OR REPLACE overwrites the single ID 1 row in place.
    if (!q.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (ID, EPSG) VALUES (1, ?)").arg(systemTable())))
        return fail(QStringLiteral("cannot store the coordinate system: %1").arg(q.lastError().text()));
    q.addBindValue(epsg);
    if (!q.exec())
        return fail(QStringLiteral("cannot store the coordinate system: %1").arg(q.lastError().text()));
    if (!q.prepare(
            QStringLiteral("INSERT INTO %1 (Data_PointID, EASTING, NORTHING, ELEVATION) VALUES (?, ?, ?, ?)")
                .arg(coordinateTable())))
        return fail(QStringLiteral("cannot store the coordinates: %1").arg(q.lastError().text()));
    // The prepared statement is reused, and each exec() consumes the four values bound just before
    // it.
    for (const StationCoordinate &c : coordinates) {
        q.addBindValue(c.pointId);
        q.addBindValue(c.eastingM);
        q.addBindValue(c.northingM);
        // A null double stores SQL NULL, which load() reads back as no elevation.
        q.addBindValue(c.hasElevation() ? QVariant(c.elevationM) : QVariant(QVariant::Double));
        if (!q.exec())
            return fail(QStringLiteral("point %1: cannot store the coordinate: %2")
                            .arg(c.pointId)
                            .arg(q.lastError().text()));
    }
    // Without its own transaction, this call leaves committing to the caller.
    if (own && !db.commit()) {
        db.rollback();
        setError(error, QStringLiteral("the coordinates cannot be committed to the project file"));
        return false;
    }
    return true;
}

// Only the coordinate rows are deleted; the system row stays, but load() then reports epsg 0
// because no rows exist.
bool StationCoordinateStore::clear(QSqlDatabase db, QString *error)
{
    if (!hasTable(db, coordinateTable()))
        return true;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM %1").arg(coordinateTable()))) {
        setError(error, QStringLiteral("cannot remove the coordinates: %1").arg(q.lastError().text()));
        return false;
    }
    return true;
}

bool StationCoordinateStore::hasCoordinates(const QSqlDatabase &db)
{
    QHash<int, StationCoordinate> coordinates;
    int epsg = 0;
    // A load error counts as no coordinates, since the message is discarded.
    return load(db, &coordinates, &epsg, nullptr) && !coordinates.isEmpty();
}
