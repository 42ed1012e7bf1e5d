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
    void db_ref();
    QString getSQl_Insert();
    void db_new();
    QString getSQL_Commit();
    void commit();

    bool isModified() const { return m_modified; }
    bool isLazyLoaded() const { return m_lazyLoaded; }
    bool isAttached() const { return m_columnNames && m_selectColumns && m_lazyColumns; }
    LibKIVO *session() const { return m_kivo; }

protected:
    LibKIVO *m_kivo = nullptr;
    int m_id = 0;
    QSqlQuery *m_query = nullptr;
    bool m_modified = false;
    bool m_lazyLoaded = false;
    bool m_refsResolved = false;
    QStringList *m_columnNames = nullptr;
    QStringList *m_selectColumns = nullptr;
    QStringList *m_lazyColumns = nullptr;

private:
    // A statement twice: with placeholders and its values for execution, and
    // with every value rendered as an SQL literal for the debug stream.
    struct Statement {
        QString prepared;
        QVariantList values;
        QString rendered;
        bool isEmpty() const { return prepared.isEmpty(); }
    };
    Statement buildGetOnUse();
    Statement buildInsert();
    Statement buildCommit();
    bool execute(const Statement &statement);
    QSqlQuery *query();
    QString className() const;
    // Appends one value of the given SQL column type to both forms of a statement.
    static void addValue(Statement &statement, const QString &type, const QVariant &value);
};
