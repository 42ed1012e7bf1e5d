// SPDX-License-Identifier: GPL-3.0-or-later
// Loading cost of a collection: one count and one select, no per-row query, and
// large lazily loaded blobs left in the file until an object asks for them.
#include "KIVO_Collection.h"
#include "OrmFixtures.h"
#include "TestEntities.h"

#include <QTemporaryDir>
#include <QtTest/QtTest>

using namespace OrmFixtures;

// Each benchmark runs against one shared database of Rows child rows, all under parent 1.
// initTestCase fills it once and cleanupTestCase deletes the session.
class bench_KIVO_Collection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadRowsWithLazyBlobs();
    void loadOneRowsBlobs();
    void insertAndCommit();

private:
    // Each row stores the same 64 KiB blob in both PAYLOAD and WAVE, so the two blob columns hold
    // 5000 × 2 × 65536 = 655,360,000 bytes in total.
    static constexpr int Rows = 5000;
    QTemporaryDir m_dir;
    LibKIVO *m_kivo = nullptr;
};

void bench_KIVO_Collection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_kivo = new LibKIVO;
    QVERIFY(m_kivo->SetSQLiteName(m_dir.filePath(QStringLiteral("bench.OROVA"))));
    m_kivo->RegisterObject(Orm_Child::staticMetaObject);
    const QByteArray blob(64 * 1024, '\x5a');
    // One transaction around all the inserts gives setup a single commit instead of one per row.
    QVERIFY(m_kivo->transaction());
    for (int i = 0; i < Rows; ++i)
        exec(*m_kivo->Database(),
             QStringLiteral("INSERT INTO Orm_Child (NAME, NOTE, COUNT, FLAG, PAYLOAD, WAVE, Orm_ParentID) "
                            "VALUES (?, 'n', ?, 1, ?, ?, 1)"),
             {double(i), i, blob, blob});
    m_kivo->commit();
}

void bench_KIVO_Collection::cleanupTestCase()
{
    delete m_kivo;
}

void bench_KIVO_Collection::loadRowsWithLazyBlobs()
{
    // Each iteration builds a fresh collection filtered on parent 1, so the timed work is the
    // count plus the select of the non-lazy columns for every row.
    QBENCHMARK {
        KIVO_Collection<Orm_Child> rows(m_kivo, QStringLiteral("Orm_ParentID"), QStringLiteral("1"));
        QCOMPARE(rows.count(), Rows);
    }
}

void bench_KIVO_Collection::loadOneRowsBlobs()
{
    KIVO_Collection<Orm_Child> rows(m_kivo);
    // The collection is built once, outside the timed block, so only the fetch of one row's lazy
    // columns is measured.
    QBENCHMARK {
        rows.at(Rows / 2)->update();
    }
    // After update, the middle row holds its full 64 KiB payload.
    QCOMPARE(rows.at(Rows / 2)->payload().size(), 64 * 1024);
}

void bench_KIVO_Collection::insertAndCommit()
{
    KIVO_Collection<Orm_Child> rows(m_kivo, QStringLiteral("Orm_ParentID"), QStringLiteral("2"));
    // The transaction spans every iteration, and new rows go under parent 2 so they stay out of
    // the parent 1 set used above.
    m_kivo->transaction();
    QBENCHMARK {
        Orm_Child *row = rows.append();
        row->setNote(QStringLiteral("bench"));
        row->commit();
    }
    m_kivo->commit();
}

QTEST_GUILESS_MAIN(bench_KIVO_Collection)
#include "bench_KIVO_Collection.moc"
