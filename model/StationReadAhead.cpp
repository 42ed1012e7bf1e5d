// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationReadAhead.h"

#include "Data_Point.h"
#include "Data_Sample.h"
#include "KIVO_Collection.h"
#include "LibKIVO.h"
#include "SampleRowReader.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

bool setCacheSpill(QSqlDatabase *db, bool on)
{
    QSqlQuery query(*db);
    return query.exec(on ? QStringLiteral("PRAGMA cache_spill = ON") : QStringLiteral("PRAGMA cache_spill = OFF"));
}

} // namespace

StationReadAhead::StationReadAhead(LibKIVO *session, const QVector<int> &pointIds)
    : m_session(session)
{
    QSqlDatabase *db = session ? session->Database() : nullptr;
    if (!db || !db->isOpen() || pointIds.isEmpty())
        return;
    const QString path = db->databaseName();
    // The reader opens its own connection by file name, so a database without a file on disk gets
    // no reader.
    if (!QFileInfo(path).isFile())
        return; // an in-memory or temporary database has no second connection
    // Spilling is turned off before the reader starts. When that fails, no reader is created and
    // reader() returns null.
    if (!setCacheSpill(db, false))
        return;
    // Records that the destructor must turn spilling back on. Nothing is restored when spilling
    // was never turned off.
    m_spillOff = true;
    m_reader.reset(new SampleRowReader(path, QString::fromLatin1(Data_Sample::staticMetaObject.className()),
                                       KIVO_Collection<Data_Sample>::storedColumns(),
                                       Data_Point::sampleParentColumn(), pointIds));
}

StationReadAhead::~StationReadAhead()
{
    // The reader's read transaction ends first. Spilling is then turned back on, and only while
    // the session's database is still open.
    stopReading();
    if (m_spillOff) {
        QSqlDatabase *db = m_session->Database();
        if (db && db->isOpen())
            setCacheSpill(db, true);
    }
}

void StationReadAhead::stopReading()
{
    if (m_reader)
        m_reader->stop();
}
