// SPDX-License-Identifier: GPL-3.0-or-later
#include "KIVO_BaseObject.h"

#include "LibKIVO.h"

#include <QDebug>
#include <QMetaProperty>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

KIVO_BaseObject::KIVO_BaseObject(LibKIVO *kivo, QObject *parent)
    : QObject(parent),
      m_kivo(kivo)
{
}

KIVO_BaseObject::~KIVO_BaseObject()
{
    // The query is owned by the object and created only by query(), so it is deleted here; when no
    // statement ever ran the pointer is null and the delete does nothing.
    delete m_query;
}

// The query is built on first use: a collection creates thousands of objects
// and most of them never execute a statement of their own.
QSqlQuery *KIVO_BaseObject::query()
{
    if (!m_query) {
        // Without a session or an open database the query sits on a default, invalid connection;
        // execute() returns false for such an object before preparing anything.
        QSqlDatabase *db = m_kivo ? m_kivo->Database() : nullptr;
        m_query = db ? new QSqlQuery(*db) : new QSqlQuery(QString(), QSqlDatabase());
    }
    return m_query;
}

QString KIVO_BaseObject::className() const
{
    // The runtime name of the most derived class, so each subclass maps to the table and registry
    // entries stored under its own name.
    return QString::fromLatin1(metaObject()->className());
}

void KIVO_BaseObject::setID(int id)
{
    m_id = id;
    // Goes through dataChange like every other setter; since ID is the registered key, the check
    // there returns before the object is marked modified.
    dataChange(QStringLiteral("ID"));
}

void KIVO_BaseObject::dataChange(const QString &name)
{
    // Collections fill loaded rows before attaching them: no registry
    // lookup for those writes.
    if (!m_kivo || !isAttached())
        return;
    QString table = className();
    QString key;
    // The key's name comes from the session's registry; writes on an object of a class that was
    // never registered are not tracked.
    if (!m_kivo->GetObject_ID(table, &key, nullptr))
        return;
    // Storing the key (as db_new() does with the new row id) does not mark the row dirty, so a key
    // assignment alone never causes an UPDATE.
    if (name == key)
        return;
    if (!isAttached())
        return;
    m_modified = true;
    // A write to a lazy column also makes commit() include the lazy columns. Writes made by
    // readLazy or releaseLazyColumns run with m_readingLazy set and keep m_lazyClean; a program
    // edit clears it, after which releaseLazyColumns refuses to drop the values.
    if (m_lazyColumns->contains(name)) {
        m_lazyLoaded = true;
        if (!m_readingLazy)
            m_lazyClean = false;
    }
}

void KIVO_BaseObject::db_localinfo(QStringList *columns, QStringList *selectColumns, QStringList *lazyColumns)
{
    // Stores the pointers only: the lists stay owned by the collection, and the object counts as
    // attached only when all three are non-null.
    m_columnNames = columns;
    m_selectColumns = selectColumns;
    m_lazyColumns = lazyColumns;
}

void KIVO_BaseObject::addValue(Statement &statement, const QString &type, const QVariant &value)
{
    // Each value goes to the bound list (converted to the column's SQL type) and to the literal
    // list (as given), and one '?' is appended to the text, keeping the three in step.
    if (type == QLatin1String("INTEGER")) {
        // Bound as a number whatever the property's integral type (char, bool, ...).
        const int id = value.userType();
        // Unsigned long and unsigned 64-bit values go through toULongLong so values above the
        // signed range keep their magnitude; every other value goes through toLongLong, e.g. a
        // bool true is bound as 1.
        statement.values.append(id == QMetaType::ULongLong || id == QMetaType::ULong ? QVariant(value.toULongLong())
                                                                                     : QVariant(value.toLongLong()));
    } else if (type == QLatin1String("REAL")) {
        statement.values.append(QVariant(value.toDouble()));
    } else if (type == QLatin1String("TEXT")) {
        QString text = value.toString();
        // A null string would be bound as NULL; the column holds text, even empty.
        if (text.isNull())
            text = QLatin1String("");
        statement.values.append(text);
    } else if (type == QLatin1String("BLOB")) {
        QByteArray bytes = value.toByteArray();
        // The driver binds a null array as NULL; a non-null empty one is an empty blob.
        if (bytes.isNull())
            bytes = QByteArray("", 0);
        statement.values.append(bytes);
    } else {
        // A column type outside the four known ones, such as getType_SQLite's "NULL", binds SQL
        // NULL.
        statement.values.append(QVariant());
    }
    statement.literals.append(qMakePair(type, value));
    statement.prepared += QLatin1Char('?');
}

QString KIVO_BaseObject::Statement::rendered() const
{
    // Placeholders stand only where values go: table and column names are
    // identifiers and contain none.
    QString text;
    // next counts the recorded values consumed; a '?' beyond their number is copied into the text
    // unchanged.
    int next = 0;
    for (const QChar c : prepared) {
        if (c != QLatin1Char('?') || next >= literals.size()) {
            text += c;
            continue;
        }
        const QString &type = literals.at(next).first;
        const QVariant &value = literals.at(next).second;
        ++next;
        // Numbers use QVariant's string form; text is quoted with each single quote doubled, e.g.
        // O'Neil becomes 'O''Neil'; a blob becomes x'…' with its bytes in hexadecimal; any other
        // type becomes NULL, as addValue binds it.
        if (type == QLatin1String("INTEGER") || type == QLatin1String("REAL"))
            text += value.toString();
        else if (type == QLatin1String("TEXT"))
            text += QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        else if (type == QLatin1String("BLOB"))
            text += QLatin1String("x'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
        else
            text += QLatin1String("NULL");
    }
    return text;
}

KIVO_BaseObject::Statement KIVO_BaseObject::buildGetOnUse(const QStringList &columnList)
{
    Statement statement;
    QString table = className();
    QString key;
    QString keyType;
    // Without a session or a registered key the statement stays empty, which execute() treats as a
    // failure.
    if (!m_kivo || !m_kivo->GetObject_ID(table, &key, &keyType)) {
        qDebug() << "KIVO_BaseObject::getSQL_GetOnUse GetObject_ID" << table << false;
        return statement;
    }
    const QString columns = columnList.join(QStringLiteral(", "));
    // Table and column names are pasted into the text; only the key value is a placeholder, read
    // from the property named after the key. E.g. columns A, B of table T with key ID 7: "SELECT
    // A, B FROM T WHERE ID = ?" bound to 7.
    const QString head = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ").arg(columns, table, key);
    statement.prepared = head;
    addValue(statement, keyType, property(key.toLatin1().constData()));
    return statement;
}

QString KIVO_BaseObject::getSQL_GetOnUse()
{
    // Rendered for display only; nothing runs against the database here.
    return buildGetOnUse(m_lazyColumns ? *m_lazyColumns : QStringList()).rendered();
}

bool KIVO_BaseObject::readLazy(const QStringList &columns)
{
    const Statement statement = buildGetOnUse(columns);
    if (!execute(statement)) {
        qDebug() << "KIVO_BaseObject::update" << statement.rendered() << false << query()->lastError().databaseText()
                 << query()->lastError().driverText();
        query()->clear();
        return false;
    }
    // The values come from the row: they do not make the lazy state dirty.
    m_readingLazy = true;
    const QMetaObject *meta = metaObject();
    // Each result field is written through the declared property of that name when there is one,
    // so its WRITE accessor and dataChange run; otherwise it is stored as a dynamic property under
    // the field name.
    while (m_query->next()) {
        const QSqlRecord record = m_query->record();
        for (int i = 0; i < record.count(); ++i) {
            const int index = meta->indexOfProperty(record.fieldName(i).toLatin1().constData());
            if (index >= 0)
                meta->property(index).write(this, m_query->value(i));
            else
                setProperty(record.fieldName(i).toLatin1().constData(), m_query->value(i));
        }
    }
    // Reset before the query is cleared, so later writes by the program count as edits again.
    m_readingLazy = false;
    m_query->clear();
    return true;
}

void KIVO_BaseObject::update()
{
    // Nothing is read lazily for this class (or the object is not attached).
    if (!m_lazyColumns || m_lazyColumns->isEmpty())
        return;
    // On a failed read the flags are left as they were.
    if (!readLazy(*m_lazyColumns))
        return;
    m_lazyLoaded = true;
    // Every lazy value now is the stored one (an uncommitted edit was
    // replaced by the read).
    m_lazyClean = true;
}

bool KIVO_BaseObject::updateColumns(const QStringList &columns)
{
    // An empty list or an unattached object reads nothing and returns false.
    if (!m_lazyColumns || columns.isEmpty())
        return false;
    for (const QString &column : columns) {
        // One name that is not a lazy column rejects the whole call before any statement runs.
        if (!m_lazyColumns->contains(column))
            return false;
    }
    // readLazy's writes pass through dataChange, which sets m_modified and m_lazyLoaded; restoring
    // both keeps a partial read from making commit() write every lazy column. m_lazyClean stays as
    // it was because those writes run with m_readingLazy set.
    const bool modified = m_modified;
    const bool lazyLoaded = m_lazyLoaded;
    const bool ok = readLazy(columns);
    m_modified = modified;
    m_lazyLoaded = lazyLoaded;
    return ok;
}

void KIVO_BaseObject::markLazyColumnsStored()
{
    // Both flags together let commit() include the lazy columns and let releaseLazyColumns() drop
    // them.
    m_lazyLoaded = true;
    m_lazyClean = true;
}

bool KIVO_BaseObject::releaseLazyColumns(const QStringList &columns)
{
    // Refuses while a program edit to a lazy column is uncommitted (m_lazyClean false) or when the
    // object is unattached.
    if (!m_lazyColumns || !m_lazyClean)
        return false;
    for (const QString &column : columns) {
        if (!m_lazyColumns->contains(column))
            return false;
    }
    const bool all = columns.isEmpty();
    const bool modified = m_modified;
    m_readingLazy = true;
    const QMetaObject *meta = metaObject();
    // An empty list means every lazy column; names without a declared property are skipped, so
    // dynamic properties set by readLazy stay.
    for (const QString &column : all ? *m_lazyColumns : columns) {
        const int index = meta->indexOfProperty(column.toLatin1().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        // A default value of the property's own type: an empty array.
        property.write(this, QVariant(property.userType(), nullptr));
    }
    m_readingLazy = false;
    // The resets pass through WRITE accessors and dataChange; restoring m_modified keeps them from
    // scheduling an UPDATE.
    m_modified = modified;
    // Whatever is still held is the stored value: commit() need not write
    // it, and must not write the dropped ones.
    m_lazyLoaded = false;
    return true;
}

void KIVO_BaseObject::db_ref()
{
    // Runs once per object; later calls return at once.
    if (m_refsResolved)
        return;
    QString table = className();
    QList<QString> refs;
    if (m_kivo && m_kivo->GetObject_RefTable(table, &refs)) {
        const QMetaObject *meta = metaObject();
        for (const QString &ref : qAsConst(refs)) {
            // For each child reference name R registered for the class, the property REF_R is
            // reset through its RESET accessor when the class declares one; other names are
            // ignored.
            const int index = meta->indexOfProperty(QByteArray("REF_" + ref.toLatin1()).constData());
            if (index >= 0)
                meta->property(index).reset(this);
        }
    }
    // Set even without a session or reference entry, so the lookup is not repeated.
    m_refsResolved = true;
}

KIVO_BaseObject::Statement KIVO_BaseObject::buildInsert()
{
    Statement statement;
    QString table = className();
    QList<QString> columns;
    QList<QString> types;
    const bool found = m_kivo && m_kivo->GetObject_Column(table, &columns, &types);
    // An unregistered class, lists of different length or no columns give an empty statement,
    // which db_new() skips.
    if (!found || columns.size() != types.size() || columns.isEmpty()) {
        qDebug() << "KIVO_BaseObject::getSQl_Insert GetObject_Column" << found;
        return statement;
    }
    // The key is not among the registered columns, so the database assigns it. E.g. columns NAME,
    // NOTE of table T: "INSERT INTO T (NAME, NOTE) VALUES (?, ?)".
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(table, columns.join(QStringLiteral(", ")));
    statement.prepared = head;
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            statement.prepared += QLatin1String(", ");
        }
        addValue(statement, types.at(i), property(columns.at(i).toLatin1().constData()));
    }
    statement.prepared += QLatin1Char(')');
    return statement;
}

QString KIVO_BaseObject::getSQl_Insert()
{
    return buildInsert().rendered();
}

void KIVO_BaseObject::db_new()
{
    const Statement statement = buildInsert();
    if (statement.isEmpty())
        return;
    if (!execute(statement)) {
        qDebug() << "KIVO_BaseObject::db_new" << statement.rendered() << false << m_query->lastError().databaseText()
                 << m_query->lastError().driverText();
        m_query->clear();
        return;
    }
    m_query->clear();
    // The new row's id is read on the same connection right after the insert; last_insert_rowid()
    // is an SQLite function.
    if (!m_query->exec(QStringLiteral("select last_insert_rowid()"))) {
        qDebug() << "KIVO_BaseObject::db_new" << statement.rendered() << false << m_query->lastError().databaseText()
                 << m_query->lastError().driverText();
    } else {
        QString table = className();
        QString key;
        // setProperty passes the key name to dataChange, which ignores it, so the flags below are
        // set explicitly.
        if (m_kivo->GetObject_ID(table, &key, nullptr) && m_query->next())
            setProperty(key.toLatin1().constData(), m_query->value(0));
    }
    m_query->clear();
    // After the insert the row holds every column as in memory; m_lazyLoaded false keeps later
    // commits from writing the lazy columns until they are read or edited.
    m_modified = false;
    m_lazyLoaded = false;
    m_lazyClean = true;
}

KIVO_BaseObject::Statement KIVO_BaseObject::buildCommit()
{
    Statement statement;
    QString table = className();
    QList<QString> columns;
    QList<QString> types;
    const bool found = m_kivo && m_kivo->GetObject_Column(table, &columns, &types);
    if (!found || columns.size() != types.size()) {
        qDebug() << "KIVO_BaseObject::getSQL_Commit GetObject_Column" << found;
        return statement;
    }
    // Lazy columns never read or edited are removed from the SET list so their stored values are
    // not overwritten with the defaults held in memory; walking backwards keeps indices valid
    // while removing.
    if (!m_lazyLoaded && m_lazyColumns) {
        for (int i = columns.size() - 1; i >= 0; --i) {
            if (m_lazyColumns->contains(columns.at(i))) {
                columns.removeAt(i);
                types.removeAt(i);
            }
        }
    }
    QString key;
    QString keyType;
    if (!m_kivo->GetObject_ID(table, &key, &keyType)) {
        qDebug() << "KIVO_BaseObject::getSQL_Commit GetObject_ID" << table << false;
        return statement;
    }
    const QString head = QStringLiteral("UPDATE %1 SET ").arg(table);
    statement.prepared = head;
    for (int i = 0; i < columns.size(); ++i) {
        const QString assign = (i > 0 ? QStringLiteral(", ") : QString()) + columns.at(i) + QStringLiteral(" = ");
        statement.prepared += assign;
        addValue(statement, types.at(i), property(columns.at(i).toLatin1().constData()));
    }
    // E.g. NAME and NOTE with key ID: "UPDATE T SET NAME = ?, NOTE = ? WHERE ID = ?", the key
    // bound last.
    const QString where = QStringLiteral(" WHERE %1 = ").arg(key);
    statement.prepared += where;
    addValue(statement, keyType, property(key.toLatin1().constData()));
    return statement;
}

QString KIVO_BaseObject::getSQL_Commit()
{
    return buildCommit().rendered();
}

void KIVO_BaseObject::commit()
{
    // An unmodified object issues no statement and does not consult the registry.
    if (!m_modified)
        return;
    const Statement statement = buildCommit();
    // An empty statement from buildCommit also lands here, since execute() rejects it.
    if (!execute(statement)) {
        qDebug() << "KIVO_BaseObject::commit" << false << query()->lastError().databaseText()
                 << query()->lastError().driverText();
        query()->clear();
        return;
    }
    m_query->clear();
    // m_modified stays set after a failure, so a later commit() tries again.
    m_modified = false;
    // Whatever the object holds of its lazy columns is stored now when they
    // were written; otherwise they were not touched.
    if (m_lazyLoaded)
        m_lazyClean = true;
}

bool KIVO_BaseObject::execute(const Statement &statement)
{
    QSqlQuery *q = query();
    // Clears the previous result first, so even a refused statement leaves the query empty.
    q->clear();
    if (statement.isEmpty() || !m_kivo || !m_kivo->Database())
        return false;
    if (!q->prepare(statement.prepared))
        return false;
    // Values are bound by position in the order addValue appended them, which matches the order of
    // the '?' marks in the text.
    for (const QVariant &value : statement.values)
        q->addBindValue(value);
    return q->exec();
}
