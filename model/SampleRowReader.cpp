// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleRowReader.h"

#include "ChunkedReadVfs.h"

#include <QDebug>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The value Qt's SQLite driver gives for a column, so that objects filled
// from these rows equal objects filled through QSqlQuery.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    default: {
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(statement, column));
        return QVariant(QString(text, sqlite3_column_bytes16(statement, column) / int(sizeof(QChar))));
    }
    }
}

// How long the reader waits for a lock held by another program before it
// leaves the reading to the caller.
constexpr int busyTimeoutMs = 2000;

} // namespace

SampleRowReader::SampleRowReader(const QString &databasePath, const QString &table, const QStringList &columns,
                                 const QString &parentColumn, const QVector<int> &parentIds, int ahead, int threads)
    : m_databasePath(databasePath),
      m_selectSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(columns.join(QStringLiteral(", ")), table, parentColumn)),
      m_columnCount(columns.size()),
      m_ids(parentIds),
      m_ahead(std::max(1, ahead))
{
    if (m_ids.isEmpty() || columns.isEmpty())
        return;
    const int count = std::max(1, std::min(threads, int(m_ids.size())));
    m_running = count;
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back(&SampleRowReader::run, this);
}

SampleRowReader::~SampleRowReader()
{
    stop();
}

void SampleRowReader::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
}

SampleRowReader::Station SampleRowReader::take(int pointId)
{
    Station missing;
    missing.pointId = pointId;

    std::unique_lock<std::mutex> lock(m_mutex);
    int position = -1;
    for (int i = m_nextToTake; i < m_ids.size(); ++i) {
        if (m_ids.at(i) == pointId) {
            position = i;
            break;
        }
    }
    if (position < 0)
        return missing;

    // The stations skipped over are no longer wanted.
    m_nextToTake = position;
    m_done.erase(m_done.begin(), m_done.lower_bound(position));
    m_nextToClaim = std::max(m_nextToClaim, position);
    m_changed.notify_all();
    for (;;) {
        const auto found = m_done.find(position);
        if (found != m_done.end()) {
            Station station = std::move(found->second);
            m_done.erase(found);
            m_nextToTake = position + 1;
            lock.unlock();
            m_changed.notify_all();
            return station;
        }
        // Not read, and no thread will read it any more.
        if (m_running == 0 || ((m_failed || m_stopping) && position >= m_nextToClaim))
            return missing;
        m_changed.wait(lock);
    }
}

void SampleRowReader::run()
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    const QByteArray path = m_databasePath.toUtf8();
    // Recordings fill long runs of pages: reading them in large chunks saves
    // most of the system calls of page-by-page reading.
    bool ready =
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, ChunkedReadVfs::name()) == SQLITE_OK;
    if (ready) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // One read transaction per connection for the whole list: every
        // station is read from the same state of the file.
        ready = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (ready) {
        const QByteArray sql = m_selectSql.toUtf8();
        ready = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK;
    }
    if (!ready) {
        qDebug() << "SampleRowReader" << false << (db ? sqlite3_errmsg(db) : "out of memory");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failed = true;
    }

    while (ready) {
        int index;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] {
                return m_stopping || m_failed || m_nextToClaim >= m_ids.size()
                       || m_nextToClaim < m_nextToTake + m_ahead;
            });
            if (m_stopping || m_failed || m_nextToClaim >= m_ids.size())
                break;
            index = m_nextToClaim++;
        }
        Station station;
        station.pointId = m_ids.at(index);
        station.ok = readStation(statement, station.pointId, station.rows);
        const bool failed = !station.ok;
        if (failed)
            qDebug() << "SampleRowReader" << station.pointId << false << sqlite3_errmsg(db);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (index >= m_nextToTake)
                m_done.emplace(index, std::move(station));
            // A file that failed once (locked by another program, damaged)
            // is left to the caller for the remaining stations.
            if (failed)
                m_failed = true;
        }
        m_changed.notify_all();
    }

    sqlite3_finalize(statement);
    if (db) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
    }
    m_changed.notify_all();
}

bool SampleRowReader::readStation(sqlite3_stmt *statement, int pointId, QVector<Row> &rows) const
{
    rows.clear();
    sqlite3_reset(statement);
    if (sqlite3_bind_int64(statement, 1, pointId) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (sqlite3_column_count(statement) != m_columnCount)
            return false;
        Row row(m_columnCount);
        for (int column = 0; column < m_columnCount; ++column)
            row[column] = columnValue(statement, column);
        rows.append(std::move(row));
    }
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}
