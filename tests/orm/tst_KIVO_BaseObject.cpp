// SPDX-License-Identifier: GPL-3.0-or-later
#include "KIVO_BaseObject.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "OrmFixtures.h"
#include "TestEntities.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace OrmFixtures;

// init gives each test a fresh temporary directory and a session on p.OROVA with five entity
// classes registered. Several tests open a second session on the same file to reach states the
// main session cannot.
class tst_KIVO_BaseObject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeTracking_data();
    void changeTracking();
    void insertTakesNewKey();
    void statementTexts();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void commitWritesNonLazyColumnsOnly();
    void loadedObjectCommitsNothing();
    void updateLoadsLazyColumns();
    void failedCommitStaysModified();
    void insertFailures();
    void updateFailures();
    void childCollectionsResolvedOnce();

private:
    bool openSession(LibKIVO &kivo, const QString &name = QStringLiteral("p.OROVA"));
    // Inserts one Orm_Child row directly and returns its key.
    int insertChild(double name, const QString &note, const QByteArray &payload, const QByteArray &wave, int parent = 0);

    // cleanup resets the session before the directory, so the session is gone before the directory
    // holding its file is removed.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<LibKIVO> m_kivo;
};

void tst_KIVO_BaseObject::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_kivo.reset(new LibKIVO);
    QVERIFY(openSession(*m_kivo));
}

void tst_KIVO_BaseObject::cleanup()
{
    // The session's destructor prints this debug line. Declaring it here keeps it from counting as
    // unexpected output, and QtTest reports it if it never arrives.
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    m_kivo.reset();
    m_dir.reset();
}

// This returns false only when the file cannot be set. RegisterObject results are not checked
// here, so a class that fails to register shows up in the tests themselves.
bool tst_KIVO_BaseObject::openSession(LibKIVO &kivo, const QString &name)
{
    if (!kivo.SetSQLiteName(m_dir->filePath(name)))
        return false;
    kivo.RegisterObject(Orm_Child::staticMetaObject);
    kivo.RegisterObject(Orm_Parent::staticMetaObject);
    kivo.RegisterObject(Orm_Plain::staticMetaObject);
    kivo.RegisterObject(Data_Line::staticMetaObject);
    kivo.RegisterObject(Orm_KeyOnly::staticMetaObject);
    return true;
}

int tst_KIVO_BaseObject::insertChild(double name, const QString &note, const QByteArray &payload, const QByteArray &wave,
                                     int parent)
{
    // The row is written with plain SQL on the session's own connection, bypassing the object
    // layer, so it looks like a row stored by earlier use.
    QSqlDatabase db = *m_kivo->Database();
    exec(db, QStringLiteral("INSERT INTO Orm_Child (NAME, NOTE, COUNT, FLAG, PAYLOAD, WAVE, Orm_ParentID) "
                            "VALUES (?, ?, 5, 1, ?, ?, ?)"),
         {name, note, payload, wave, parent});
    // max(ID) is the row just inserted, because rows are added one at a time on this single
    // connection.
    return scalar(db, QStringLiteral("SELECT max(ID) FROM Orm_Child")).toInt();
}

void tst_KIVO_BaseObject::changeTracking_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<QString>("action"); // write:<property>, reset:<property> or read:<property>
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("lazyLoaded");

    // A detached object never marks itself modified, whether the column is a lazy one or not.
    QTest::newRow("detached write") << "Orm_Child" << false << "write:NAME" << false << false;
    QTest::newRow("detached lazy write") << "Orm_Child" << false << "write:PAYLOAD" << false << false;
    QTest::newRow("attached write") << "Orm_Child" << true << "write:NAME" << true << false;
    // Writing a lazy column marks the object modified and also sets the lazy-loaded flag, which
    // later makes commits include the lazy columns.
    QTest::newRow("attached lazy write") << "Orm_Child" << true << "write:WAVE" << true << true;
    QTest::newRow("attached parent key write") << "Orm_Child" << true << "write:Orm_ParentID" << true << false;
    // Writing the key on an attached object marks nothing; the key does not count as row data.
    QTest::newRow("attached key write") << "Orm_Child" << true << "write:ID" << false << false;
    QTest::newRow("attached read") << "Orm_Child" << true << "read:NOTE" << false << false;
    // Resetting a property back to 0 marks nothing, while the next row shows that a write to the
    // same property does mark it.
    QTest::newRow("attached reset") << "Data_Line" << true << "reset:SampleMode" << false << false;
    QTest::newRow("attached write of resettable") << "Data_Line" << true << "write:SampleMode" << true << false;
    // Orm_Ghost is never registered: it still reports attached, but a write marks nothing.
    QTest::newRow("class not registered") << "Orm_Ghost" << true << "write:NAME" << false << false;
}

void tst_KIVO_BaseObject::changeTracking()
{
    QFETCH(QString, className);
    QFETCH(bool, attach);
    QFETCH(QString, action);
    QFETCH(bool, modified);
    QFETCH(bool, lazyLoaded);

    QScopedPointer<KIVO_BaseObject> object;
    if (className == QLatin1String("Orm_Child"))
        object.reset(new Orm_Child(m_kivo.data(), nullptr));
    else if (className == QLatin1String("Data_Line"))
        object.reset(new Data_Line(m_kivo.data(), nullptr));
    else
        object.reset(new Orm_Ghost(m_kivo.data(), nullptr));

    // An action such as "write:WAVE" splits into kind "write" and property "WAVE".
    const QString kind = action.section(QLatin1Char(':'), 0, 0);
    const QByteArray property = action.section(QLatin1Char(':'), 1).toLatin1();
    const QMetaProperty meta = object->metaObject()->property(object->metaObject()->indexOfProperty(property));
    QVERIFY(meta.isValid());
    // A value to reset, set before attaching so that it marks nothing.
    if (kind == QLatin1String("reset"))
        QVERIFY(meta.write(object.data(), 3));

    // The lists describe the Orm_Child table, and select is columns minus the lazy PAYLOAD and
    // WAVE. The same lists are passed for every class, Data_Line included.
    QStringList columns{"ID", "NAME", "NOTE", "COUNT", "FLAG", "PAYLOAD", "WAVE", "Orm_ParentID"};
    QStringList lazy{"PAYLOAD", "WAVE"};
    QStringList select{"ID", "NAME", "NOTE", "COUNT", "FLAG", "Orm_ParentID"};
    if (attach)
        object->db_localinfo(&columns, &select, &lazy);
    QCOMPARE(object->isAttached(), attach);
    // Attaching alone leaves the object unmodified, even after the setup write made for reset
    // rows.
    QVERIFY(!object->isModified());

    if (kind == QLatin1String("write")) {
        // Byte-array properties get "z" and all others get 7, and reading the property back must
        // give an equal value.
        const QVariant value = meta.type() == QVariant::ByteArray ? QVariant(QByteArray("z")) : QVariant(7);
        QVERIFY(meta.write(object.data(), value));
        QCOMPARE(meta.read(object.data()), value);
    } else if (kind == QLatin1String("reset")) {
        // reset takes the property from the 3 written before attaching back to 0.
        QVERIFY(meta.reset(object.data()));
        QCOMPARE(meta.read(object.data()).toInt(), 0);
    } else {
        // A plain read must not count as a change.
        meta.read(object.data());
    }
    QCOMPARE(object->isModified(), modified);
    QCOMPARE(object->isLazyLoaded(), lazyLoaded);
}

void tst_KIVO_BaseObject::insertTakesNewKey()
{
    QSqlDatabase db = *m_kivo->Database();
    Orm_Child first(m_kivo.data(), nullptr);
    first.setName(2.5);
    first.setNote(QStringLiteral("first"));
    first.setCount(12345678901LL);
    first.setFlag(true);
    first.setPayload(QByteArray("\x00\xff", 2));
    // db_new inserts the row and writes the new key back into the object, which is 1 on the empty
    // table, and leaves it unmodified.
    first.db_new();
    QCOMPARE(first.id(), 1);
    QVERIFY(!first.isModified());

    Orm_Child second(m_kivo.data(), nullptr);
    // An object with nothing set still inserts and takes the next key.
    second.db_new();
    QCOMPARE(second.id(), 2);

    // The dump shows what each value becomes in the file. COUNT keeps all of 12345678901, which
    // needs more than 32 bits. An unset payload is stored empty, an unset WAVE is still typed
    // blob, and an unset parent key is stored as -1.
    QCOMPARE(toStrings(column(db, QStringLiteral("SELECT ID || '|' || NAME || '|' || NOTE || '|' || COUNT || '|' || FLAG || "
                                                 "'|' || hex(PAYLOAD) || '|' || typeof(WAVE) || '|' || Orm_ParentID "
                                                 "FROM Orm_Child ORDER BY ID"))),
             (QStringList{"1|2.5|first|12345678901|1|00FF|blob|-1", "2|0.0||0|0||blob|-1"}));
}

void tst_KIVO_BaseObject::statementTexts()
{
    Orm_Child child(m_kivo.data(), nullptr);
    child.setName(2.5);
    // The note combines a single quote, a percent sign and a %1 marker. The expected text shows
    // the quote doubled inside the literal and the %1 left alone, with no argument substitution.
    child.setNote(QStringLiteral("it's 100% \"%1\""));
    child.setCount(12345678901LL);
    child.setFlag(true);
    child.setPayload(QByteArray("\x00\xab", 2));
    child.setParentId(7);
    // Unattached, the insert lists every column including both blobs. The bool is written as true,
    // and blobs are written as hex literals, so the unset WAVE becomes x''.
    QCOMPARE(child.getSQl_Insert(),
             QStringLiteral("INSERT INTO Orm_Child (NAME, NOTE, COUNT, FLAG, PAYLOAD, WAVE, Orm_ParentID) VALUES (2.5, "
                            "'it''s 100% \"%1\"', 12345678901, true, x'00ab', x'', 7)"));
    // The update keys its WHERE on the ID just set, 17.
    child.setID(17);
    QCOMPARE(child.getSQL_Commit(),
             QStringLiteral("UPDATE Orm_Child SET NAME = 2.5, NOTE = 'it''s 100% \"%1\"', COUNT = 12345678901, FLAG = "
                            "true, PAYLOAD = x'00ab', WAVE = x'', Orm_ParentID = 7 WHERE ID = 17"));

    // Attached: the lazy columns are read on demand and written only once loaded.
    QStringList columns{"ID", "NAME", "NOTE", "COUNT", "FLAG", "PAYLOAD", "WAVE", "Orm_ParentID"};
    QStringList lazy{"PAYLOAD", "WAVE"};
    QStringList select{"ID", "NAME", "NOTE", "COUNT", "FLAG", "Orm_ParentID"};
    // Once attached, the object reads its lazy columns with a separate statement, and the commit
    // leaves PAYLOAD and WAVE out because neither has been loaded or written.
    child.db_localinfo(&columns, &select, &lazy);
    // GetOnUse selects exactly the lazy columns, and only for this row's key.
    QCOMPARE(child.getSQL_GetOnUse(), QStringLiteral("SELECT PAYLOAD, WAVE FROM Orm_Child WHERE ID = 17"));
    QCOMPARE(child.getSQL_Commit(),
             QStringLiteral("UPDATE Orm_Child SET NAME = 2.5, NOTE = 'it''s 100% \"%1\"', COUNT = 12345678901, FLAG = "
                            "true, Orm_ParentID = 7 WHERE ID = 17"));
    // Writing WAVE sets the lazy-loaded state, so the commit now carries both lazy columns,
    // including the payload set earlier.
    child.setWave(QByteArray("\x01", 1));
    QVERIFY(child.getSQL_Commit().contains(QStringLiteral("PAYLOAD = x'00ab', WAVE = x'01', ")));
}

void tst_KIVO_BaseObject::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QByteArray>("data");

    // Every byte value from 0 to 255, once each.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    // A 70009-byte blob with varying bytes, so its hex literal in a statement runs to 140018
    // characters.
    QByteArray large(70009, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 131) % 256);

    QTest::newRow("single quotes") << "O'Brien's ''line''" << QByteArray("'", 1);
    QTest::newRow("placeholders") << "%1 %2 %L1 %%1 100%" << QByteArray("%1%2", 4);
    QTest::newRow("bind markers") << "?, :NAME, @x, $y" << QByteArray("?", 1);
    // Text that looks like the end of a statement must come back as plain text, and the check at
    // the end of the test confirms Orm_Plain still exists.
    QTest::newRow("statement inside") << "'); DROP TABLE Orm_Plain; --" << QByteArray("'); --", 6);
    QTest::newRow("blob literal text") << "x'00ff'" << QByteArray("x'00'", 5);
    QTest::newRow("unicode") << QString::fromUtf8("工程 Ω \u00e9 \xf0\x9f\x93\x88") << allBytes;
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\rd\\e\"") << QByteArray("\x00\x00\x00", 3);
    // An empty note and an empty blob must also round-trip, with DATA still typed blob.
    QTest::newRow("empty") << "" << QByteArray("", 0);
    QTest::newRow("large blob") << "large" << large;
}

void tst_KIVO_BaseObject::valuesRoundTrip()
{
    QFETCH(QString, note);
    QFETCH(QByteArray, data);
    QSqlDatabase db = *m_kivo->Database();

    // Insert, then write the same values with an update onto a row that held others.
    Orm_Plain inserted(m_kivo.data(), nullptr);
    inserted.setNote(note);
    inserted.setData(data);
    // The first key on an empty table is 1, and it is the only row the collection below will find.
    inserted.db_new();
    QCOMPARE(inserted.id(), 1);
    {
        KIVO_Collection<Orm_Plain> rows(m_kivo.data());
        QCOMPARE(rows.count(), 1);
        Orm_Plain *row = rows.at(0);
        QVERIFY(row);
        QCOMPARE(row->note(), note);
        QCOMPARE(row->data(), data);
        // Committing other values first and then the originals makes the second commit rewrite the
        // row, so the update path is checked as well as the insert.
        row->setNote(QStringLiteral("other"));
        row->setData(QByteArray("other"));
        row->commit();
        row->setNote(note);
        row->setData(data);
        row->commit();
        QVERIFY(!row->isModified());
    }
    const QString typeSql = QStringLiteral("SELECT typeof(NOTE) || ' ' || typeof(DATA) || ' ' || length(DATA) FROM Orm_Plain");
    // typeof confirms the values were stored as text and blob rather than converted, and length
    // must equal the byte count, e.g. "text blob 256" for the unicode row.
    QCOMPARE(scalar(db, typeSql).toString(), QStringLiteral("text blob %1").arg(data.size()));
    QCOMPARE(scalar(db, QStringLiteral("SELECT NOTE FROM Orm_Plain")).toString(), note);
    QCOMPARE(scalar(db, QStringLiteral("SELECT hex(DATA) FROM Orm_Plain")).toString(),
             QString::fromLatin1(data.toHex().toUpper()));
    // The table still exists, so no part of any note ran as a statement.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Orm_Plain'")).toInt(), 1);
}

void tst_KIVO_BaseObject::commitWritesNonLazyColumnsOnly()
{
    QSqlDatabase db = *m_kivo->Database();
    insertChild(1.0, QStringLiteral("a"), QByteArray("payload"), QByteArray("wave"));
    KIVO_Collection<Orm_Child> rows(m_kivo.data());
    Orm_Child *child = rows.at(0);
    QVERIFY(child);
    // Loaded through a collection, the object has not read its lazy payload yet.
    QVERIFY(child->payload().isEmpty());

    child->setName(9.0);
    QVERIFY(child->isModified());
    child->commit();
    QVERIFY(!child->isModified());
    // The commit left the lazy columns alone: the file keeps "payload" and "wave" even though the
    // object holds empty values for them.
    QCOMPARE(toStrings(column(db, QStringLiteral("SELECT NAME || '|' || NOTE || '|' || PAYLOAD || '|' || WAVE FROM "
                                                 "Orm_Child"))),
             QStringList{"9.0|a|payload|wave"});

    // Setting one lazy column makes the object write all of them.
    child->setWave(QByteArray("new wave"));
    QVERIFY(child->isLazyLoaded());
    child->commit();
    // Both lazy columns are now written. PAYLOAD takes the object's empty value as a zero-length
    // blob, replacing "payload" in the file.
    QCOMPARE(toStrings(column(db, QStringLiteral("SELECT typeof(PAYLOAD) || '|' || length(PAYLOAD) || '|' || WAVE FROM "
                                                 "Orm_Child"))),
             QStringList{"blob|0|new wave"});
    // The flag stays set after commit, so later commits keep writing the lazy columns.
    QVERIFY(child->isLazyLoaded());
}

void tst_KIVO_BaseObject::loadedObjectCommitsNothing()
{
    QSqlDatabase db = *m_kivo->Database();
    insertChild(1.0, QStringLiteral("a"), QByteArray(), QByteArray());
    KIVO_Collection<Orm_Child> rows(m_kivo.data());
    Orm_Child *child = rows.at(0);
    QVERIFY(child);
    QVERIFY(!child->isModified());
    // The outside change survives only if commit writes nothing for an object that has no changes.
    QVERIFY(exec(db, QStringLiteral("UPDATE Orm_Child SET NOTE = 'changed elsewhere'")));
    child->commit();
    QCOMPARE(scalar(db, QStringLiteral("SELECT NOTE FROM Orm_Child")).toString(), QStringLiteral("changed elsewhere"));
    // A key change alone is not a change of the row either.
    child->setID(child->id());
    child->commit();
    QCOMPARE(scalar(db, QStringLiteral("SELECT NOTE FROM Orm_Child")).toString(), QStringLiteral("changed elsewhere"));
}

void tst_KIVO_BaseObject::updateLoadsLazyColumns()
{
    QSqlDatabase db = *m_kivo->Database();
    insertChild(1.0, QStringLiteral("a"), QByteArray("first payload"), QByteArray("\x00\x01", 2));
    insertChild(2.0, QStringLiteral("b"), QByteArray("second payload"), QByteArray());
    KIVO_Collection<Orm_Child> rows(m_kivo.data());
    Orm_Child *second = rows.at(1);
    QVERIFY(second);
    QVERIFY(second->payload().isEmpty());

    // update runs the lazy select for this row's key and fills in its lazy properties.
    second->update();
    QCOMPARE(second->payload(), QByteArray("second payload"));
    // The empty WAVE stored for this row loads as an empty array.
    QVERIFY(second->wave().isEmpty());
    QVERIFY(second->isLazyLoaded());
    // Only the row asked for was read.
    QVERIFY(rows.at(0)->payload().isEmpty());

    // The loaded values are written back with the others.
    second->setNote(QStringLiteral("b2"));
    second->commit();
    // Both rows keep a blob-typed WAVE. The loaded values went back with the new note, and the
    // first row, never loaded, is untouched.
    QCOMPARE(toStrings(column(db, QStringLiteral("SELECT NOTE || '|' || PAYLOAD || '|' || typeof(WAVE) FROM Orm_Child "
                                                 "ORDER BY ID"))),
             (QStringList{"a|first payload|blob", "b2|second payload|blob"}));
}

void tst_KIVO_BaseObject::failedCommitStaysModified()
{
    QSqlDatabase db = *m_kivo->Database();
    insertChild(1.0, QStringLiteral("a"), QByteArray(), QByteArray());
    KIVO_Collection<Orm_Child> rows(m_kivo.data());
    Orm_Child *child = rows.at(0);
    QVERIFY(child);
    child->setNote(QStringLiteral("kept"));

    // Renaming the table makes the next update fail without touching the row.
    QVERIFY(exec(db, QStringLiteral("ALTER TABLE Orm_Child RENAME TO Orm_Child_away")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^KIVO_BaseObject::commit false \"no such table")));
    child->commit();
    // A failed commit keeps the modified flag, so the same change can be committed again once the
    // table is back.
    QVERIFY(child->isModified());

    QVERIFY(exec(db, QStringLiteral("ALTER TABLE Orm_Child_away RENAME TO Orm_Child")));
    child->commit();
    // The retry writes the note and clears the flag.
    QVERIFY(!child->isModified());
    QCOMPARE(scalar(db, QStringLiteral("SELECT NOTE FROM Orm_Child")).toString(), QStringLiteral("kept"));
}

void tst_KIVO_BaseObject::insertFailures()
{
    QSqlDatabase db = *m_kivo->Database();

    Orm_KeyOnly keyOnly(m_kivo.data(), nullptr);
    // For Orm_KeyOnly the column lookup succeeds, as the debug line says, yet db_new inserts no
    // row and leaves the key at 0.
    QTest::ignoreMessage(QtDebugMsg, "KIVO_BaseObject::getSQl_Insert GetObject_Column true");
    keyOnly.db_new();
    QCOMPARE(keyOnly.id(), 0);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Orm_KeyOnly")).toInt(), 0);

    Orm_Ghost unregistered(m_kivo.data(), nullptr);
    // For a class never registered, the column lookup itself fails and nothing is inserted.
    QTest::ignoreMessage(QtDebugMsg, "KIVO_BaseObject::getSQl_Insert GetObject_Column false");
    unregistered.db_new();
    QCOMPARE(unregistered.id(), 0);

    // A read-only database refuses the insert; the key stays 0.
    LibKIVO readOnly;
    // A second session opens the same file read-only and registers only Orm_Plain.
    readOnly.SetConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(readOnly.SetSQLiteName(m_dir->filePath(QStringLiteral("p.OROVA"))));
    readOnly.RegisterObject(Orm_Plain::staticMetaObject);
    Orm_Plain plain(&readOnly, nullptr);
    plain.setNote(QStringLiteral("x"));
    // The statement is built from the object (the unset NAME as 0, the unset DATA as x''), and the
    // driver refuses it with a read-only error.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^KIVO_BaseObject::db_new \"INSERT INTO Orm_Plain \\(NAME, NOTE, "
                                                           "DATA\\) VALUES \\(0, 'x', x''\\)\" false \"attempt to write a "
                                                           "readonly database\"")));
    plain.db_new();
    QCOMPARE(plain.id(), 0);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM Orm_Plain")).toInt(), 0);
    // readOnly is a local, so its destructor runs when this function returns and prints this line
    // in addition to the one cleanup expects.
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_KIVO_BaseObject::updateFailures()
{
    insertChild(1.0, QStringLiteral("a"), QByteArray("payload"), QByteArray());
    QStringList columns{"ID", "NAME", "NOTE", "COUNT", "FLAG", "PAYLOAD", "WAVE", "Orm_ParentID"};
    QStringList lazy{"PAYLOAD", "WAVE"};
    QStringList select{"ID", "NAME", "NOTE", "COUNT", "FLAG", "Orm_ParentID"};

    // A session on which the class was never registered.
    LibKIVO bare;
    QVERIFY(bare.SetSQLiteName(m_dir->filePath(QStringLiteral("p.OROVA"))));
    Orm_Child child(&bare, nullptr);
    child.setID(1);
    child.db_localinfo(&columns, &select, &lazy);
    // The ID lookup for Orm_Child fails on bare, so GetOnUse yields an empty statement and update
    // logs that empty text as failed.
    QTest::ignoreMessage(QtDebugMsg, "KIVO_BaseObject::getSQL_GetOnUse GetObject_ID \"Orm_Child\" false");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^KIVO_BaseObject::update \"\" false")));
    child.update();
    QVERIFY(child.payload().isEmpty());
    // Nothing was loaded, so the lazy flag stays clear.
    QVERIFY(!child.isLazyLoaded());
    QTest::ignoreMessage(QtDebugMsg, "KIVO_BaseObject::getSQL_Commit GetObject_Column false");
    // getSQL_Commit returns an empty string when the session does not know the class.
    QCOMPARE(child.getSQL_Commit(), QString());

    // The table is gone: properties and flags stay as they were.
    QVERIFY(exec(*m_kivo->Database(), QStringLiteral("DROP TABLE Orm_Child")));
    Orm_Child orphan(m_kivo.data(), nullptr);
    orphan.setID(1);
    orphan.db_localinfo(&columns, &select, &lazy);
    orphan.setNote(QStringLiteral("mine"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^KIVO_BaseObject::update \"SELECT PAYLOAD, WAVE FROM "
                                                                       "Orm_Child WHERE ID = 1\" false \"no such table")));
    orphan.update();
    QVERIFY(orphan.payload().isEmpty());
    // The note written before the failed update is kept.
    QCOMPARE(orphan.note(), QStringLiteral("mine"));
    QVERIFY(!orphan.isLazyLoaded());
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

void tst_KIVO_BaseObject::childCollectionsResolvedOnce()
{
    QSqlDatabase db = *m_kivo->Database();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Orm_Parent (NAME) VALUES (1)")));
    insertChild(1.0, QStringLiteral("a"), QByteArray(), QByteArray(), 1);
    insertChild(2.0, QStringLiteral("b"), QByteArray(), QByteArray(), 1);

    KIVO_Collection<Orm_Parent> parents(m_kivo.data());
    Orm_Parent *parent = parents.at(0);
    QVERIFY(parent);
    // resetCount stays 0 until children() is first called, then becomes 1, and the collection it
    // returns holds the parent's two children.
    QCOMPARE(parent->resetCount(), 0);
    KIVO_Collection<Orm_Child> *children = parent->children();
    QCOMPARE(parent->resetCount(), 1);
    QVERIFY(children);
    QCOMPARE(children->count(), 2);
    // db_ref after the collection exists neither rebuilds it nor changes the pointer.
    parent->db_ref();
    QCOMPARE(parent->children(), children);
    QCOMPARE(parent->resetCount(), 1);

    // Unregistered at the first call: no reference is known, and none is
    // created later either.
    LibKIVO bare;
    QVERIFY(bare.SetSQLiteName(m_dir->filePath(QStringLiteral("p.OROVA"))));
    Orm_Parent early(&bare, nullptr);
    early.db_ref();
    QCOMPARE(early.resetCount(), 0);
    bare.RegisterObject(Orm_Parent::staticMetaObject);
    // The second db_ref, after registration, still builds nothing.
    early.db_ref();
    QCOMPARE(early.resetCount(), 0);
    QCOMPARE(early.children(), nullptr);
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

QTEST_GUILESS_MAIN(tst_KIVO_BaseObject)
#include "tst_KIVO_BaseObject.moc"
