// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChunkedReadVfs.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace
{

// Owns a connection; the database file is opened through `vfs` (null: the default).
struct Connection {
    sqlite3 *db = nullptr;
    Connection(const QString &path, int flags, const char *vfs)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, vfs) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Connection() { sqlite3_close(db); }
    bool exec(const char *sql) const { return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// Every row of the table, in rowid order, as one hash; empty on an error.
QByteArray tableHash(const Connection &c)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3_stmt *statement = nullptr;
    if (!c.db || sqlite3_prepare_v2(c.db, "SELECT ID, DATA FROM Blobs ORDER BY ID", -1, &statement, nullptr) != SQLITE_OK)
        return QByteArray();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(statement, 0);
        hash.addData(reinterpret_cast<const char *>(&id), sizeof(id));
        hash.addData(static_cast<const char *>(sqlite3_column_blob(statement, 1)), sqlite3_column_bytes(statement, 1));
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? hash.result() : QByteArray();
}

bool insertBlob(const Connection &c, int size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31 + seed * 17) & 0xff);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(c.db, "INSERT INTO Blobs (DATA) VALUES (?)", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_blob(statement, 1, data.constData(), data.size(), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

} // namespace

// Reading a database file in large chunks must give exactly what page-by-page
// reading gives, and never a chunk from before the file changed: for chunks
// that start at the page asked for, and for aligned chunks read whole only
// after a few misses within them.
class TestChunkedReadVfs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsWhatTheDefaultReads_data();
    void readsWhatTheDefaultReads();
    void seesChangesMadeBetweenItsTransactions_data();
    void seesChangesMadeBetweenItsTransactions();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

namespace
{

const char *vfsNamed(const QByteArray &which)
{
    return which == "scattered" ? ChunkedReadVfs::scatteredName() : ChunkedReadVfs::name();
}

} // namespace

void TestChunkedReadVfs::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("chunks.db"));
    QVERIFY(ChunkedReadVfs::name());
    QVERIFY(ChunkedReadVfs::scatteredName());
    QVERIFY(qstrcmp(ChunkedReadVfs::name(), ChunkedReadVfs::scatteredName()) != 0);
}

void TestChunkedReadVfs::readsWhatTheDefaultReads_data()
{
    QTest::addColumn<QByteArray>("vfs");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QVector<int>>("blobSizes");

    QVector<int> survey; // recordings of a few tens of kilobytes
    for (int i = 0; i < 150; ++i)
        survey << 32000 << 32000 << 8 << 3200 << 1600;
    for (const char *vfs : {"forward", "scattered"}) {
        const auto row = [vfs](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", vfs, name) << QByteArray(vfs);
        };
        row("survey-like, 4 KiB pages") << 4096 << survey;
        row("survey-like, 1 KiB pages") << 1024 << survey;
        // Pages as large as half an aligned chunk, and larger.
        row("survey-like, 64 KiB pages") << 65536 << survey;
        // Larger than a chunk, and than half a chunk (read past the chunks).
        row("large values") << 4096 << QVector<int>{3 << 20, 700000, 5, 1 << 20, 524289, 12};
        row("a small file") << 4096 << QVector<int>{1, 100, 5000};
    }
}

void TestChunkedReadVfs::readsWhatTheDefaultReads()
{
    QFETCH(QByteArray, vfs);
    QFETCH(int, pageSize);
    QFETCH(QVector<int>, blobSizes);
    {
        Connection writer(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        QVERIFY(writer.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize).toUtf8().constData()));
        QVERIFY(writer.exec("CREATE TABLE Blobs (ID INTEGER PRIMARY KEY, DATA BLOB)"));
        QVERIFY(writer.exec("BEGIN"));
        for (int i = 0; i < blobSizes.size(); ++i)
            QVERIFY(insertBlob(writer, blobSizes.at(i), i));
        QVERIFY(writer.exec("COMMIT"));
    }

    const Connection plain(m_path, SQLITE_OPEN_READONLY, nullptr);
    const Connection chunked(m_path, SQLITE_OPEN_READONLY, vfsNamed(vfs));
    const QByteArray expected = tableHash(plain);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(tableHash(chunked), expected);

    // Every page of the file, as SQLite checks them.
    sqlite3_stmt *check = nullptr;
    QCOMPARE(sqlite3_prepare_v2(chunked.db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(check), SQLITE_ROW);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))), QByteArray("ok"));
    sqlite3_finalize(check);
}

void TestChunkedReadVfs::seesChangesMadeBetweenItsTransactions_data()
{
    QTest::addColumn<QByteArray>("vfs");
    QTest::addColumn<bool>("wal");
    for (const char *vfs : {"forward", "scattered"}) {
        QTest::addRow("%s, rollback journal", vfs) << QByteArray(vfs) << false;
        // The reader keeps its lock on the file; checkpoints move the
        // changes into it.
        QTest::addRow("%s, write-ahead log", vfs) << QByteArray(vfs) << true;
    }
}

void TestChunkedReadVfs::seesChangesMadeBetweenItsTransactions()
{
    QFETCH(QByteArray, vfs);
    QFETCH(bool, wal);
    Connection writer(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (wal)
        QVERIFY(writer.exec("PRAGMA journal_mode = WAL"));
    const auto checkpoint = [&writer, wal] { return !wal || writer.exec("PRAGMA wal_checkpoint(TRUNCATE)"); };
    QVERIFY(writer.exec("CREATE TABLE Blobs (ID INTEGER PRIMARY KEY, DATA BLOB)"));
    for (int i = 0; i < 40; ++i)
        QVERIFY(insertBlob(writer, 30000, i));

    const Connection chunked(m_path, SQLITE_OPEN_READONLY, vfsNamed(vfs));
    const Connection plain(m_path, SQLITE_OPEN_READONLY, nullptr);
    QCOMPARE(tableHash(chunked), tableHash(plain));

    // Rewritten in place, grown, and shrunk again: each read after a change
    // must see it, although the chunks of the earlier read covered the pages.
    QVERIFY(writer.exec("UPDATE Blobs SET DATA = zeroblob(30000) WHERE ID % 3 = 0"));
    QVERIFY(checkpoint());
    QCOMPARE(tableHash(chunked), tableHash(plain));
    for (int i = 0; i < 20; ++i)
        QVERIFY(insertBlob(writer, 50000, 100 + i));
    QVERIFY(checkpoint());
    QCOMPARE(tableHash(chunked), tableHash(plain));
    QVERIFY(writer.exec("DELETE FROM Blobs WHERE ID > 10"));
    QVERIFY(writer.exec("VACUUM"));
    QVERIFY(checkpoint());
    const QByteArray afterVacuum = tableHash(plain);
    QVERIFY(!afterVacuum.isEmpty());
    QCOMPARE(tableHash(chunked), afterVacuum);

    // Inside one read transaction the file cannot change under the chunks:
    // with a rollback journal the writer has to wait, with a write-ahead log
    // it goes ahead and no checkpoint touches the pages the reader reads.
    QVERIFY(chunked.exec("BEGIN"));
    QCOMPARE(tableHash(chunked), afterVacuum);
    sqlite3_busy_timeout(writer.db, 0);
    QCOMPARE(writer.exec("UPDATE Blobs SET DATA = zeroblob(5)"), wal);
    if (wal)
        writer.exec("PRAGMA wal_checkpoint(PASSIVE)");
    QCOMPARE(tableHash(chunked), afterVacuum);
    QVERIFY(chunked.exec("COMMIT"));
    QVERIFY(checkpoint());
    QCOMPARE(tableHash(chunked), tableHash(plain));
}

QTEST_GUILESS_MAIN(TestChunkedReadVfs)
#include "tst_chunkedreadvfs.moc"
