// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "libkivo_export.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

// Database session: owns one named SQL connection and the registry of the
// tables (key, columns, child references) of every registered persistent class.
// Used on one thread only; objects and collections built on it must not outlive it.
class LIBKIVO_EXPORT LibKIVO : public QObject
{
    Q_OBJECT

public:
    explicit LibKIVO(QObject *parent = nullptr);
    ~LibKIVO() override;

    // Opens a connection named after the database; a second session on the same
    // name gets a suffixed connection name so neither disturbs the other.
    bool SetDatabaseName(const QString &driver, const QString &name, const QString &host, const QString &user,
                         const QString &password, int port);
    bool SetSQLiteName(const QString &fileName);
    // Driver connect options (e.g. "QSQLITE_OPEN_READONLY") applied by the next open.
    void SetConnectOptions(const QString &options);
    QString ConnectionName() const { return m_connectionName; }

    QSqlDatabase *Database();
    bool transaction();
    void commit();

    QString getType_SQLite(QVariant::Type type);

    bool GetObject_ID(QString &className, QString *keyName, QString *keyType);
    bool GetObject_RefTable(QString &className, QList<QString> *refs);
    bool GetObject_Column(QString &className, QList<QString> *columns, QList<QString> *types);

    QStringList getSQL_Create(const QMetaObject &meta);
    void setDBMaintainTable(const QMetaObject &meta);
    bool RegisterObject(const QMetaObject &meta);

private:
    void releaseDatabase();
    bool commitOrRollback();

    QString m_connectionName;
    QString m_connectOptions;
    QSqlDatabase *m_database = nullptr;
    QHash<QString, QString> m_keyColumn;
    QHash<QString, QString> m_keyType;
    QHash<QString, QStringList> m_columns;
    QHash<QString, QStringList> m_columnTypes;
    QHash<QString, QStringList> m_refTables;
};
