// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

#include <memory>

class LibKIVO;
class SampleRowReader;

// Reads ahead the sample rows of the stations a processing pass will visit,
// in visiting order, while the session's connection writes the results.
// For the lifetime of the read-ahead the session's connection keeps its
// changes in memory (no cache spill): spilling would need the reader's read
// transaction gone. Create and destroy it outside a transaction of the
// session (SQLite applies that setting only between transactions), and call
// stopReading() before the session commits.
class StationReadAhead
{
public:
    StationReadAhead(LibKIVO *session, const QVector<int> &pointIds);
    ~StationReadAhead();

    StationReadAhead(const StationReadAhead &) = delete;
    StationReadAhead &operator=(const StationReadAhead &) = delete;

    // Null when the session is not a file that a second connection can read.
    SampleRowReader *reader() const { return m_reader.get(); }

    // Ends the reader's read transaction and thread; idempotent.
    void stopReading();

private:
    LibKIVO *m_session = nullptr;
    std::unique_ptr<SampleRowReader> m_reader;
    bool m_spillOff = false;
};
