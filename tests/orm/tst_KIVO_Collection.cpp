// SPDX-License-Identifier: GPL-3.0-or-later
#include "KIVO_Collection.h"
#include "OrmFixtures.h"
#include "TestEntities.h"
#include "TestSupport.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

using namespace OrmFixtures;

// As in the object tests, every test starts from a fresh file, here with Orm_Parent, Orm_Child and
// Orm_Plain registered. Rows are inserted with plain SQL before a collection reads them.
class tst_KIVO_Collection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsStoredRowsExactly();
    void selectsEveryColumnWithoutLazyOnes();
    void referenceSelectsOwnChildren();
    void referenceWithoutChildren();
    void referenceValueIsNotSqlText();
    void positions_data();
    void positions();
    void iteratesInRowOrder_data();
    void iteratesInRowOrder();
    void iteratorsServeAlgorithms();
    void iterationFollowsReload();
    void setOrderBySortsAndReloads();
    void clearFilterLoadsWholeTable();
    void appendOnEmptyTable();
    void appendToReference();
    void childTreeIsReleased();
    void missingTableIsEmpty();
    void failedSelectKeepsCount();
    void unopenedSessionIsEmpty();
    void readOnlyDatabase();

private:
    // This returns a copy of the QSqlDatabase handle, which refers to the session's connection.
    QSqlDatabase db() { return *m_kivo->Database(); }
    void addParent(double name);
    void addChild(int parent, double name, const QString &note, qlonglong count = 0, const QByteArray &payload = {});

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<LibKIVO> m_kivo;
};

void tst_KIVO_Collection::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_kivo.reset(new LibKIVO);
    QVERIFY(m_kivo->SetSQLiteName(m_dir->filePath(QStringLiteral("p.OROVA"))));
    QVERIFY(m_kivo->RegisterObject(Orm_Parent::staticMetaObject));
    QVERIFY(m_kivo->RegisterObject(Orm_Child::staticMetaObject));
    QVERIFY(m_kivo->RegisterObject(Orm_Plain::staticMetaObject));
}

void tst_KIVO_Collection::cleanup()
{
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
    m_kivo.reset();
    m_dir.reset();
}

void tst_KIVO_Collection::addParent(double name)
{
    QVERIFY(exec(db(), QStringLiteral("INSERT INTO Orm_Parent (NAME, NOTE) VALUES (?, '')"), {name}));
}

void tst_KIVO_Collection::addChild(int parent, double name, const QString &note, qlonglong count,
                                   const QByteArray &payload)
{
    // PAYLOAD and WAVE get the same bytes, so either lazy column can be checked against one
    // expected value.
    QVERIFY(exec(db(),
                 QStringLiteral("INSERT INTO Orm_Child (NAME, NOTE, COUNT, FLAG, PAYLOAD, WAVE, Orm_ParentID) "
                                "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                 {name, note, count, payload, payload, parent}));
}

void tst_KIVO_Collection::loadsStoredRowsExactly()
{
    // The values sit at precision limits. -9007199254740993 is one past 2^53, the largest range in
    // which a double holds every integer exactly, so reading it through a double would change it.
    addChild(4, -1234.5678e-9, QStringLiteral("it's %1 工程"), -9007199254740993LL, QByteArray("lazy"));
    // This row sets only NAME, so every other column is NULL.
    QVERIFY(exec(db(), QStringLiteral("INSERT INTO Orm_Child (NAME) VALUES (7.25)")));

    KIVO_Collection<Orm_Child> rows(m_kivo.data());
    QCOMPARE(rows.count(), 2);
    Orm_Child *first = rows.at(0);
    QVERIFY(first);
    QCOMPARE(first->id(), 1);
    QCOMPARE(first->name(), -1234.5678e-9);
    QCOMPARE(first->note(), QStringLiteral("it's %1 工程"));
    QCOMPARE(first->count(), -9007199254740993LL);
    QCOMPARE(first->flag(), true);
    QCOMPARE(first->parentId(), 4);
    // Lazily loaded columns stay out until asked for.
    QVERIFY(first->payload().isEmpty());
    QVERIFY(first->wave().isEmpty());
    QVERIFY(!first->isModified());
    QVERIFY(first->isAttached());
    // update fills both lazy columns, which addChild gave the same bytes.
    first->update();
    QCOMPARE(first->payload(), QByteArray("lazy"));
    QCOMPARE(first->wave(), QByteArray("lazy"));

    // NULL columns (rows older than the column) leave the initial values.
    Orm_Child *second = rows.at(1);
    QVERIFY(second);
    QCOMPARE(second->id(), 2);
    QCOMPARE(second->name(), 7.25);
    // The NULL parent key leaves -1, the same value an unsaved object carries.
    QCOMPARE(second->parentId(), -1);
    QCOMPARE(second->note(), QString());
    QVERIFY(!second->isModified());
}

void tst_KIVO_Collection::selectsEveryColumnWithoutLazyOnes()
{
    const QByteArray blob("\x00\x01\x02\xff", 4);
    QVERIFY(exec(db(), QStringLiteral("INSERT INTO Orm_Plain (NAME, NOTE, DATA) VALUES (?, ?, ?)"), {1.5, "n", blob}));
    KIVO_Collection<Orm_Plain> rows(m_kivo.data());
    QCOMPARE(rows.count(), 1);
    QVERIFY(rows.at(0));
    QCOMPARE(rows.at(0)->data(), blob);
    QCOMPARE(rows.at(0)->note(), QStringLiteral("n"));
}

void tst_KIVO_Collection::referenceSelectsOwnChildren()
{
    addChild(1, 10, QStringLiteral("a"));
    addChild(2, 20, QStringLiteral("b"));
    addChild(1, 11, QStringLiteral("c"));
    addChild(12, 30, QStringLiteral("d")); // "1" must not match 12

    KIVO_Collection<Orm_Child> children(m_kivo.data(), QStringLiteral("Orm_ParentID"), QStringLiteral("1"));
    QCOMPARE(children.count(), 2);
    QStringList notes;
    for (int i = 0; i < children.count(); ++i) {
        Orm_Child *child = children.at(i);
        QVERIFY(child);
        QCOMPARE(child->parentId(), 1);
        notes << child->note();
    }
    QCOMPARE(notes, (QStringList{"a", "c"}));
}

void tst_KIVO_Collection::referenceWithoutChildren()
{
    addChild(1, 10, QStringLiteral("a"));
    KIVO_Collection<Orm_Child> children(m_kivo.data(), QStringLiteral("Orm_ParentID"), QStringLiteral("2"));
    QCOMPARE(children.count(), 0);
    // An index into an empty collection gives null.
    QCOMPARE(children.at(0), nullptr);
}

void tst_KIVO_Collection::referenceValueIsNotSqlText()
{
    addChild(1, 10, QStringLiteral("a"));
    addChild(2, 20, QStringLiteral("b"));
    // The filter text is compared as a value, so it matches no parent key and returns no rows, not
    // every row.
    KIVO_Collection<Orm_Child> children(m_kivo.data(), QStringLiteral("Orm_ParentID"), QStringLiteral("1 OR 1 = 1"));
    QCOMPARE(children.count(), 0);
}

void tst_KIVO_Collection::positions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("end");
    QTest::newRow("first") << 0 << false;
    QTest::newRow("last") << 2 << false;
    // An index of -1, the count itself, or anything past it gives null.
    QTest::newRow("negative") << -1 << true;
    QTest::newRow("count") << 3 << true;
    QTest::newRow("far beyond") << 1000 << true;
}

void tst_KIVO_Collection::positions()
{
    QFETCH(int, index);
    QFETCH(bool, end);
    for (int i = 0; i < 3; ++i)
        addChild(1, i, QString::number(i));
    KIVO_Collection<Orm_Child> rows(m_kivo.data());
    Orm_Child *row = rows.at(index);
    QCOMPARE(row == nullptr, end);
    if (!end)
        QCOMPARE(row->note(), QString::number(index));
}

void tst_KIVO_Collection::iteratesInRowOrder_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("empty") << QStringList();
    QTest::newRow("one") << QStringList{"a"};
    QTest::newRow("many") << QStringList{"a", "b", "c", "d"};
}

void tst_KIVO_Collection::iteratesInRowOrder()
{
    QFETCH(QStringList, notes);
    for (int i = 0; i < notes.size(); ++i)
        addChild(1, i, notes.at(i));
    // A row under parent 2 checks that the filter really excludes rows.
    addChild(2, 99, QStringLiteral("other parent"));
    KIVO_Collection<Orm_Child> children(m_kivo.data(), QStringLiteral("Orm_ParentID"), QStringLiteral("1"));

    QStringList walked;
    int index = 0;
    for (Orm_Child *child : children) {
        // The same objects the positions hand out, in the same order.
        QCOMPARE(child, children.at(index++));
        walked << child->note();
    }
    QCOMPARE(walked, notes);
    QCOMPARE(children.isEmpty(), notes.isEmpty());
    // Walking from begin to end covers exactly count() objects.
    QCOMPARE(int(std::distance(children.begin(), children.end())), children.count());
}

void tst_KIVO_Collection::iteratorsServeAlgorithms()
{
    addChild(1, 1, QStringLiteral("a"), 5);
    addChild(1, 2, QStringLiteral("b"), 7);
    addChild(1, 3, QStringLiteral("c"), 5);
    KIVO_Collection<Orm_Child> rows(m_kivo.data());

    // The iterators work with standard algorithms such as find_if, count_if and none_of.
    const auto found = std::find_if(rows.begin(), rows.end(), [](const Orm_Child *c) { return c->count() == 7; });
    QVERIFY(found != rows.end());
    QCOMPARE((*found)->note(), QStringLiteral("b"));
    QCOMPARE(int(std::count_if(rows.begin(), rows.end(), [](const Orm_Child *c) { return c->count() == 5; })), 2);
    QVERIFY(std::none_of(rows.begin(), rows.end(), [](const Orm_Child *c) { return c->count() == 6; }));
}

void tst_KIVO_Collection::iterationFollowsReload()
{
    addChild(1, 2, QStringLiteral("b"));
    addChild(1, 1, QStringLiteral("a"));
    KIVO_Collection<Orm_Child> rows(m_kivo.data());
    // A reload replaces the objects; a fresh walk sees the new order, and a
    // row appended afterwards is walked last.
    rows.setOrderBy(QStringLiteral("NAME"));
    QStringList notes;
    for (const Orm_Child *child : rows)
        notes << child->note();
    QCOMPARE(notes, (QStringList{"a", "b"}));
    // append adds at the end, so the last position is the new object and the walk grows to 3.
    Orm_Child *added = rows.append();
    QVERIFY(added);
    QCOMPARE(*(rows.end() - 1), added);
    QCOMPARE(int(std::distance(rows.begin(), rows.end())), 3);
}

void tst_KIVO_Collection::setOrderBySortsAndReloads()
{
    addChild(1, 3, QStringLiteral("c"));
    addChild(2, 0, QStringLiteral("other line"));
    addChild(1, 1, QStringLiteral("a"));
    addChild(1, 2, QStringLiteral("b"));
    KIVO_Collection<Orm_Child> children(m_kivo.data(), QStringLiteral("Orm_ParentID"), QStringLiteral("1"));
    auto names = [&children]() {
        QVector<double> out;
        for (int i = 0; i < children.count(); ++i)
            out << children.at(i)->name();
        return out;
    };
    // Before any ORDER BY, the rows are expected in the order they were inserted: 3, 1, 2.
    QCOMPARE(names(), (QVector<double>{3, 1, 2}));

    QPointer<Orm_Child> before = children.at(0);
    children.setOrderBy(QStringLiteral("NAME"));
    QVERIFY(before.isNull()); // objects handed out earlier are gone
    QCOMPARE(children.count(), 3);
    QCOMPARE(names(), (QVector<double>{1, 2, 3}));

    // The order text goes into the statement as written, so DESC reverses the result.
    children.setOrderBy(QStringLiteral("NAME DESC"));
    QCOMPARE(names(), (QVector<double>{3, 2, 1}));
}

void tst_KIVO_Collection::clearFilterLoadsWholeTable()
{
    addChild(1, 1, QStringLiteral("a"));
    addChild(2, 2, QStringLiteral("b"));
    KIVO_Collection<Orm_Child> children(m_kivo.data(), QStringLiteral("Orm_ParentID"), QStringLiteral("1"));
    QCOMPARE(children.count(), 1);
    // clearFilter reloads without the WHERE, which brings in parent 2's row.
    children.clearFilter();
    QCOMPARE(children.count(), 2);
    QVERIFY(children.at(1));
}

void tst_KIVO_Collection::appendOnEmptyTable()
{
    KIVO_Collection<Orm_Parent> parents(m_kivo.data());
    QCOMPARE(parents.count(), 0);

    // append inserts a row at once, so the new object already has key 1 and nothing left to
    // commit.
    Orm_Parent *first = parents.append();
    QCOMPARE(parents.count(), 1);
    QVERIFY(first);
    QCOMPARE(parents.at(0), first);
    QCOMPARE(first->id(), 1);
    QVERIFY(!first->isModified());
    QVERIFY(first->isAttached());
    // The new object's children exist at once, and there are none.
    QCOMPARE(first->resetCount(), 1);
    QCOMPARE(first->children()->count(), 0);

    Orm_Parent *next = parents.append();
    QCOMPARE(parents.at(1), next);
    QCOMPARE(next->id(), 2);
    // A second append does not replace the objects handed out earlier.
    QCOMPARE(parents.at(0), first);

    // Attached like a loaded object: a change is written back.
    next->setNote(QStringLiteral("second"));
    next->commit();
    // Both appended rows store NAME as 0.0 and NOTE as empty text, and only the second row's
    // change was written.
    QCOMPARE(toStrings(column(db(), QStringLiteral("SELECT ID || ':' || NAME || ':' || NOTE FROM Orm_Parent ORDER BY ID"))),
             (QStringList{"1:0.0:", "2:0.0:second"}));
}

void tst_KIVO_Collection::appendToReference()
{
    addParent(1);
    addParent(2);
    addChild(2, 5, QStringLiteral("existing"));
    KIVO_Collection<Orm_Parent> parents(m_kivo.data());
    Orm_Parent *parent = parents.at(1);
    QVERIFY(parent);
    KIVO_Collection<Orm_Child> *children = parent->children();
    QCOMPARE(children->count(), 1);

    // An appended child takes the collection's filter value, here 2, as its parent key, and the
    // insert writes it to the file.
    Orm_Child *added = children->append();
    QCOMPARE(children->at(1), added);
    QCOMPARE(children->count(), 2);
    QCOMPARE(added->parentId(), 2);
    QCOMPARE(added->id(), 2);
    QCOMPARE(scalar(db(), QStringLiteral("SELECT Orm_ParentID FROM Orm_Child WHERE ID = 2")).toInt(), 2);

    // A reload finds the same rows in the database.
    children->setOrderBy(QStringLiteral("ID"));
    QCOMPARE(children->count(), 2);
    QCOMPARE(children->at(1)->id(), 2);
}

void tst_KIVO_Collection::childTreeIsReleased()
{
    addParent(1);
    addChild(1, 1, QStringLiteral("a"));
    QPointer<Orm_Child> child;
    {
        KIVO_Collection<Orm_Parent> parents(m_kivo.data());
        // Leaving the scope destroys the outer collection, and the QPointer shows that the child
        // inside the parent's collection went with it.
        child = parents.at(0)->children()->at(0);
        QVERIFY(child);
    }
    QVERIFY(child.isNull());
}

void tst_KIVO_Collection::missingTableIsEmpty()
{
    // A database without the table: only the count runs, and it fails.
    QVERIFY(exec(db(), QStringLiteral("DROP TABLE Orm_Plain")));
    // The count query fails, no select follows, and the collection stays empty.
    QTest::ignoreMessage(QtDebugMsg, "loadTable \"SELECT COUNT(*) AS TOTALROWS FROM Orm_Plain\" false");
    KIVO_Collection<Orm_Plain> rows(m_kivo.data());
    QCOMPARE(rows.count(), 0);
    QVERIFY(!rows.at(0));
}

void tst_KIVO_Collection::failedSelectKeepsCount()
{
    addChild(1, 1, QStringLiteral("a"));
    addChild(1, 2, QStringLiteral("b"));
    // The file lacks a column the class selects.
    QVERIFY(exec(db(), QStringLiteral("ALTER TABLE Orm_Child DROP COLUMN FLAG")));

    // The statement names no lazily loaded column.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^KIVO_Collection\\s+Query :\\s+\"SELECT ID, NAME, NOTE, COUNT, "
                                                           "FLAG, Orm_ParentID FROM Orm_Child WHERE Orm_ParentID = 1  \" "
                                                           "false")));
    // The count still finds 2 rows, but the failed select creates no objects.
    KIVO_Collection<Orm_Child> children(m_kivo.data(), QStringLiteral("Orm_ParentID"), QStringLiteral("1"));
    QCOMPARE(children.count(), 2);
    QVERIFY(!children.at(0));
    QVERIFY(!children.at(1));
    // Rows the select did not return are not walked.
    QVERIFY(children.begin() == children.end());
    // count() stays 2 while isEmpty() is true and no position gives an object.
    QVERIFY(children.isEmpty());

    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^KIVO_Collection\\s+Query :\\s+\"SELECT ID, NAME, NOTE, COUNT, "
                                                           "FLAG, Orm_ParentID FROM Orm_Child   \" false")));
    // The unfiltered collection fails the same way and also keeps the count of 2.
    KIVO_Collection<Orm_Child> all(m_kivo.data());
    QCOMPARE(all.count(), 2);
}

void tst_KIVO_Collection::unopenedSessionIsEmpty()
{
    const QString file = m_dir->filePath(QStringLiteral("notes.OROVA"));
    QFile text(file);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is not a database\n");
    text.close();

    LibKIVO foreign;
    // A text file is not a database, so SetSQLiteName fails and registration on that session fails
    // as well.
    QVERIFY(!foreign.SetSQLiteName(file));
    QVERIFY(!foreign.RegisterObject(Orm_Plain::staticMetaObject));
    // loadTable logs its failed count, and the collection is left empty.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^loadTable")));
    KIVO_Collection<Orm_Plain> rows(&foreign);
    QCOMPARE(rows.count(), 0);
    QVERIFY(!rows.at(0));
}

void tst_KIVO_Collection::readOnlyDatabase()
{
    addParent(1);
    addChild(1, 1, QStringLiteral("a"), 0, QByteArray("payload"));
    LibKIVO readOnly;
    readOnly.SetConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(readOnly.SetSQLiteName(m_dir->filePath(QStringLiteral("p.OROVA"))));
    // RegisterObject returns false on the read-only session, yet collections below still load from
    // the existing tables.
    QVERIFY(!readOnly.RegisterObject(Orm_Parent::staticMetaObject));
    QVERIFY(!readOnly.RegisterObject(Orm_Child::staticMetaObject));

    KIVO_Collection<Orm_Parent> parents(&readOnly);
    QCOMPARE(parents.count(), 1);
    KIVO_Collection<Orm_Child> *children = parents.at(0)->children();
    QCOMPARE(children->count(), 1);
    Orm_Child *child = children->at(0);
    // Reading lazy columns works through the read-only connection.
    child->update();
    QCOMPARE(child->payload(), QByteArray("payload"));

    // Writes fail and say so; nothing changes in the file.
    child->setNote(QStringLiteral("b"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^KIVO_BaseObject::commit false \"attempt to write a "
                                                                       "readonly database")));
    child->commit();
    // The refused commit keeps the object modified.
    QVERIFY(child->isModified());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^KIVO_BaseObject::db_new")));
    // append still adds an object to the collection, but its insert fails and its key stays 0.
    Orm_Child *added = children->append();
    QCOMPARE(children->count(), 2);
    QCOMPARE(added->id(), 0);
    // The main session still sees one row with note "a": neither the commit nor the insert reached
    // the file.
    QCOMPARE(scalar(db(), QStringLiteral("SELECT NOTE || count(*) FROM Orm_Child")).toString(), QStringLiteral("a1"));
    QTest::ignoreMessage(QtDebugMsg, "LibKIVO::~LibKIVO");
}

QTEST_GUILESS_MAIN(tst_KIVO_Collection)
#include "tst_KIVO_Collection.moc"
