// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectFileCheck.h"

#include "ChunkedReadVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

namespace {

const QByteArray kSqliteMagic("SQLite format 3\0", 16);

// SQLite primary result codes that decide the verdict of a failed statement.
enum SqliteCode { Busy = 5, Locked = 6, ReadOnlyDb = 8, Corrupt = 11, CantOpen = 14, NotADb = 26 };

ProjectFileCheck::Result result(ProjectFileCheck::Verdict verdict, const QString &detail = QString())
{
    ProjectFileCheck::Result r;
    r.verdict = verdict;
    r.detail = detail;
    return r;
}

// Sorts a failed statement into a verdict by the SQLite error it gave.
ProjectFileCheck::Result failure(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return result(ProjectFileCheck::Damaged, detail);
    switch (code) {
    case Busy:
    case Locked:
        return result(ProjectFileCheck::InUse, detail);
    case ReadOnlyDb:
    case CantOpen:
        return result(ProjectFileCheck::ReadOnly, detail);
    case NotADb:
        return result(ProjectFileCheck::NotDatabase, detail);
    case Corrupt:
    default:
        return result(ProjectFileCheck::Damaged, detail);
    }
}

ProjectFileCheck::Result inspectDatabase(QSqlDatabase &db)
{
    QSqlQuery query(db);

    // The first read also rolls back a journal left by an interrupted writer.
    if (!query.exec(QStringLiteral("SELECT type, name FROM sqlite_master")))
        return failure(query);
    QSet<QString> tables;
    QStringList otherNames;
    while (query.next()) {
        const QString type = query.value(0).toString();
        const QString name = query.value(1).toString();
        if (type != QLatin1String("table"))
            continue;
        tables.insert(name.toLower());
        if (!name.startsWith(QLatin1String("sqlite_")))
            otherNames << name;
    }
    query.finish();

    // Truncated and corrupt files: the structure must be sound before
    // anything relies on it, let alone writes into it. The check visits
    // each page once and holds only the pages of its current path, so a
    // small page cache serves it: recycled buffers stay in the processor's
    // cache, where the default 2 MiB would be fresh memory at every page.
    if (!query.exec(QStringLiteral("PRAGMA cache_size = 20")))
        return failure(query);
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA quick_check(1)")))
        return failure(query);
    const QString check = query.next() ? query.value(0).toString() : QString();
    query.finish();
    if (check != QLatin1String("ok"))
        return result(ProjectFileCheck::Damaged, check);

    // SQLite compares table names without case.
    QStringList missing;
    QStringList present;
    for (const QString &table : ProjectFileCheck::surveyTables()) {
        if (tables.contains(table.toLower()))
            present << table;
        else
            missing << table;
    }
    if (present.isEmpty()) {
        otherNames.sort();
        return result(ProjectFileCheck::NotProject, otherNames.join(QStringLiteral(", ")));
    }
    if (!missing.isEmpty())
        return result(ProjectFileCheck::BadStructure, missing.join(QStringLiteral(", ")));

    // Rows are addressed by their key; a table without it cannot be updated.
    for (const QString &table : present) {
        if (!query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            return failure(query);
        bool hasKey = false;
        while (query.next())
            hasKey = hasKey || query.value(1).toString().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
        query.finish();
        if (!hasKey)
            return result(ProjectFileCheck::BadStructure, table + QStringLiteral(".ID"));
    }

    // Opening writes processing results and edits into the file: try one
    // write and roll it back. This finds a read-only file, a directory where
    // the journal cannot be created and a lock held by another program. The
    // page changed here stays in memory and never reaches the file.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failure(query);
    query.finish();
    int version = 0;
    bool written = query.exec(QStringLiteral("PRAGMA user_version")) && query.next();
    if (written) {
        version = query.value(0).toInt();
        query.finish();
        written = query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
    const ProjectFileCheck::Result writeResult = written ? result(ProjectFileCheck::Usable) : failure(query);
    query.finish();
    QSqlQuery rollback(db);
    rollback.exec(QStringLiteral("ROLLBACK"));
    return writeResult;
}

} // namespace

QStringList ProjectFileCheck::surveyTables()
{
    return {QStringLiteral("Data_Project"), QStringLiteral("Data_WorkSet"), QStringLiteral("Data_Line"),
            QStringLiteral("Data_Point"), QStringLiteral("Data_Sample")};
}

// SQLite calls this every few thousand steps of a statement; nonzero
// interrupts it.
static int interruptWhenCanceled(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

ProjectFileCheck::Result ProjectFileCheck::inspect(const QString &fileName, int busyTimeoutMs,
                                                   const std::atomic<bool> *cancel)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return result(Missing);
    if (!info.isFile())
        return result(NotAFile);

    // The header is read with plain file access: the SQLite driver would
    // take an empty file for a new database and a missing one it would create.
    QByteArray header;
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return result(Unreadable, file.errorString());
        header = file.read(100);
        if (header.isEmpty() && file.error() != QFileDevice::NoError)
            return result(Unreadable, file.errorString());
    }
    if (header.isEmpty())
        return result(Empty);
    if (!header.startsWith(kSqliteMagic))
        return result(NotDatabase);
    if (header.size() < 100)
        return result(Damaged, QStringLiteral("header of %1 bytes").arg(header.size()));

    Result verdict;
    const QString connection = QStringLiteral("ProjectFileCheck-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // The structure check reads every page of the file, most of them in
        // the short runs of the recordings' overflow chains: read in chunks
        // that serve the runs around each jump, with a system call per few
        // runs instead of per page.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, busyTimeoutMs));
        if (const char *vfs = ChunkedReadVfs::scatteredName()) {
            // A URI, so that the connection can name the VFS; every byte of
            // the path but the plain ones is escaped.
            const QString path = QDir::cleanPath(info.absoluteFilePath());
            db.setDatabaseName(QStringLiteral("file:%1?vfs=%2")
                                   .arg(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")),
                                        QString::fromLatin1(vfs)));
            options += QStringLiteral(";QSQLITE_OPEN_URI");
        } else {
            db.setDatabaseName(fileName);
        }
        db.setConnectOptions(options);
        if (!db.open()) {
            verdict = result(Unreadable, db.lastError().text());
        } else {
            const QVariant handle = db.driver()->handle();
            sqlite3 *raw = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                               ? *static_cast<sqlite3 *const *>(handle.data())
                               : nullptr;
            if (raw && cancel)
                sqlite3_progress_handler(raw, 1000, interruptWhenCanceled,
                                         const_cast<std::atomic<bool> *>(cancel));
            verdict = inspectDatabase(db);
            if (raw && cancel)
                sqlite3_progress_handler(raw, 0, nullptr, nullptr);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return verdict;
}

QString ProjectFileCheck::message(const Result &result, const QString &fileName)
{
    QString reason;
    switch (result.verdict) {
    case Usable:
        return QString();
    case Missing:
        reason = tr("文件不存在。");
        break;
    case NotAFile:
        reason = tr("这不是一个文件。");
        break;
    case Unreadable:
        reason = tr("文件无法读取。");
        break;
    case Empty:
        reason = tr("文件是空的（0字节），可能是复制中断或存储卡已满。请从仪器重新复制该工程。");
        break;
    case NotDatabase:
        reason = tr("该文件不是OROVA工程数据库。");
        break;
    case Damaged:
        reason = tr("工程数据库已损坏或不完整（可能被截断）。请从仪器或备份重新复制该工程。");
        break;
    case NotProject:
        reason = tr("该数据库不包含OROVA工程数据，可能属于其他程序。文件未被修改。");
        break;
    case BadStructure:
        reason = tr("工程数据库结构不完整（缺少：%1）。文件未被修改。").arg(result.detail);
        break;
    case ReadOnly:
        reason = tr("文件或其所在目录是只读的。处理结果和修改需要写入工程文件，请将工程复制到可写的位置后再打开。");
        break;
    case InUse:
        reason = tr("文件正被其他程序使用（已锁定）。请关闭该程序后再打开。");
        break;
    }
    return tr("无法打开工程文件：%1\n%2").arg(fileName, reason);
}

const char *ProjectFileCheck::verdictName(Verdict verdict)
{
    switch (verdict) {
    case Usable:
        return "Usable";
    case Missing:
        return "Missing";
    case NotAFile:
        return "NotAFile";
    case Unreadable:
        return "Unreadable";
    case Empty:
        return "Empty";
    case NotDatabase:
        return "NotDatabase";
    case Damaged:
        return "Damaged";
    case NotProject:
        return "NotProject";
    case BadStructure:
        return "BadStructure";
    case ReadOnly:
        return "ReadOnly";
    case InUse:
        return "InUse";
    }
    return "?";
}
