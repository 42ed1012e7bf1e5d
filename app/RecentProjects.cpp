// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentProjects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString RecentProjects::settingsKey()
{
    // Every read and write of the list goes through this one key, so load() and save() meet the
    // same entry.
    return QStringLiteral("RecentProjects/files");
}

QString RecentProjects::normalized(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // A relative path is resolved against the current directory, then cleaned: with current
    // directory /home/u, "p/../a.prj" becomes "/home/u/a.prj".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QStringList RecentProjects::load(const QSettings &settings)
{
    const QVariant value = settings.value(settingsKey());
    // A single entry is read back from the file as a plain string.
    QStringList stored;
    if (value.type() == QVariant::StringList)
        stored = value.toStringList();
    else if (value.type() == QVariant::String)
        stored << value.toString();

    QStringList paths;
    for (const QString &entry : qAsConst(stored)) {
        // Relative entries are dropped rather than resolved.
        if (entry.isEmpty() || QDir::isRelativePath(entry))
            continue;
        const QString path = QDir::cleanPath(entry);
        // After cleaning, a duplicate keeps only its first (newest) place: "/a/./b.prj" followed
        // by "/a/b.prj" leaves one entry.
        if (!paths.contains(path))
            paths << path;
        if (paths.size() == maxCount)
            break;
    }
    return paths;
}

void RecentProjects::save(QSettings &settings, const QStringList &paths)
{
    settings.setValue(settingsKey(), paths);
    settings.sync();
}

QStringList RecentProjects::added(const QStringList &paths, const QString &path)
{
    const QString entry = normalized(path);
    if (entry.isEmpty())
        return paths;
    // Removing first moves an already listed path to the front: adding B to [A, B, C] gives [B, A,
    // C].
    QStringList result = removed(paths, entry);
    result.prepend(entry);
    while (result.size() > maxCount)
        result.removeLast();
    return result;
}

QStringList RecentProjects::removed(const QStringList &paths, const QString &path)
{
    const QString entry = normalized(path);
    QStringList result;
    // The argument is normalized before the exact comparison, so a differently spelled path to a
    // listed file still matches.
    for (const QString &p : paths) {
        if (p != entry)
            result << p;
    }
    return result;
}

QStringList RecentProjects::withoutMissing(const QStringList &paths)
{
    QStringList result;
    for (const QString &p : paths) {
        // isFile() is false for a directory too, so a path that now names a folder also counts as
        // missing.
        if (QFileInfo(p).isFile())
            result << p;
    }
    return result;
}
