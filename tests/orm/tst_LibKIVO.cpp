// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibKIVO.h"
#include "OrmFixtures.h"
#include "TestEntities.h"
#include "TestSupport.h"

#include <QBitArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace OrmFixtures;

// Registers the pointer type with the meta-type system, so data functions can use it as a column
// type and QFETCH can read it back in the table-driven cases below.
Q_DECLARE_METATYPE(const QMetaObject *)

class tst_LibKIVO : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sqlTypeOfProperty_data();
    void sqlTypeOfProperty();
    void createStatements_data();
    void createStatements();
    void registry_data();
    void registry();

    void openFailures_data();
    void openFailures();
    void destructorReleasesConnection();
    void twoSessionsOnOneFile();
    void reopenReleasesPreviousConnection();

    void registerCreatesSchema();
    void registerAgainChangesNothing();
    void registerAddsMissingColumn();
    void registerKeepsExtraColumn();
    void registerMatchesColumnNamesIgnoringCase();
    void failedMigrationIsRolledBack();
    void failedCreateIsRolledBack();
    void registerOnReadOnlyDatabase();
    void registerInsideCallersTransaction();

    void transactionAndCommit();
    void commitWithoutTransactionLogs();

private:
    // Joins a file name onto the current test's temporary directory; only valid between init() and
    // cleanup(), because cleanup() drops the directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Held by pointer so init() can make a new directory for every test function and data row, and
    // cleanup() can destroy it; QTemporaryDir removes its directory on destruction by default.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_LibKIVO::init()
{
    // init() runs again for each data row, so every row starts in an empty directory and no
    // database file carries over between cases.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_LibKIVO::cleanup()
{
    // Destroys the directory and every database file written in it before the next case starts.
    m_dir.reset();
}

void tst_LibKIVO::sqlTypeOfProperty_data()
{
    // The type travels as an int and is cast back to QVariant::Type when the comparison is made.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sql");
    const QString integer = QStringLiteral("INTEGER");
    // Every integral type, bool and char included, is expected to map to INTEGER.
    QTest::newRow("bool") << int(QMetaType::Bool) << integer;
    QTest::newRow("int") << int(QMetaType::Int) << integer;
    QTest::newRow("uint") << int(QMetaType::UInt) << integer;
    QTest::newRow("qlonglong") << int(QMetaType::LongLong) << integer;
    QTest::newRow("qulonglong") << int(QMetaType::ULongLong) << integer;
    QTest::newRow("long") << int(QMetaType::Long) << integer;
    QTest::newRow("short") << int(QMetaType::Short) << integer;
    QTest::newRow("char") << int(QMetaType::Char) << integer;
    QTest::newRow("ulong") << int(QMetaType::ULong) << integer;
    QTest::newRow("ushort") << int(QMetaType::UShort) << integer;
    QTest::newRow("uchar") << int(QMetaType::UChar) << integer;
    QTest::newRow("double") << int(QMetaType::Double) << QStringLiteral("REAL");
    QTest::newRow("float") << int(QMetaType::Float) << QStringLiteral("REAL");
    QTest::newRow("string") << int(QMetaType::QString) << QStringLiteral("TEXT");
    QTest::newRow("bytearray") << int(QMetaType::QByteArray) << QStringLiteral("BLOB");
    QTest::newRow("bitarray") << int(QMetaType::QBitArray) << QStringLiteral("BLOB");
    // Types the mapping does not handle come back as the literal text NULL, not as an empty
    // string; that text also shows up as a column type in the generated CREATE statements.
    QTest::newRow("signed char is not in the table") << int(QMetaType::SChar) << QStringLiteral("NULL");
    QTest::newRow("date") << int(QMetaType::QDate) << QStringLiteral("NULL");
    QTest::newRow("string list") << int(QMetaType::QStringList) << QStringLiteral("NULL");
    QTest::newRow("invalid") << int(QMetaType::UnknownType) << QStringLiteral("NULL");
    QTest::newRow("user type") << int(QMetaType::User) << QStringLiteral("NULL");
}

void tst_LibKIVO::sqlTypeOfProperty()
{
    QFETCH(int, type);
    QFETCH(QString, sql);
    // No database is opened: the type lookup is expected to work on a bare session.
    LibKIVO kivo;
    QCOMPARE(kivo.getType_SQLite(QVariant::Type(type)), sql);
}

void tst_LibKIVO::createStatements_data()
{
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::addColumn<QStringList>("statements");

    // The comparison is exact, so the spacing (" , " between columns and " );" at the end) is part
    // of what is checked.
    QTest::newRow("survey line annotations")
        << &Data_Line::staticMetaObject
        << QStringList{QStringLiteral("CREATE TABLE Data_Line (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT , NAME REAL "
                                      ", TYPE INTEGER , USE INTEGER , NOTE TEXT , SampleMode INTEGER );"),
                       QStringLiteral("CREATE INDEX IDX_Data_Line_ID_ ON Data_Line ( ID );")};
    // Besides the index on ID, this class is expected to get a second index on its Orm_ParentID
    // column.
    QTest::newRow("every type, lazy columns, parent index")
        << &Orm_Child::staticMetaObject
        << QStringList{QStringLiteral("CREATE TABLE Orm_Child (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT , NAME REAL "
                                      ", NOTE TEXT , COUNT INTEGER , FLAG INTEGER , PAYLOAD BLOB , WAVE BLOB , "
                                      "Orm_ParentID INTEGER );"),
                       QStringLiteral("CREATE INDEX IDX_Orm_Child_ID_ ON Orm_Child ( ID );"),
                       QStringLiteral("CREATE INDEX IDX_Orm_Child_Orm_ParentID_ ON Orm_Child ( Orm_ParentID );")};
    // A column the class declares without a property gets the type NULL and still gets its own
    // index.
    QTest::newRow("column without property, unknown role")
        << &Orm_Ghost::staticMetaObject
        << QStringList{QStringLiteral("CREATE TABLE Orm_Ghost (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT , NAME REAL "
                                      ", GHOST NULL );"),
                       QStringLiteral("CREATE INDEX IDX_Orm_Ghost_ID_ ON Orm_Ghost ( ID );"),
                       QStringLiteral("CREATE INDEX IDX_Orm_Ghost_GHOST_ ON Orm_Ghost ( GHOST );")};
    // A class with nothing but its key still yields a table and the ID index.
    QTest::newRow("key only")
        << &Orm_KeyOnly::staticMetaObject
        << QStringList{QStringLiteral("CREATE TABLE Orm_KeyOnly (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT );"),
                       QStringLiteral("CREATE INDEX IDX_Orm_KeyOnly_ID_ ON Orm_KeyOnly ( ID );")};
}

void tst_LibKIVO::createStatements()
{
    QFETCH(const QMetaObject *, meta);
    QFETCH(QStringList, statements);
    LibKIVO kivo;
    // The table statement comes first and the index statements follow in order; QStringList
    // equality checks both count and order.
    QCOMPARE(kivo.getSQL_Create(*meta), statements);
}

void tst_LibKIVO::registry_data()
{
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("keyType");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("refs");

    // The key ID is reported on its own and left out of the column list; columns keep their
    // declaration order.
    QTest::newRow("child") << &Orm_Child::staticMetaObject << "ID"
                           << "INTEGER"
                           << QStringList{"NAME", "NOTE", "COUNT", "FLAG", "PAYLOAD", "WAVE", "Orm_ParentID"}
                           << QStringList{"REAL", "TEXT", "INTEGER", "INTEGER", "BLOB", "BLOB", "INTEGER"}
                           << QStringList{};
    // The referenced table Orm_Child is listed as a reference and not as a column.
    QTest::newRow("parent with reference") << &Orm_Parent::staticMetaObject << "ID"
                                           << "INTEGER" << QStringList{"NAME", "NOTE"} << QStringList{"REAL", "TEXT"}
                                           << QStringList{"Orm_Child"};
    // A reference is listed even though the class has no property for it.
    QTest::newRow("line: reference without property") << &Data_Line::staticMetaObject << "ID"
                                                      << "INTEGER"
                                                      << QStringList{"NAME", "TYPE", "USE", "NOTE", "SampleMode"}
                                                      << QStringList{"REAL", "INTEGER", "INTEGER", "TEXT", "INTEGER"}
                                                      << QStringList{"Data_Point"};
    // GHOST appears in the CREATE statements but not in the registry, which only lists columns
    // backed by a property.
    QTest::newRow("column without property is ignored") << &Orm_Ghost::staticMetaObject << "ID"
                                                        << "INTEGER" << QStringList{"NAME"} << QStringList{"REAL"}
                                                        << QStringList{};
    // Unlike ID in the other cases, a key named after an existing column stays in the column list
    // as well.
    QTest::newRow("key before its column stays a column") << &Orm_LateKey::staticMetaObject << "CODE"
                                                          << "INTEGER" << QStringList{"CODE", "LABEL"}
                                                          << QStringList{"INTEGER", "TEXT"} << QStringList{};
    // Nothing but the key: all three lists come back empty and the lookups still succeed.
    QTest::newRow("key only") << &Orm_KeyOnly::staticMetaObject << "ID"
                              << "INTEGER" << QStringList{} << QStringList{} << QStringList{};
}

void tst_LibKIVO::registry()
{
    QFETCH(const QMetaObject *, meta);
    QFETCH(QString, key);
    QFETCH(QString, keyType);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, types);
    QFETCH(QStringList, refs);

    LibKIVO kivo;
    // The registry is keyed by the plain class name from the meta object.
    QString className = QString::fromLatin1(meta->className());
    QString gotKey, gotKeyType;
    QList<QString> gotColumns, gotTypes, gotRefs;
    // Every lookup fails before the class is registered.
    QVERIFY(!kivo.GetObject_ID(className, &gotKey, &gotKeyType));
    QVERIFY(!kivo.GetObject_Column(className, &gotColumns, &gotTypes));
    QVERIFY(!kivo.GetObject_RefTable(className, &gotRefs));

    // Twice: a repeated registration rebuilds the entry instead of appending.
    kivo.setDBMaintainTable(*meta);
    // Exact list comparisons follow, so a second registration that appended instead of rebuilding
    // would show duplicated columns.
    kivo.setDBMaintainTable(*meta);

    QVERIFY(kivo.GetObject_ID(className, &gotKey, &gotKeyType));
    QCOMPARE(gotKey, key);
    QCOMPARE(gotKeyType, keyType);
    QVERIFY(kivo.GetObject_Column(className, &gotColumns, &gotTypes));
    QCOMPARE(QStringList(gotColumns), columns);
    QCOMPARE(QStringList(gotTypes), types);
    QVERIFY(kivo.GetObject_RefTable(className, &gotRefs));
    QCOMPARE(QStringList(gotRefs), refs);

    // A failed lookup returns false and leaves the output arguments as they were: gotKey still
    // holds the key from the last successful call.
    QString other = QStringLiteral("Orm_NotRegistered");
    QVERIFY(!kivo.GetObject_ID(other, &gotKey, &gotKeyType));
    QCOMPARE(gotKey, key);
}

void tst_LibKIVO::openFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // null: do not create the file
    QTest::addColumn<bool>("opens");

    // Intermediate directories are not created, so this path cannot be opened.
    QTest::newRow("missing directory") << "no/such/dir/p.OROVA" << QByteArray() << false;
    // Builds 4096 bytes from a fixed formula, so every run writes the same file contents.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 37 + 11) & 0xff);
    QTest::newRow("random bytes") << "noise.OROVA" << noise << false;
    QTest::newRow("text file") << "notes.OROVA" << QByteArray("line,point\n1,2\n") << false;
    // Starts with the text an SQLite file begins with, but ends right after it.
    QTest::newRow("truncated header") << "cut.OROVA" << QByteArray("SQLite format 3") << false;
    // QByteArray("", 0) is empty but not null, so this row writes a zero-length file instead of
    // writing none.
    QTest::newRow("empty file is an empty database") << "empty.OROVA" << QByteArray("", 0) << true;
    QTest::newRow("missing file is created") << "new.OROVA" << QByteArray() << true;
}

void tst_LibKIVO::openFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);

    const QString file = path(fileName);
    // A null array means the file is not created beforehand; an empty one still creates an empty
    // file.
    if (!content.isNull()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    LibKIVO kivo;
    // The return value of SetSQLiteName, the Database() pointer and the Qt connection registry
    // must all agree on whether the open worked.
    QCOMPARE(kivo.SetSQLiteName(file), opens);
    QCOMPARE(kivo.Database() != nullptr, opens);
    QCOMPARE(QSqlDatabase::contains(file), opens);
    if (opens) {
        // The first session on a file uses the file path itself as its connection name.
        QCOMPARE(kivo.ConnectionName(), file);
        QVERIFY(kivo.RegisterObject(Orm_Plain::staticMetaObject));
        // The destructor's debug line is expected when kivo goes out of scope at this return; the
        // expectation has to be set before the message is written.
        QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
        return;
    }
    // Nothing to work on afterwards, and nothing crashes.
    QVERIFY(kivo.ConnectionName().isEmpty());
    // Once the open has failed, registration and transaction() return false and commit() has to
    // return without crashing.
    QVERIFY(!kivo.RegisterObject(Orm_Plain::staticMetaObject));
    QVERIFY(!kivo.transaction());
    kivo.commit();
    // A failed open must leave an existing file byte for byte as it was.
    if (!content.isNull()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

void tst_LibKIVO::destructorReleasesConnection()
{
    const QString file = path(QStringLiteral("p.OROVA"));
    {
        LibKIVO kivo;
        QVERIFY(kivo.SetSQLiteName(file));
        QVERIFY(QSqlDatabase::contains(file));
        // Set before the closing brace, because the destructor writes this message as the scope
        // ends.
        QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    }
    // Destroying the session removes its connection name from QSqlDatabase.
    QVERIFY(!QSqlDatabase::contains(file));
}

void tst_LibKIVO::twoSessionsOnOneFile()
{
    const QString file = path(QStringLiteral("p.OROVA"));
    QScopedPointer<LibKIVO> first(new LibKIVO);
    LibKIVO second;
    QVERIFY(first->SetSQLiteName(file));
    QVERIFY(second.SetSQLiteName(file));
    QCOMPARE(first->ConnectionName(), file);
    // The second session on the same path must not share the first one's name; it gets a different
    // one that still begins with the path.
    QVERIFY(second.ConnectionName() != first->ConnectionName());
    QVERIFY(second.ConnectionName().startsWith(file));

    // The schema made through one connection is visible through the other, and a row inserted by
    // the second can be read by the first.
    QVERIFY(first->RegisterObject(Orm_Plain::staticMetaObject));
    QVERIFY(exec(*second.Database(), QStringLiteral("INSERT INTO Orm_Plain (NAME) VALUES (?)"), {4.5}));
    QCOMPARE(scalar(*first->Database(), QStringLiteral("SELECT NAME FROM Orm_Plain")).toDouble(), 4.5);

    // Closing one session leaves the other's connection working.
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    // Destroying the first session must not close the second session's connection.
    first.reset();
    QVERIFY(!QSqlDatabase::contains(file));
    QVERIFY(QSqlDatabase::contains(second.ConnectionName()));
    QCOMPARE(scalar(*second.Database(), QStringLiteral("SELECT count(*) FROM Orm_Plain")).toInt(), 1);

    // The freed name is taken again by the next session.
    LibKIVO third;
    // With the plain path free again, a new session takes it as its connection name.
    QVERIFY(third.SetSQLiteName(file));
    QCOMPARE(third.ConnectionName(), file);
    // Two more destructor messages are expected at scope end, one each for third and second.
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::reopenReleasesPreviousConnection()
{
    const QString a = path(QStringLiteral("a.OROVA"));
    const QString b = path(QStringLiteral("b.OROVA"));
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(a));
    // Opening a second file closes the connection to the first and takes the new path as the
    // connection name.
    QVERIFY(kivo.SetSQLiteName(b));
    QVERIFY(!QSqlDatabase::contains(a));
    QCOMPARE(kivo.ConnectionName(), b);
    QVERIFY(kivo.RegisterObject(Orm_Plain::staticMetaObject));
    // A failed reopen also drops the connection that was working: Database() becomes null and the
    // name b is unregistered.
    QVERIFY(!kivo.SetSQLiteName(path(QStringLiteral("no/dir/c.OROVA"))));
    QVERIFY(!kivo.Database());
    QVERIFY(!QSqlDatabase::contains(b));
}

void tst_LibKIVO::registerCreatesSchema()
{
    const QString file = path(QStringLiteral("p.OROVA"));
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(file));
    QVERIFY(kivo.RegisterObject(Orm_Child::staticMetaObject));
    QVERIFY(kivo.RegisterObject(Data_Line::staticMetaObject));

    QSqlDatabase db = *kivo.Database();
    // ID comes first, then the properties in declaration order.
    QCOMPARE(tableColumns(db, "Orm_Child"),
             (QStringList{"ID", "NAME", "NOTE", "COUNT", "FLAG", "PAYLOAD", "WAVE", "Orm_ParentID"}));
    QCOMPARE(tableTypes(db, "Orm_Child"),
             (QStringList{"INTEGER", "REAL", "TEXT", "INTEGER", "INTEGER", "BLOB", "BLOB", "INTEGER"}));
    // Both tables get the ID index; only Orm_Child gets the parent-column index.
    QCOMPARE(tableIndexes(db, "Orm_Child"), (QStringList{"IDX_Orm_Child_ID_", "IDX_Orm_Child_Orm_ParentID_"}));
    QCOMPARE(tableIndexes(db, "Data_Line"), QStringList{"IDX_Data_Line_ID_"});
    // sqlite_master stores the statement without its trailing semicolon, so the expected text has
    // none.
    QCOMPARE(scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Data_Line'")).toString(),
             QStringLiteral("CREATE TABLE Data_Line (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT , NAME REAL , "
                            "TYPE INTEGER , USE INTEGER , NOTE TEXT , SampleMode INTEGER )"));
    // The key is the row id and numbers rows automatically.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Orm_Child (NAME) VALUES (1)")));
    // Two inserts without an ID get 1 and 2, which shows that ID is filled in automatically.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Orm_Child (NAME) VALUES (2)")));
    QCOMPARE(toStrings(column(db, QStringLiteral("SELECT ID FROM Orm_Child ORDER BY ID"))), (QStringList{"1", "2"}));
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::registerAgainChangesNothing()
{
    const QString file = path(QStringLiteral("p.OROVA"));
    QStringList before;
    {
        LibKIVO kivo;
        QVERIFY(kivo.SetSQLiteName(file));
        QVERIFY(kivo.RegisterObject(Orm_Child::staticMetaObject));
        before = schema(*kivo.Database());
        // Registering an existing, matching table returns false and changes no schema object.
        QVERIFY(!kivo.RegisterObject(Orm_Child::staticMetaObject));
        QCOMPARE(schema(*kivo.Database()), before);
        QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    }
    // A fresh session on the existing file also reports no change.
    LibKIVO reopened;
    QVERIFY(reopened.SetSQLiteName(file));
    QVERIFY(!reopened.RegisterObject(Orm_Child::staticMetaObject));
    QCOMPARE(schema(*reopened.Database()), before);
    // The registry is filled even though the table was already there.
    QString name = QStringLiteral("Orm_Child");
    QList<QString> columns;
    // A null pointer for the types output is accepted; 7 is the number of Orm_Child columns, the
    // key not counted.
    QVERIFY(reopened.GetObject_Column(name, &columns, nullptr));
    QCOMPARE(columns.size(), 7);
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::registerAddsMissingColumn()
{
    const QString file = path(QStringLiteral("p.OROVA"));
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(file));
    QSqlDatabase db = *kivo.Database();
    // An older file: no COUNT column, NAME stored as text, one column the class
    // no longer knows.
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE Orm_Child (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, NAME TEXT, "
                                    "NOTE TEXT, LEGACY TEXT, FLAG INTEGER, PAYLOAD BLOB, WAVE BLOB, Orm_ParentID INTEGER)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Orm_Child (NAME, NOTE, LEGACY) VALUES (?, ?, ?)"), {"a", "n1", "old"}));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Orm_Child (NAME, NOTE, LEGACY) VALUES (?, ?, ?)"), {"b", "n2", "old2"}));

    // Returns true because the schema had to change.
    QVERIFY(kivo.RegisterObject(Orm_Child::staticMetaObject));

    // The missing COUNT is added at the end; LEGACY, which the class does not know, stays in
    // place.
    QCOMPARE(tableColumns(db, "Orm_Child"),
             (QStringList{"ID", "NAME", "NOTE", "LEGACY", "FLAG", "PAYLOAD", "WAVE", "Orm_ParentID", "COUNT"}));
    // NAME keeps its stored type TEXT; only missing columns are added and existing ones are not
    // converted.
    QCOMPARE(tableTypes(db, "Orm_Child").at(1), QStringLiteral("TEXT"));
    QCOMPARE(tableTypes(db, "Orm_Child").last(), QStringLiteral("INTEGER"));
    // Existing rows keep their values, and the new COUNT column is NULL in every old row.
    QCOMPARE(toStrings(column(db, QStringLiteral("SELECT NOTE || '/' || LEGACY || '/' || typeof(COUNT) FROM Orm_Child "
                                                 "ORDER BY ID"))),
             (QStringList{"n1/old/null", "n2/old2/null"}));
    // Once the column exists, registering again reports no change.
    QVERIFY(!kivo.RegisterObject(Orm_Child::staticMetaObject));
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::registerKeepsExtraColumn()
{
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(path(QStringLiteral("p.OROVA"))));
    QSqlDatabase db = *kivo.Database();
    // The table already has every column the class needs, plus EXTRA at the front.
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE Orm_Plain (ID INTEGER PRIMARY KEY AUTOINCREMENT, EXTRA BLOB, "
                                    "NAME REAL, NOTE TEXT, DATA BLOB)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Orm_Plain (EXTRA, NAME) VALUES (?, ?)"), {QByteArray("\x01\x02", 2), 3.0}));
    const QStringList before = schema(db);

    // Nothing is added, so registration returns false, and EXTRA and its data are kept.
    QVERIFY(!kivo.RegisterObject(Orm_Plain::staticMetaObject));

    QCOMPARE(schema(db), before);
    QCOMPARE(scalar(db, QStringLiteral("SELECT EXTRA FROM Orm_Plain")).toByteArray(), QByteArray("\x01\x02", 2));
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::registerMatchesColumnNamesIgnoringCase()
{
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(path(QStringLiteral("p.OROVA"))));
    QSqlDatabase db = *kivo.Database();
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE Orm_Plain (ID INTEGER PRIMARY KEY AUTOINCREMENT, name REAL, Note TEXT)")));

    // "name" and "Note" are the class's NAME and NOTE for SQLite: only DATA is added.
    QVERIFY(kivo.RegisterObject(Orm_Plain::staticMetaObject));
    // Existing columns keep the case they were created with; the added DATA uses the class's
    // spelling.
    QCOMPARE(tableColumns(db, "Orm_Plain"), (QStringList{"ID", "name", "Note", "DATA"}));
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::failedMigrationIsRolledBack()
{
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(path(QStringLiteral("p.OROVA"))));
    QSqlDatabase db = *kivo.Database();
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE Orm_Reserved (ID INTEGER PRIMARY KEY AUTOINCREMENT)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Orm_Reserved DEFAULT VALUES")));

    // NAME is added first, then ORDER fails: NAME must not stay behind.
    QVERIFY(!kivo.RegisterObject(Orm_Reserved::staticMetaObject));
    QCOMPARE(tableColumns(db, "Orm_Reserved"), QStringList{"ID"});
    // The rollback removes the added column but keeps the row that was already stored.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Orm_Reserved")).toInt(), 1);
    // The session is usable afterwards: no transaction was left open.
    QVERIFY(kivo.transaction());
    kivo.commit();
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::failedCreateIsRolledBack()
{
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(path(QStringLiteral("p.OROVA"))));
    QSqlDatabase db = *kivo.Database();
    // An index of that name already exists on another table: the table statement
    // succeeds, the first index statement fails.
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE Other (ID INTEGER)")));
    // This index name is the one the Orm_Plain registration will try to create.
    QVERIFY(exec(db, QStringLiteral("CREATE INDEX IDX_Orm_Plain_ID_ ON Other ( ID )")));

    // The failing statement is logged along with false; the pattern has to match what
    // RegisterObject writes.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^LibKIVO::RegisterObject\\s+\"CREATE INDEX IDX_Orm_Plain_ID_ ON "
                                                           "Orm_Plain \\( ID \\);\" false")));
    QVERIFY(!kivo.RegisterObject(Orm_Plain::staticMetaObject));
    // The rollback removes Orm_Plain, whose CREATE TABLE had succeeded, so no table of that name
    // is left.
    QVERIFY(tableColumns(db, "Orm_Plain").isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::registerOnReadOnlyDatabase()
{
    const QString file = path(QStringLiteral("p.OROVA"));
    {
        LibKIVO writer;
        QVERIFY(writer.SetSQLiteName(file));
        // A table with only ID and NAME, so Orm_Plain would need NOTE and DATA added later.
        QVERIFY(exec(*writer.Database(), QStringLiteral("CREATE TABLE Orm_Plain (ID INTEGER PRIMARY KEY, NAME REAL)")));
        QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    }
    LibKIVO kivo;
    // The option has to be set before SetSQLiteName so the connection opens read-only.
    kivo.SetConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(kivo.SetSQLiteName(file));
    const QStringList before = schema(*kivo.Database());

    // Creating the missing Orm_Child table fails and the failing statement is logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^LibKIVO::RegisterObject\\s+\"CREATE TABLE Orm_Child")));
    QVERIFY(!kivo.RegisterObject(Orm_Child::staticMetaObject));
    QVERIFY(!kivo.RegisterObject(Orm_Plain::staticMetaObject)); // NOTE and DATA cannot be added
    QCOMPARE(schema(*kivo.Database()), before);
    // The registry is still built, so rows can be read.
    QString name = QStringLiteral("Orm_Plain");
    // Both outputs may be null; the lookup only reports that the class is registered.
    QVERIFY(kivo.GetObject_Column(name, nullptr, nullptr));

    // A read-only connection on a missing file does not open.
    LibKIVO missing;
    missing.SetConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // With the read-only option, a missing file is not created and the open fails.
    QVERIFY(!missing.SetSQLiteName(path(QStringLiteral("absent.OROVA"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("absent.OROVA"))));
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::registerInsideCallersTransaction()
{
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(path(QStringLiteral("p.OROVA"))));
    QSqlDatabase db = *kivo.Database();
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE Work (V INTEGER)")));
    // The caller's transaction is open and already contains one insert.
    QVERIFY(kivo.transaction());
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Work VALUES (1)")));
    // A failing registration inside the caller's transaction leaves the
    // caller's work alone; a succeeding one joins it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^LibKIVO::RegisterObject ")));
    // The failed registration must not roll back the caller's insert, and the next registration
    // still works in the same transaction.
    QVERIFY(!kivo.RegisterObject(Orm_Reserved::staticMetaObject));
    QVERIFY(kivo.RegisterObject(Orm_Plain::staticMetaObject));
    // The caller's single commit stores both the Work row and the Orm_Plain table.
    kivo.commit();
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Work")).toInt(), 1);
    QCOMPARE(tableColumns(db, "Orm_Plain"), (QStringList{"ID", "NAME", "NOTE", "DATA"}));
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::transactionAndCommit()
{
    const QString file = path(QStringLiteral("p.OROVA"));
    LibKIVO kivo;
    // With no database opened yet, a transaction cannot start.
    QVERIFY(!kivo.transaction());
    QVERIFY(kivo.SetSQLiteName(file));
    QVERIFY(kivo.RegisterObject(Orm_Plain::staticMetaObject));
    // A second session on the same file sees only what the first one has committed.
    LibKIVO reader;
    QVERIFY(reader.SetSQLiteName(file));

    QVERIFY(kivo.transaction());
    QVERIFY(exec(*kivo.Database(), QStringLiteral("INSERT INTO Orm_Plain (NAME) VALUES (1)")));
    // The insert is not committed yet, so the reader still counts zero rows.
    QCOMPARE(scalar(*reader.Database(), QStringLiteral("SELECT count(*) FROM Orm_Plain")).toInt(), 0);
    kivo.commit();
    // After the commit the reader sees the row.
    QCOMPARE(scalar(*reader.Database(), QStringLiteral("SELECT count(*) FROM Orm_Plain")).toInt(), 1);
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_LibKIVO::commitWithoutTransactionLogs()
{
    LibKIVO kivo;
    QVERIFY(kivo.SetSQLiteName(path(QStringLiteral("p.OROVA"))));
    // Calling commit() with no open transaction logs this exact line instead of failing silently.
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::commit false");
    kivo.commit();
    // Expected once more for the destructor at scope end.
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

// QTEST_GUILESS_MAIN builds main() with a QCoreApplication, which the SQL module needs, and no
// GUI.
QTEST_GUILESS_MAIN(tst_LibKIVO)
#include "tst_LibKIVO.moc"
