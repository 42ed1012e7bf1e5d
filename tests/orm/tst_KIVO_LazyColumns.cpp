// SPDX-License-Identifier: GPL-3.0-or-later
// Partial reads and release of lazily loaded columns, and collections that
// read them with the rows: none of them may let a later commit() overwrite a
// stored array with an empty one, or drop an edit that was not written yet.
#include "KIVO_Collection.h"
#include "OrmFixtures.h"
#include "TestEntities.h"

#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace OrmFixtures;

class tst_KIVO_LazyColumns : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void partialReadLeavesOtherColumnsAlone();
    void partialReadRejectsUnknownColumns();
    void releaseDropsArraysAndCommitKeepsThem_data();
    void releaseDropsArraysAndCommitKeepsThem();
    void releaseKeepsUncommittedEdits();
    void collectionWithLazyColumnsHoldsStoredArrays();

private:
    QByteArray stored(const QString &column, int id);

    QTemporaryDir m_dir;
    LibKIVO *m_kivo = nullptr;
    const QByteArray m_payload = QByteArray(4096, '\x11');
    const QByteArray m_wave = QByteArray(2048, '\x22');
};

void tst_KIVO_LazyColumns::init()
{
    QVERIFY(m_dir.isValid());
    m_kivo = new LibKIVO;
    static int file = 0;
    QVERIFY(m_kivo->SetSQLiteName(m_dir.filePath(QStringLiteral("lazy-%1.OROVA").arg(++file))));
    QVERIFY(m_kivo->RegisterObject(Orm_Child::staticMetaObject));
    for (int i = 0; i < 2; ++i)
        QVERIFY(exec(*m_kivo->Database(),
                     QStringLiteral("INSERT INTO Orm_Child (NAME, NOTE, COUNT, FLAG, PAYLOAD, WAVE, Orm_ParentID) "
                                    "VALUES (?, 'n', 1, 1, ?, ?, 7)"),
                     {double(i), m_payload, m_wave}));
}

void tst_KIVO_LazyColumns::cleanup()
{
    delete m_kivo;
    m_kivo = nullptr;
}

QByteArray tst_KIVO_LazyColumns::stored(const QString &column, int id)
{
    return scalar(*m_kivo->Database(), QStringLiteral("SELECT %1 FROM Orm_Child WHERE ID = ?").arg(column), {id})
        .toByteArray();
}

void tst_KIVO_LazyColumns::partialReadLeavesOtherColumnsAlone()
{
    KIVO_Collection<Orm_Child> rows(m_kivo);
    Orm_Child *child = rows.at(0);
    QVERIFY(child->updateColumns({QStringLiteral("WAVE")}));
    QCOMPARE(child->wave(), m_wave);
    QVERIFY(child->payload().isEmpty());
    QVERIFY(!child->isModified());
    QVERIFY(!child->isLazyLoaded());

    // An edit of a plain column after a partial read writes that column and
    // neither lazy column: PAYLOAD was never read and must survive.
    child->setNote(QStringLiteral("edited"));
    child->commit();
    QCOMPARE(scalar(*m_kivo->Database(), QStringLiteral("SELECT NOTE FROM Orm_Child WHERE ID = ?"), {child->id()})
                 .toString(),
             QStringLiteral("edited"));
    QCOMPARE(stored(QStringLiteral("PAYLOAD"), child->id()), m_payload);
    QCOMPARE(stored(QStringLiteral("WAVE"), child->id()), m_wave);
}

void tst_KIVO_LazyColumns::partialReadRejectsUnknownColumns()
{
    KIVO_Collection<Orm_Child> rows(m_kivo);
    Orm_Child *child = rows.at(0);
    // NOTE is a plain column and NOPE none at all: nothing is read.
    QVERIFY(!child->updateColumns({QStringLiteral("NOTE")}));
    QVERIFY(!child->updateColumns({QStringLiteral("WAVE"), QStringLiteral("NOPE")}));
    QVERIFY(!child->updateColumns({}));
    QVERIFY(child->wave().isEmpty());
}

void tst_KIVO_LazyColumns::releaseDropsArraysAndCommitKeepsThem_data()
{
    QTest::addColumn<QStringList>("released");
    QTest::addColumn<bool>("payloadHeld");
    QTest::addColumn<bool>("waveHeld");
    QTest::newRow("all") << QStringList() << false << false;
    QTest::newRow("one") << QStringList{QStringLiteral("WAVE")} << true << false;
}

void tst_KIVO_LazyColumns::releaseDropsArraysAndCommitKeepsThem()
{
    QFETCH(QStringList, released);
    QFETCH(bool, payloadHeld);
    QFETCH(bool, waveHeld);

    KIVO_Collection<Orm_Child> rows(m_kivo);
    Orm_Child *child = rows.at(0);
    child->update();
    QVERIFY(child->holdsStoredLazyColumns());
    QVERIFY(child->releaseLazyColumns(released));
    QCOMPARE(!child->payload().isEmpty(), payloadHeld);
    QCOMPARE(!child->wave().isEmpty(), waveHeld);
    QVERIFY(!child->isLazyLoaded());

    // update() marked it modified; committing now must not store the
    // dropped arrays as empty blobs.
    child->setCount(5);
    child->commit();
    QCOMPARE(stored(QStringLiteral("PAYLOAD"), child->id()), m_payload);
    QCOMPARE(stored(QStringLiteral("WAVE"), child->id()), m_wave);
    child->update();
    QCOMPARE(child->wave(), m_wave);
}

void tst_KIVO_LazyColumns::releaseKeepsUncommittedEdits()
{
    KIVO_Collection<Orm_Child> rows(m_kivo);
    Orm_Child *child = rows.at(0);
    const QByteArray edited(16, '\x33');
    child->setWave(edited);
    QVERIFY(!child->releaseLazyColumns());
    QCOMPARE(child->wave(), edited);
    child->commit();
    QCOMPARE(stored(QStringLiteral("WAVE"), child->id()), edited);
    // Written now: the object holds what is stored and may let it go.
    QVERIFY(child->releaseLazyColumns());
    QVERIFY(child->wave().isEmpty());
    QCOMPARE(stored(QStringLiteral("WAVE"), child->id()), edited);
}

void tst_KIVO_LazyColumns::collectionWithLazyColumnsHoldsStoredArrays()
{
    KIVO_Collection<Orm_Child> rows(m_kivo, QStringLiteral("Orm_ParentID"), QStringLiteral("7"),
                                    KIVO_Collection<Orm_Child>::WithLazyColumns);
    QCOMPARE(rows.count(), 2);
    for (int i = 0; i < rows.count(); ++i) {
        Orm_Child *child = rows.at(i);
        QCOMPARE(child->payload(), m_payload);
        QCOMPARE(child->wave(), m_wave);
        QVERIFY(child->holdsStoredLazyColumns());
        QVERIFY(!child->isModified());
    }
    // Reloading in another order keeps the mode.
    rows.setOrderBy(QStringLiteral("NAME DESC"));
    QCOMPARE(rows.at(0)->name(), 1.0);
    QCOMPARE(rows.at(0)->wave(), m_wave);
}

QTEST_GUILESS_MAIN(tst_KIVO_LazyColumns)
#include "tst_KIVO_LazyColumns.moc"
