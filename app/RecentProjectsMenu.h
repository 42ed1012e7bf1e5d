// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QStringList>

class QSettings;

// The 最近的工程 (recent projects) submenu of the project menu: the last
// opened project files, newest first, numbered for the keyboard. A file that
// no longer exists is shown greyed out; 移除不存在的工程 takes such files off
// the list and 清除列表 empties it. The entries are rebuilt from the settings
// each time the menu opens, so they reflect files deleted meanwhile.
class RecentProjectsMenu : public QMenu
{
    Q_OBJECT

public:
    // settings is not owned and must outlive the menu.
    RecentProjectsMenu(QSettings *settings, QWidget *parent = nullptr);

    QStringList paths() const;
    // Puts path in front of the list and saves it.
    void addProject(const QString &path);
    // Rebuilds the entries from the settings.
    void rebuild();

signals:
    void openRequested(const QString &path);

private:
    void store(const QStringList &paths);

    QSettings *m_settings;
};
