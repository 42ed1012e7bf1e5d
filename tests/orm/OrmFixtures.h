// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Direct SQL access to a test database, independent of the code under test.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace OrmFixtures {

// Runs one statement with bound values; returns false and leaves the error in
// *error when it fails.
inline bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {}, QString *error = nullptr)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    const bool ok = q.exec();
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

// First column of every result row.
inline QVariantList column(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QVariantList out;
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec()) {
        while (q.next())
            out.append(q.value(0));
    }
    return out;
}

inline QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    const QVariantList rows = column(db, sql, values);
    return rows.isEmpty() ? QVariant() : rows.first();
}

inline QStringList toStrings(const QVariantList &values)
{
    QStringList out;
    for (const QVariant &v : values)
        out.append(v.toString());
    return out;
}

// Column names of a table in table order.
inline QStringList tableColumns(QSqlDatabase db, const QString &table)
{
    return toStrings(column(db, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}));
}

// Declared types of a table's columns in table order.
inline QStringList tableTypes(QSqlDatabase db, const QString &table)
{
    return toStrings(column(db, QStringLiteral("SELECT type FROM pragma_table_info(?) ORDER BY cid"), {table}));
}

// Names of the explicitly created indexes of a table, sorted.
inline QStringList tableIndexes(QSqlDatabase db, const QString &table)
{
    return toStrings(column(db,
                            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                           "AND sql IS NOT NULL ORDER BY name"),
                            {table}));
}

// The whole schema as stored by SQLite, to prove that nothing changed.
inline QStringList schema(QSqlDatabase db)
{
    return toStrings(column(db, QStringLiteral("SELECT type || ' ' || name || ' ' || IFNULL(sql, '') FROM sqlite_master "
                                               "ORDER BY type, name")));
}

} // namespace OrmFixtures
