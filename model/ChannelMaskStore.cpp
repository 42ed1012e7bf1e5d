// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelMaskStore.h"

#include "ArrayCodec.h"
#include "LibKIVO.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {
const QString kTable = QStringLiteral("Data_ChannelMask");
}

ChannelMaskStore::ChannelMaskStore(LibKIVO *kivo)
    : m_kivo(kivo)
{
}

bool ChannelMaskStore::hasTable() const
{
    QSqlDatabase *db = m_kivo ? m_kivo->Database() : nullptr;
    // The table is looked up by name without regard to case; a missing LibKIVO or database reads
    // as no table.
    return db && db->tables().contains(kTable, Qt::CaseInsensitive);
}

bool ChannelMaskStore::contains(const QVector<double> &maskedUs, double timeUs)
{
    for (double t : maskedUs) {
        // The tolerance is a millionth of timeUs with a floor of 1e-6: at 2000 us it is 0.002 us,
        // and below 1 us it is an absolute 1e-6 us.
        if (std::fabs(t - timeUs) <= 1e-6 * std::max(1.0, std::fabs(timeUs)))
            return true;
    }
    return false;
}

QVector<double> ChannelMaskStore::load(int pointId, int mode) const
{
    if (!hasTable())
        return {};
    QSqlQuery q(*m_kivo->Database());
    q.prepare(QStringLiteral("SELECT Times FROM Data_ChannelMask WHERE Data_PointID = ? AND Mode = ?"));
    q.addBindValue(pointId);
    q.addBindValue(mode);
    // A failed query and a station with no row both give an empty mask, the same as a file without
    // the table.
    if (!q.exec() || !q.next())
        return {};
    // Only the first matching row is read.
    return ArrayCodec::decode(q.value(0).toByteArray());
}

bool ChannelMaskStore::save(int pointId, int mode, const QVector<double> &timesUs, QString *error)
{
    QSqlDatabase *db = m_kivo ? m_kivo->Database() : nullptr;
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!db)
        return fail(QStringLiteral("no project file"));
    // Clearing a mask in a file without the table needs no write, so the table is not created for
    // an empty list.
    if (timesUs.isEmpty() && !hasTable())
        return true;
    QSqlQuery q(*db);
    // The table is therefore created only when a non-empty mask is about to be written.
    if (!hasTable()
        && !q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Data_ChannelMask (ID INTEGER PRIMARY KEY, "
                                  "Data_PointID INTEGER, Mode INTEGER, Times BLOB)")))
        return fail(q.lastError().text());
    // The delete before the insert keeps at most one row per station and mode.
    q.prepare(QStringLiteral("DELETE FROM Data_ChannelMask WHERE Data_PointID = ? AND Mode = ?"));
    q.addBindValue(pointId);
    q.addBindValue(mode);
    if (!q.exec())
        return fail(q.lastError().text());
    // An empty list ends here, once the delete has removed the row.
    if (timesUs.isEmpty())
        return true;
    q.prepare(QStringLiteral("INSERT INTO Data_ChannelMask (Data_PointID, Mode, Times) VALUES (?, ?, ?)"));
    q.addBindValue(pointId);
    q.addBindValue(mode);
    // The times are written in the same ArrayCodec form that load() decodes.
    q.addBindValue(ArrayCodec::encode(timesUs));
    if (!q.exec())
        return fail(q.lastError().text());
    return true;
}
