// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QSettings;

// The list of recently opened project files: absolute, cleaned paths, newest
// first, each once, at most maxCount. Kept in the settings file
// ("history.ini") as a string list; broken entries (not text, empty, relative)
// are dropped when it is read.
class RecentProjects
{
public:
    static constexpr int maxCount = 8;

    static QString settingsKey();
    static QStringList load(const QSettings &settings);
    static void save(QSettings &settings, const QStringList &paths);

    // The list with path in front (moved there if it was already listed),
    // cut to maxCount.
    static QStringList added(const QStringList &paths, const QString &path);
    static QStringList removed(const QStringList &paths, const QString &path);
    // The list without the files that no longer exist.
    static QStringList withoutMissing(const QStringList &paths);

    // Absolute, cleaned form of a path, as the list keeps it.
    static QString normalized(const QString &path);
};
