// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Reads the sample rows of a list of stations, arrays included, on threads
// and read-only SQLite connections of its own, a few stations ahead of the
// caller: reading the next stations overlaps processing the current one.
// With more than one reading thread each takes the next station nobody has
// claimed yet. One is the default: on two cores a second reader slows the
// first more than it helps, as both compete with the caller's processing.
//
// The rows are the ones the caller's own select of a station's samples would
// give, in the same order (the same statement on the same file). Each reading
// connection keeps one read transaction open until the reader finishes or is
// stopped, so the caller's connection must not commit a write transaction
// before stop(); while it runs, the caller's connection must not spill its
// page cache either (PRAGMA cache_spill), since both need the readers gone.
//
// All connections must come from the same SQLite library in the process
// (Qt's SQLite driver uses the system library on Debian): SQLite coordinates
// the locks of connections of one process only within one library.
class SampleRowReader
{
public:
    using Row = QVector<QVariant>;

    struct Station {
        int pointId = -1;
        // False when the reader could not read this station: the caller
        // reads the rows itself.
        bool ok = false;
        QVector<Row> rows;
    };

    // Reads the rows of `table` whose `parentColumn` equals each of
    // `parentIds`, selecting `columns` in that order, with `threads` threads.
    // No station more than `ahead` places after the caller's is read.
    SampleRowReader(const QString &databasePath, const QString &table, const QStringList &columns,
                    const QString &parentColumn, const QVector<int> &parentIds, int ahead = 4,
                    int threads = 1);
    ~SampleRowReader();

    SampleRowReader(const SampleRowReader &) = delete;
    SampleRowReader &operator=(const SampleRowReader &) = delete;

    // The rows of the next listed station, waiting for them if needed.
    // Stations listed before `pointId` that were never taken are dropped; a
    // station not among the ones still to come gives ok == false at once.
    Station take(int pointId);

    // Ends the read transaction and the thread; idempotent.
    void stop();

private:
    void run();
    bool readStation(sqlite3_stmt *statement, int pointId, QVector<Row> &rows) const;

    const QString m_databasePath;
    const QString m_selectSql;
    const int m_columnCount;
    const QVector<int> m_ids;
    const int m_ahead;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Station> m_done; // read, not taken yet, by index into m_ids
    int m_nextToTake = 0;          // index of the next station the caller may ask for
    int m_nextToClaim = 0;         // index of the next station no thread has claimed
    int m_running = 0;             // reading threads not finished
    bool m_failed = false;         // a read failed: the caller reads what is left
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
