// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "libkivo_export.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class LibKIVO;
class QSqlQuery;

// Base of every persistent entity: one object mirrors one row of the table named
// after its class. Tracks changes once attached to a collection's column lists,
// and inserts, writes back and lazily reads its row; values always travel as
// bound parameters.
class LIBKIVO_EXPORT KIVO_BaseObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("ID", "DB")
    Q_CLASSINFO("ID", "DB_KEY")
    Q_CLASSINFO("ID", "DB_INDEX")
    Q_PROPERTY(int ID READ id WRITE setID)

public:
    explicit KIVO_BaseObject(LibKIVO *kivo, QObject *parent = nullptr);
    ~KIVO_BaseObject() override;

    int id() const { return m_id; }
    void setID(int id);

    // Called by every WRITE accessor after it stored the new value.
    void dataChange(const QString &name);
    // Attaches the object; the lists belong to the collection that loaded it.
    void db_localinfo(QStringList *columns, QStringList *selectColumns, QStringList *lazyColumns);

    QString getSQL_GetOnUse();
    void update();
    // Reads only the named lazily loaded columns of this row (one statement).
    // A partial read leaves the modified and lazy-loaded flags as they were,
    // so a later commit() never writes the columns that were not read.
    // False when a name is not a lazy column or the statement fails.
    bool updateColumns(const QStringList &columns);
    // Drops the lazily loaded values read by update() or updateColumns() (all
    // of them, or the named ones) and marks the lazy columns unloaded, so a
    // later commit() writes none of them: the row keeps them. Values set by
    // the program and not committed yet are kept (false). The modified flag
    // is unchanged.
    bool releaseLazyColumns(const QStringList &columns = QStringList());
    // For a collection that read the lazy columns with the row: the object
    // holds them as stored (unmodified, as after a clean update()).
    void markLazyColumnsStored();
    void db_ref();
    QString getSQl_Insert();
    void db_new();
    QString getSQL_Commit();
    void commit();

    bool isModified() const { return m_modified; }
    bool isLazyLoaded() const { return m_lazyLoaded; }
    // The lazy columns are in memory exactly as stored (read, not edited since).
    bool holdsStoredLazyColumns() const { return m_lazyLoaded && m_lazyClean; }
    bool isAttached() const { return m_columnNames && m_selectColumns && m_lazyColumns; }
    LibKIVO *session() const { return m_kivo; }

protected:
    LibKIVO *m_kivo = nullptr;
    int m_id = 0;
    QSqlQuery *m_query = nullptr;
    bool m_modified = false;
    bool m_lazyLoaded = false;
    bool m_refsResolved = false;
    // The lazy values in memory are the stored ones (read, or committed).
    bool m_lazyClean = true;
    bool m_readingLazy = false;
    QStringList *m_columnNames = nullptr;
    QStringList *m_selectColumns = nullptr;
    QStringList *m_lazyColumns = nullptr;

private:
    // A statement with placeholders and its values for execution. The text
    // with every value rendered as an SQL literal (for the builders' results
    // and the debug stream) is made only when asked for: rendering array
    // values as hexadecimal costs more than running the statement.
    struct Statement {
        QString prepared;
        QVariantList values;
        QList<QPair<QString, QVariant>> literals; // column type, value as given
        bool isEmpty() const { return prepared.isEmpty(); }
        QString rendered() const;
    };
    Statement buildGetOnUse(const QStringList &columns);
    Statement buildInsert();
    Statement buildCommit();
    bool execute(const Statement &statement);
    bool readLazy(const QStringList &columns);
    QSqlQuery *query();
    QString className() const;
    // Appends one value of the given SQL column type to both forms of a statement.
    static void addValue(Statement &statement, const QString &type, const QVariant &value);
};
