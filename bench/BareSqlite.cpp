// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareSqlite.h"

#include <QtEndian>

#include <cstring>
#include <sqlite3.h>
#include <vector>

// Opens the file read-only. On failure the handle SQLite may still have allocated is closed, and
// m_db is left null, which isOpen() reports.
BareSqlite::BareSqlite(const QString &path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

BareSqlite::~BareSqlite()
{
    sqlite3_close(m_db);
}

// Turns a blob of big-endian 8-byte doubles into host doubles and returns how many there are.
// Trailing bytes beyond a multiple of 8 are ignored, so 20 bytes decode 2 values. A NULL or empty
// column gives 0 bytes, decodes nothing and leaves the checksum alone.
qint64 BareSqlite::decodeBlob(const void *blob, int bytes)
{
    // A reused buffer: the floor decodes as cheaply as it can.
    static thread_local std::vector<double> values;
    const int count = bytes / 8;
    // The buffer keeps its capacity between calls, so only a blob larger than any before it
    // allocates.
    values.resize(size_t(count));
    const uchar *in = static_cast<const uchar *>(blob);
    for (int i = 0; i < count; ++i) {
        // qFromBigEndian reads the bytes at any alignment. memcpy then reinterprets the 64 bits as
        // a double.
        const quint64 bits = qFromBigEndian<quint64>(in + 8 * i);
        std::memcpy(&values[size_t(i)], &bits, sizeof bits);
    }
    // Only the first and last values feed the checksum, which keeps the decoding observable
    // without a second pass.
    if (count > 0)
        m_checksum += values.front() + values.back();
    return count;
}

qint64 BareSqlite::readRecordingBlobs()
{
    qint64 decoded = 0;
    sqlite3_stmt *statement = nullptr;
    // A failed prepare returns -1, which is distinct from a valid count of 0 decoded values.
    if (sqlite3_prepare_v2(m_db,
                           "SELECT DATA_RECV, DATA_RECV_POS, DATA_RECV_LEN, DATA_SEND, DATA_SOFF FROM Data_Sample",
                           -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < 5; ++c)
            decoded += decodeBlob(sqlite3_column_blob(statement, c), sqlite3_column_bytes(statement, c));
    }
    sqlite3_finalize(statement);
    return decoded;
}

qint64 BareSqlite::selectColumns(const QList<QPair<QString, QStringList>> &tables)
{
    qint64 rows = 0;
    for (const auto &table : tables) {
        // Names are pasted unquoted into the SQL, so they must be plain identifiers. For example,
        // {"Data_Line", {"ID", "Name"}} gives "SELECT ID, Name FROM Data_Line".
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM %2").arg(table.second.join(QStringLiteral(", ")), table.first).toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return -1;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                // Each value is fetched by its stored type and folded into the checksum. Numbers
                // add their value, text and blobs add their byte length, and NULL adds nothing.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    m_checksum += double(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    m_checksum += sqlite3_column_double(statement, c);
                    break;
                case SQLITE_TEXT:
                    m_checksum += sqlite3_column_bytes(statement, c);
                    sqlite3_column_text(statement, c);
                    break;
                case SQLITE_BLOB:
                    sqlite3_column_blob(statement, c);
                    m_checksum += sqlite3_column_bytes(statement, c);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(statement);
    }
    return rows;
}

qint64 BareSqlite::readLineOffWaves(int lineId)
{
    qint64 decoded = 0;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT s.DATA_SOFF FROM Data_Sample s JOIN Data_Point p ON s.Data_PointID = p.ID "
                           "WHERE p.Data_LineID = ?",
                           -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    // The only parameter is the line id, so only samples whose point belongs to that line are
    // read.
    sqlite3_bind_int(statement, 1, lineId);
    while (sqlite3_step(statement) == SQLITE_ROW)
        decoded += decodeBlob(sqlite3_column_blob(statement, 0), sqlite3_column_bytes(statement, 0));
    sqlite3_finalize(statement);
    return decoded;
}
