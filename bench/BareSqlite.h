// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// The floors of the benchmarks: what the workstation's work costs at the
// least, written as bare SQLite loops (prepare, step, read the columns) with
// the arrays decoded from their big-endian doubles and nothing else.
class BareSqlite
{
public:
    explicit BareSqlite(const QString &path);
    ~BareSqlite();
    BareSqlite(const BareSqlite &) = delete;
    BareSqlite &operator=(const BareSqlite &) = delete;

    bool isOpen() const { return m_db != nullptr; }

    // Reads and decodes every recording array of every Data_Sample row.
    // Returns the number of decoded values.
    qint64 readRecordingBlobs();
    // One SELECT of the given columns of a table per table, every row
    // stepped and every column read. Returns the number of rows.
    qint64 selectColumns(const QList<QPair<QString, QStringList>> &tables);
    // Reads and decodes the DATA_SOFF arrays of the samples of one line.
    qint64 readLineOffWaves(int lineId);

    // Sum of the decoded values, so the compiler keeps the decoding.
    double checksum() const { return m_checksum; }

private:
    qint64 decodeBlob(const void *blob, int bytes);

    sqlite3 *m_db = nullptr;
    double m_checksum = 0.0;
};
