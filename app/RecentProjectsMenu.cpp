// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecentProjectsMenu.h"

#include "RecentProjects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

RecentProjectsMenu::RecentProjectsMenu(QSettings *settings, QWidget *parent)
    : QMenu(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("menuRecentProjects"));
    setTitle(tr("最近的工程"));
    // Rebuilding on each opening picks up files deleted since the last one and any list saved by
    // store().
    connect(this, &QMenu::aboutToShow, this, &RecentProjectsMenu::rebuild);
    // Built once here as well, so the actions exist before the menu is first shown.
    rebuild();
}

QStringList RecentProjectsMenu::paths() const
{
    // No list is cached: the settings hold the only copy, so each call rereads them.
    return RecentProjects::load(*m_settings);
}

void RecentProjectsMenu::addProject(const QString &path)
{
    // The menu is not rebuilt here; the new entry appears when it next opens.
    store(RecentProjects::added(paths(), path));
}

void RecentProjectsMenu::store(const QStringList &paths)
{
    // The entries are rebuilt when the menu opens next: rebuilding here would
    // delete the action whose trigger led to this call.
    RecentProjects::save(*m_settings, paths);
}

void RecentProjectsMenu::rebuild()
{
    clear();
    const QStringList list = paths();
    // An empty list shows one disabled placeholder and none of the management actions.
    if (list.isEmpty()) {
        QAction *none = addAction(tr("（无）"));
        none->setObjectName(QStringLiteral("actionRecentNone"));
        none->setEnabled(false);
        return;
    }

    bool anyMissing = false;
    for (int i = 0; i < list.size(); ++i) {
        const QString &path = list.at(i);
        const bool exists = QFileInfo(path).isFile();
        anyMissing = anyMissing || !exists;
        // "&1" .. "&8": the digit opens the entry from the keyboard; an
        // ampersand in the path must not become a mnemonic.
        QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path).replace(
                                                              QLatin1Char('&'), QStringLiteral("&&")));
        if (!exists)
            label = tr("%1（文件不存在）").arg(label);
        QAction *entry = addAction(label);
        entry->setObjectName(QStringLiteral("actionRecentProject%1").arg(i + 1));
        entry->setData(path);
        entry->setToolTip(path);
        entry->setEnabled(exists);
        // path is captured by value because list lives only for this call.
        connect(entry, &QAction::triggered, this, [this, path] { emit openRequested(path); });
    }

    addSeparator();
    QAction *removeMissing = addAction(tr("移除不存在的工程"));
    removeMissing->setObjectName(QStringLiteral("actionRecentRemoveMissing"));
    // Enabled only when at least one entry above was greyed out.
    removeMissing->setEnabled(anyMissing);
    connect(removeMissing, &QAction::triggered, this,
            [this] { store(RecentProjects::withoutMissing(paths())); });
    QAction *clearList = addAction(tr("清除列表"));
    clearList->setObjectName(QStringLiteral("actionRecentClear"));
    connect(clearList, &QAction::triggered, this, [this] { store(QStringList()); });
}
