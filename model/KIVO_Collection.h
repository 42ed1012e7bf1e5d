// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KIVO_BaseObject.h"
#include "LibKIVO.h"

#include <QDebug>
#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <memory>

// The rows of one entity table as objects of the persistent class T: either the
// whole table, or the child rows of one parent row selected by a foreign-key
// column. Rows are read with one count and one select statement; the lazily
// loaded columns are left out and fetched per object by KIVO_BaseObject::update().
// The collection owns its objects; reloading (setOrderBy, clearFilter) deletes
// every object handed out before. Not a QObject: it needs no signals.
template <class T>
class KIVO_Collection
{
public:
    // Walks the loaded objects in row order, yielding T *. Every reload
    // (setOrderBy, clearFilter, loadTable) and append() invalidates the
    // iterators handed out before, as they do the objects themselves.
    using const_iterator = typename QList<T *>::const_iterator;
    using iterator = const_iterator;
    using value_type = T *;

    // SkipLazyColumns is the normal load. WithLazyColumns also reads the
    // lazily loaded columns with the rows and hands out objects that hold
    // them as stored (for rows whose arrays are needed at once: one read of
    // each row instead of a select and an update() per object).
    enum LoadMode { SkipLazyColumns, WithLazyColumns };

    explicit KIVO_Collection(LibKIVO *kivo)
        : m_kivo(kivo)
    {
        m_query = newQuery(kivo);
        initColumns();
        loadTable(QString(), QString());
    }

    KIVO_Collection(LibKIVO *kivo, const QString &refColumn, const QString &refValue,
                    LoadMode mode = SkipLazyColumns)
        : m_kivo(kivo),
          m_where(refColumn + QStringLiteral(" = ") + refValue),
          m_isReference(true),
          m_refColumn(refColumn),
          m_refValue(refValue),
          m_loadMode(mode)
    {
        m_query = newQuery(kivo);
        initColumns();
        loadTable(m_where, QString());
    }

    // The child rows of one parent row as read elsewhere (for instance on
    // another connection), every stored column in storedColumns() order;
    // the objects hold their lazily loaded columns as stored, as with
    // WithLazyColumns.
    KIVO_Collection(LibKIVO *kivo, const QString &refColumn, const QString &refValue,
                    const QVector<QVector<QVariant>> &rows)
        : m_kivo(kivo),
          m_where(refColumn + QStringLiteral(" = ") + refValue),
          m_isReference(true),
          m_refColumn(refColumn),
          m_refValue(refValue),
          m_loadMode(WithLazyColumns)
    {
        m_query = newQuery(kivo);
        initColumns();
        // A row of another width cannot be matched to the columns: the
        // collection stays empty and the caller reads the rows itself.
        for (const QVector<QVariant> &row : rows) {
            if (row.size() != m_columnNames.size())
                return;
        }
        const RowBuilder build(m_columnNames);
        for (const QVector<QVariant> &row : rows) {
            m_items.append(build.object(m_kivo, [&row](int i) { return row.at(i); }));
            finishLoaded(m_items.last(), !m_lazyColumns.isEmpty());
        }
        m_rowCount = m_items.size();
    }

    // Every stored column of T in declaration order: the columns, and their
    // order, of a load that includes the lazily loaded ones.
    static QStringList storedColumns()
    {
        QStringList columns, lazy;
        collectColumns(columns, lazy);
        return columns;
    }

    ~KIVO_Collection()
    {
        qDeleteAll(m_items);
        m_items.clear();
        delete m_query;
    }

    KIVO_Collection(const KIVO_Collection &) = delete;
    KIVO_Collection &operator=(const KIVO_Collection &) = delete;

    int count() const { return m_rowCount; }

    // The rows that were read: a count that names more rows than the select
    // returned (a failed select) walks only the objects that exist.
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cbegin() + std::min(m_rowCount, int(m_items.size())); }
    bool isEmpty() const { return begin() == end(); }

    // The object of one row; null outside the rows that were read.
    T *at(int index) const
    {
        return index >= 0 && index < count() && index < m_items.size() ? m_items.at(index) : nullptr;
    }

    void setOrderBy(const QString &orderBy)
    {
        m_orderBy = orderBy;
        loadTable(m_where, m_orderBy);
    }

    // A new row, inserted at once (db_new), with this collection's parent
    // reference set; its object comes last.
    T *append()
    {
        T *object = new T(m_kivo, nullptr);
        if (m_isReference)
            object->setProperty(m_refColumn.toLatin1().constData(), QVariant(m_refValue));
        else
            clearFilter();
        object->db_new();
        object->db_ref();
        object->db_localinfo(&m_columnNames, &m_selectColumns, &m_lazyColumns);
        ++m_rowCount;
        m_items.append(object);
        return object;
    }

    void clearFilter()
    {
        if (!m_where.isEmpty()) {
            m_where.clear();
            loadTable(QString(), QString());
        }
    }

    void loadTable(const QString &where, const QString &orderBy)
    {
        qDeleteAll(m_items);
        m_items.clear();

        const QString table = QString::fromLatin1(T::staticMetaObject.className());

        // The parent key of a reference collection travels as a bound value; any
        // other condition is SQL text supplied by the caller.
        const bool bindRef = m_isReference && !where.isEmpty() && where == m_where;
        const QString execWhere = bindRef ? m_refColumn + QStringLiteral(" = ?") : where;

        QString countSql = QStringLiteral("SELECT COUNT(*) AS TOTALROWS FROM %1").arg(table);
        QString countShown = countSql;
        if (!where.isEmpty()) {
            countSql += QStringLiteral(" WHERE ") + execWhere;
            countShown += QStringLiteral(" WHERE ") + where;
        }
        if (run(countSql, bindRef)) {
            while (m_query->next())
                m_rowCount = m_query->record().value(QStringLiteral("TOTALROWS")).toInt();
        } else {
            qDebug() << "loadTable" << countShown << false;
        }
        m_query->finish();

        if (m_rowCount == 0)
            return;

        m_query->clear();
        const bool withLazy = m_loadMode == WithLazyColumns && !m_lazyColumns.isEmpty();
        const QStringList &selected = withLazy ? m_columnNames : m_selectColumns;
        const QString columns = selected.isEmpty() ? QStringLiteral("*") : selected.join(QStringLiteral(", "));
        const QString order = orderBy.isEmpty() ? QString() : QStringLiteral("ORDER BY %1").arg(orderBy);
        const QString pattern = QStringLiteral("SELECT %1 FROM %2 %3 %4 %5");
        const QString selectSql = pattern.arg(columns, table, execWhere.isEmpty() ? QString() : QStringLiteral("WHERE ") + execWhere,
                                              QString(), order);

        if (!run(selectSql, bindRef)) {
            const QString shown = pattern.arg(columns, table, where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where,
                                              QString(), order);
            qDebug() << "KIVO_Collection " << "Query : " << shown << false << m_query->lastError().databaseText()
                     << m_query->lastError().driverText();
            m_query->clear();
            return;
        }

        std::unique_ptr<RowBuilder> build;
        while (m_query->next()) {
            const QSqlRecord record = m_query->record();
            if (!build) {
                QStringList fields;
                for (int i = 0; i < record.count(); ++i)
                    fields.append(record.fieldName(i));
                build.reset(new RowBuilder(fields));
            }
            m_items.append(build->object(m_kivo, [&record](int i) { return record.value(i); }));
            finishLoaded(m_items.last(), withLazy);
        }
        m_query->clear();
    }

private:
    // Fills new objects from rows of known columns; the properties are
    // resolved once per column list, not once per row.
    class RowBuilder
    {
    public:
        explicit RowBuilder(const QStringList &fields)
        {
            const QMetaObject &meta = T::staticMetaObject;
            for (const QString &field : fields) {
                m_fieldNames.append(field.toLatin1());
                m_propertyIndex.append(meta.indexOfProperty(m_fieldNames.last().constData()));
            }
        }

        template <typename ValueAt> T *object(LibKIVO *kivo, ValueAt valueAt) const
        {
            const QMetaObject &meta = T::staticMetaObject;
            T *object = new T(kivo, nullptr);
            for (int i = 0; i < m_propertyIndex.size(); ++i) {
                if (m_propertyIndex.at(i) >= 0)
                    meta.property(m_propertyIndex.at(i)).write(object, valueAt(i));
                else
                    object->setProperty(m_fieldNames.at(i).constData(), valueAt(i));
            }
            return object;
        }

    private:
        QVector<int> m_propertyIndex;
        QList<QByteArray> m_fieldNames;
    };

    void finishLoaded(T *object, bool withLazy)
    {
        object->db_localinfo(&m_columnNames, &m_selectColumns, &m_lazyColumns);
        if (withLazy)
            object->markLazyColumnsStored();
    }

    static QSqlQuery *newQuery(LibKIVO *kivo)
    {
        QSqlDatabase *db = kivo ? kivo->Database() : nullptr;
        return db ? new QSqlQuery(*db) : new QSqlQuery(QString(), QSqlDatabase());
    }

    static void collectColumns(QStringList &columns, QStringList &lazyColumns)
    {
        const QMetaObject &meta = T::staticMetaObject;
        for (int i = 0; i < meta.classInfoCount(); ++i) {
            const QMetaClassInfo info = meta.classInfo(i);
            const QString value = QString::fromLatin1(info.value());
            if (value == QLatin1String("DB"))
                columns.append(QString::fromLatin1(info.name()));
            else if (value == QLatin1String("DB_GetOnUse"))
                lazyColumns.append(QString::fromLatin1(info.name()));
        }
    }

    void initColumns()
    {
        collectColumns(m_columnNames, m_lazyColumns);
        for (const QString &name : qAsConst(m_columnNames)) {
            if (!m_lazyColumns.contains(name))
                m_selectColumns.append(name);
        }
    }

    bool run(const QString &sql, bool bindRef)
    {
        if (!m_kivo || !m_kivo->Database())
            return false;
        m_query->clear();
        m_query->setForwardOnly(true);
        if (!m_query->prepare(sql))
            return false;
        if (bindRef) {
            bool isNumber = false;
            const qlonglong number = m_refValue.toLongLong(&isNumber);
            m_query->addBindValue(isNumber ? QVariant(number) : QVariant(m_refValue));
        }
        return m_query->exec();
    }

    LibKIVO *m_kivo = nullptr;
    QSqlQuery *m_query = nullptr;
    QList<T *> m_items;
    QStringList m_columnNames;
    QStringList m_lazyColumns;
    QStringList m_selectColumns;
    QString m_where;
    QString m_orderBy;
    int m_rowCount = 0;
    bool m_isReference = false;
    QString m_refColumn;
    QString m_refValue;
    LoadMode m_loadMode = SkipLazyColumns;
};
