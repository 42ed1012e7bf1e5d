// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small persistent classes used only by the persistence tests. They cover every
// column role: plain columns of each SQL type, an index on a parent key, lazily
// loaded blobs, a child reference, class-info that names no property and a key
// declared before its column.

#include "KIVO_BaseObject.h"
#include "KIVO_Collection.h"

#include <QByteArray>
#include <QString>

// Same annotations as the survey line entity, so its table statement can be
// checked text for text; the child reference has no property here.
class Data_Line : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("TYPE", "DB")
    Q_CLASSINFO("USE", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("SampleMode", "DB")
    Q_CLASSINFO("Data_Point", "DB_REFFENCE")
    Q_PROPERTY(double NAME READ name WRITE setName)
    Q_PROPERTY(int TYPE READ type WRITE setType)
    Q_PROPERTY(int USE READ use WRITE setUse)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(int SampleMode READ sampleMode WRITE setSampleMode RESET resetSampleMode)

public:
    Data_Line(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

    double name() const { return m_name; }
    void setName(double v) { m_name = v; dataChange(QStringLiteral("NAME")); }
    int type() const { return m_type; }
    void setType(int v) { m_type = v; dataChange(QStringLiteral("TYPE")); }
    int use() const { return m_use; }
    void setUse(int v) { m_use = v; dataChange(QStringLiteral("USE")); }
    QString note() const { return m_note; }
    void setNote(const QString &v) { m_note = v; dataChange(QStringLiteral("NOTE")); }
    int sampleMode() const { return m_sampleMode; }
    void setSampleMode(int v) { m_sampleMode = v; dataChange(QStringLiteral("SampleMode")); }
    void resetSampleMode() { m_sampleMode = 0; }

private:
    double m_name = 0;
    int m_type = 0;
    int m_use = 0;
    QString m_note;
    int m_sampleMode = 0;
};

// Child rows: every SQL type, an indexed parent key and two lazily loaded blobs.
class Orm_Child : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("COUNT", "DB")
    Q_CLASSINFO("FLAG", "DB")
    Q_CLASSINFO("PAYLOAD", "DB")
    Q_CLASSINFO("WAVE", "DB")
    Q_CLASSINFO("Orm_ParentID", "DB")
    Q_CLASSINFO("Orm_ParentID", "DB_INDEX")
    Q_CLASSINFO("PAYLOAD", "DB_GetOnUse")
    Q_CLASSINFO("WAVE", "DB_GetOnUse")
    Q_PROPERTY(double NAME READ name WRITE setName)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(qlonglong COUNT READ count WRITE setCount)
    Q_PROPERTY(bool FLAG READ flag WRITE setFlag)
    Q_PROPERTY(QByteArray PAYLOAD READ payload WRITE setPayload)
    Q_PROPERTY(QByteArray WAVE READ wave WRITE setWave)
    Q_PROPERTY(int Orm_ParentID READ parentId WRITE setParentId)

public:
    Orm_Child(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

    double name() const { return m_name; }
    void setName(double v) { m_name = v; dataChange(QStringLiteral("NAME")); }
    QString note() const { return m_note; }
    void setNote(const QString &v) { m_note = v; dataChange(QStringLiteral("NOTE")); }
    qlonglong count() const { return m_count; }
    void setCount(qlonglong v) { m_count = v; dataChange(QStringLiteral("COUNT")); }
    bool flag() const { return m_flag; }
    void setFlag(bool v) { m_flag = v; dataChange(QStringLiteral("FLAG")); }
    QByteArray payload() const { return m_payload; }
    void setPayload(const QByteArray &v) { m_payload = v; dataChange(QStringLiteral("PAYLOAD")); }
    QByteArray wave() const { return m_wave; }
    void setWave(const QByteArray &v) { m_wave = v; dataChange(QStringLiteral("WAVE")); }
    int parentId() const { return m_parentId; }
    void setParentId(int v) { m_parentId = v; dataChange(QStringLiteral("Orm_ParentID")); }

private:
    double m_name = 0;
    QString m_note;
    qlonglong m_count = 0;
    bool m_flag = false;
    QByteArray m_payload;
    QByteArray m_wave;
    int m_parentId = -1;
};

// Parent rows owning a collection of Orm_Child through their reference property.
class Orm_Parent : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("Orm_Child", "DB_REFFENCE")
    Q_PROPERTY(double NAME READ name WRITE setName)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(KIVO_Collection<Orm_Child> *REF_Orm_Child READ children RESET resetChildren)

public:
    Orm_Parent(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}
    ~Orm_Parent() override { delete m_children; }

    double name() const { return m_name; }
    void setName(double v) { m_name = v; dataChange(QStringLiteral("NAME")); }
    QString note() const { return m_note; }
    void setNote(const QString &v) { m_note = v; dataChange(QStringLiteral("NOTE")); }

    KIVO_Collection<Orm_Child> *children()
    {
        db_ref();
        return m_children;
    }
    void resetChildren()
    {
        ++m_resetCount;
        delete m_children;
        m_children = new KIVO_Collection<Orm_Child>(m_kivo, QStringLiteral("%1ID").arg(metaObject()->className()),
                                                    QString::number(id()));
    }
    int resetCount() const { return m_resetCount; }

private:
    double m_name = 0;
    QString m_note;
    KIVO_Collection<Orm_Child> *m_children = nullptr;
    int m_resetCount = 0;
};

// No lazily loaded column: collections select every column, blobs included.
class Orm_Plain : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("NOTE", "DB")
    Q_CLASSINFO("DATA", "DB")
    Q_PROPERTY(double NAME READ name WRITE setName)
    Q_PROPERTY(QString NOTE READ note WRITE setNote)
    Q_PROPERTY(QByteArray DATA READ data WRITE setData)

public:
    Orm_Plain(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

    double name() const { return m_name; }
    void setName(double v) { m_name = v; dataChange(QStringLiteral("NAME")); }
    QString note() const { return m_note; }
    void setNote(const QString &v) { m_note = v; dataChange(QStringLiteral("NOTE")); }
    QByteArray data() const { return m_data; }
    void setData(const QByteArray &v) { m_data = v; dataChange(QStringLiteral("DATA")); }

private:
    double m_name = 0;
    QString m_note;
    QByteArray m_data;
};

// Only the inherited key: there is nothing to insert.
class Orm_KeyOnly : public KIVO_BaseObject
{
    Q_OBJECT

public:
    Orm_KeyOnly(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}
};

// Class-info naming a column that is not a property, and an unknown role.
class Orm_Ghost : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("GHOST", "DB")
    Q_CLASSINFO("GHOST", "DB_INDEX")
    Q_CLASSINFO("NAME", "DB_SOMETHING")
    Q_PROPERTY(double NAME READ name WRITE setName)

public:
    Orm_Ghost(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

    double name() const { return m_name; }
    void setName(double v) { m_name = v; dataChange(QStringLiteral("NAME")); }

private:
    double m_name = 0;
};

// Declares its own key before the key's column entry.
class Orm_LateKey : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("CODE", "DB_KEY")
    Q_CLASSINFO("CODE", "DB")
    Q_CLASSINFO("LABEL", "DB")
    Q_PROPERTY(qlonglong CODE READ code WRITE setCode)
    Q_PROPERTY(QString LABEL READ label WRITE setLabel)

public:
    Orm_LateKey(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

    qlonglong code() const { return m_code; }
    void setCode(qlonglong v) { m_code = v; dataChange(QStringLiteral("CODE")); }
    QString label() const { return m_label; }
    void setLabel(const QString &v) { m_label = v; dataChange(QStringLiteral("LABEL")); }

private:
    qlonglong m_code = 0;
    QString m_label;
};

// A column named after an SQL keyword: adding it to a table fails, which shows
// that a migration is all or nothing.
class Orm_Reserved : public KIVO_BaseObject
{
    Q_OBJECT
    Q_CLASSINFO("NAME", "DB")
    Q_CLASSINFO("ORDER", "DB")
    Q_PROPERTY(double NAME READ name WRITE setName)
    Q_PROPERTY(int ORDER READ order WRITE setOrder)

public:
    Orm_Reserved(LibKIVO *kivo, QObject *parent) : KIVO_BaseObject(kivo, parent) {}

    double name() const { return m_name; }
    void setName(double v) { m_name = v; dataChange(QStringLiteral("NAME")); }
    int order() const { return m_order; }
    void setOrder(int v) { m_order = v; dataChange(QStringLiteral("ORDER")); }

private:
    double m_name = 0;
    int m_order = 0;
};
