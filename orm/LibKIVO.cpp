// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibKIVO.h"

#include <QDebug>
#include <QMetaClassInfo>
#include <QMetaProperty>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Class-info values naming a property's role: plain column, primary key, indexed column, or child
// reference (kept for db_ref()). A class repeats a name to give it several roles, as the base
// class does for ID.
const QLatin1String RoleColumn("DB");
const QLatin1String RoleKey("DB_KEY");
const QLatin1String RoleIndex("DB_INDEX");
const QLatin1String RoleReference("DB_REFFENCE");

// SQL type of a property of the class, "NULL" when the class has no such property.
QString propertySqlType(LibKIVO *kivo, const QMetaObject &meta, const char *name)
{
    const int index = meta.indexOfProperty(name);
    // A name with no property maps to QVariant::Invalid, which getType_SQLite turns into "NULL".
    return kivo->getType_SQLite(index < 0 ? QVariant::Invalid : meta.property(index).type());
}

} // namespace

LibKIVO::LibKIVO(QObject *parent)
    : QObject(parent)
{
}

LibKIVO::~LibKIVO()
{
    if (m_database)
        qDebug() << "LibKIVO::~LibKIVO";
    // The connection is removed here, so objects built on the session must already be gone.
    releaseDatabase();
}

void LibKIVO::releaseDatabase()
{
    if (!m_database)
        return;
    // The heap handle is closed and deleted before removeDatabase, so no handle of this connection
    // remains when its name is removed.
    m_database->close();
    delete m_database;
    m_database = nullptr;
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

bool LibKIVO::SetDatabaseName(const QString &driver, const QString &name, const QString &host, const QString &user,
                              const QString &password, int port)
{
    // Reopening a session releases the connection it held before.
    releaseDatabase();

    // The connection is named after the database; two sessions on one file
    // would otherwise replace each other's connection.
    QString connection = name;
    // E.g. a second session on data.db gets "data.db#2" and a third "data.db#3", while the earlier
    // ones keep theirs.
    for (int n = 2; QSqlDatabase::contains(connection); ++n)
        connection = QStringLiteral("%1#%2").arg(name).arg(n);

    bool opened = false;
    {
        // The local handle lives in its own scope, so it is gone before removeDatabase runs on
        // failure.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
        db.setDatabaseName(name);
        db.setHostName(host);
        db.setPort(port);
        if (!m_connectOptions.isEmpty())
            db.setConnectOptions(m_connectOptions);
        opened = db.open(user, password);
        // SQLite opens any file; only the first statement tells whether it is a
        // database. Probe now so a foreign file is refused like an unopenable one.
        if (opened && driver == QLatin1String("QSQLITE")) {
            QSqlQuery probe(db);
            // sqlite_master exists in every SQLite database; querying it makes the driver read the
            // file.
            opened = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        if (opened)
            m_database = new QSqlDatabase(db);
        else
            db.close();
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(connection);
        return false;
    }
    m_connectionName = connection;
    return true;
}

bool LibKIVO::SetSQLiteName(const QString &fileName)
{
    // Empty host and credentials, port 0.
    return SetDatabaseName(QStringLiteral("QSQLITE"), fileName, QString(), QString(), QString(), 0);
}

void LibKIVO::SetConnectOptions(const QString &options)
{
    m_connectOptions = options;
}

QSqlDatabase *LibKIVO::Database()
{
    return m_database;
}

bool LibKIVO::transaction()
{
    // False without a connection or when the driver refuses BEGIN, for instance inside an open
    // transaction.
    return m_database && m_database->transaction();
}

void LibKIVO::commit()
{
    commitOrRollback();
}

bool LibKIVO::commitOrRollback()
{
    if (!m_database)
        return false;
    if (m_database->commit())
        return true;
    // A failed commit is rolled back so the connection is not left inside an open transaction.
    m_database->rollback();
    qDebug() << "LibKIVO::commit" << false;
    return false;
}

QString LibKIVO::getType_SQLite(QVariant::Type type)
{
    // E.g. bool and char become INTEGER, float REAL, QBitArray BLOB; any other type, Invalid
    // included, gives "NULL".
    switch (int(type)) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QStringLiteral("INTEGER");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("REAL");
    case QMetaType::QString:
        return QStringLiteral("TEXT");
    case QMetaType::QByteArray:
    case QMetaType::QBitArray:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("NULL");
    }
}

bool LibKIVO::GetObject_ID(QString &className, QString *keyName, QString *keyType)
{
    const auto key = m_keyColumn.constFind(className);
    const auto type = m_keyType.constFind(className);
    // Both hashes are filled together by setDBMaintainTable; a class counts as keyed only when it
    // is in both.
    if (key == m_keyColumn.constEnd() || type == m_keyType.constEnd())
        return false;
    if (keyName)
        *keyName = key.value();
    if (keyType)
        *keyType = type.value();
    return true;
}

bool LibKIVO::GetObject_RefTable(QString &className, QList<QString> *refs)
{
    const auto it = m_refTables.constFind(className);
    if (it == m_refTables.constEnd())
        return false;
    if (refs)
        *refs = it.value();
    return true;
}

bool LibKIVO::GetObject_Column(QString &className, QList<QString> *columns, QList<QString> *types)
{
    const auto names = m_columns.constFind(className);
    const auto sqlTypes = m_columnTypes.constFind(className);
    // As for the key, a class needs entries in both hashes.
    if (names == m_columns.constEnd() || sqlTypes == m_columnTypes.constEnd())
        return false;
    if (columns)
        *columns = names.value();
    if (types)
        *types = sqlTypes.value();
    return true;
}

QStringList LibKIVO::getSQL_Create(const QMetaObject &meta)
{
    const QString table = QString::fromLatin1(meta.className());
    QStringList columns;
    QStringList types;
    QStringList indexes;
    QString key;
    // Roles come from the class-info entries in declaration order, inherited ones included, so the
    // columns keep that order.
    for (int i = 0; i < meta.classInfoCount(); ++i) {
        const QMetaClassInfo info = meta.classInfo(i);
        const QString name = QString::fromLatin1(info.name());
        const QLatin1String role(info.value());
        if (role == RoleColumn) {
            columns.append(name);
            types.append(propertySqlType(this, meta, info.name()));
        } else if (role == RoleKey) {
            key = name;
        } else if (role == RoleIndex) {
            indexes.append(name);
        }
    }

    QString body;
    for (int i = 0; i < columns.size(); ++i) {
        body += QStringLiteral("%1 %2 ").arg(columns.at(i), types.at(i));
        // With the base class's ID this gives "ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT".
        if (columns.at(i) == key)
            body += QStringLiteral("NOT NULL PRIMARY KEY AUTOINCREMENT ");
        if (i != columns.size() - 1)
            body += QStringLiteral(", ");
    }

    QStringList statements;
    statements.append(QStringLiteral("CREATE TABLE %1 (%2);").arg(table, body));
    for (const QString &column : qAsConst(indexes))
        statements.append(QStringLiteral("CREATE INDEX IDX_%1_%2_ ON %1 ( %2 );").arg(table, column));
    return statements;
}

void LibKIVO::setDBMaintainTable(const QMetaObject &meta)
{
    const QString table = QString::fromLatin1(meta.className());
    QStringList columns;
    QStringList types;
    QStringList refs;
    for (int i = 0; i < meta.classInfoCount(); ++i) {
        const QMetaClassInfo info = meta.classInfo(i);
        const QString name = QString::fromLatin1(info.name());
        const QLatin1String role(info.value());
        // Reference names are recorded even without a matching property; columns and the key need
        // one.
        if (role == RoleReference)
            refs.append(name);
        const int property = meta.indexOfProperty(info.name());
        if (property < 0)
            continue;
        const QString type = getType_SQLite(meta.property(property).type());
        if (role == RoleColumn) {
            columns.append(name);
            types.append(type);
        } else if (role == RoleKey) {
            // The key is taken out of the column list so INSERT and UPDATE never set it; this
            // finds it when its column role comes first, as for ID in the base class.
            const int at = columns.indexOf(name);
            if (at >= 0) {
                columns.removeAt(at);
                if (at < types.size())
                    types.removeAt(at);
            }
            m_keyColumn.insert(table, name);
            m_keyType.insert(table, type);
        }
    }
    // Registering a class again replaces its entries.
    m_columns.insert(table, columns);
    m_columnTypes.insert(table, types);
    m_refTables.insert(table, refs);
}

bool LibKIVO::RegisterObject(const QMetaObject &meta)
{
    if (!m_database)
        return false;
    QSqlQuery query(*m_database);
    // The registry is filled before any table work, so lookups work even if creating or altering
    // the table fails.
    setDBMaintainTable(meta);
    QString table = QString::fromLatin1(meta.className());
    QStringList columns;
    QStringList types;
    GetObject_Column(table, &columns, &types);
    if (columns.size() != types.size())
        return false;

    QSqlRecord record;
    // A zero-row select gives the columns of an existing table; when it fails, as for a missing
    // table, the record stays empty and the table is created.
    if (query.exec(QStringLiteral("select * from %1 LIMIT 0").arg(table)))
        record = query.record();
    query.finish();

    if (record.isEmpty()) {
        const QStringList statements = getSQL_Create(meta);
        // Inside a caller's transaction BEGIN fails; then the caller's work must
        // not be rolled back or committed from here.
        const bool own = transaction();
        if (statements.isEmpty()) {
            if (own)
                m_database->rollback();
            return false;
        }
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                qDebug() << "LibKIVO::RegisterObject " << statement << false << query.lastError().databaseText()
                         << query.lastError().driverText();
                query.finish();
                if (own)
                    m_database->rollback();
                return false;
            }
        }
        query.finish();
        // True when no transaction was begun here (the caller's stays open) or when the commit
        // succeeded.
        return !own || commitOrRollback();
    }

    // SQLite column names are case-insensitive: "note" in the file is the
    // class's NOTE, and adding it again would fail the whole migration.
    QSet<QString> existing;
    for (int i = 0; i < record.count(); ++i)
        existing.insert(record.fieldName(i).toLower());
    QList<int> missing;
    for (int i = 0; i < columns.size(); ++i) {
        if (!existing.contains(columns.at(i).toLower()))
            missing.append(i);
    }
    // A table that already has every column also returns false; true only after something was
    // created or added.
    if (missing.isEmpty())
        return false;

    const bool own = transaction();
    for (int i : qAsConst(missing)) {
        // One ALTER TABLE per missing column; the first failure rolls back the columns added so
        // far when the transaction was begun here.
        if (!query.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, columns.at(i), types.at(i)))) {
            query.finish();
            if (own)
                m_database->rollback();
            return false;
        }
    }
    query.finish();
    return !own || commitOrRollback();
}
