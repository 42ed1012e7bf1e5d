// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppLanguage.h"

#include <QMenu>

class QAction;
class QActionGroup;
class QSettings;

// The 语言 / Language menu: follow the system, Chinese or English. The choice
// is written to the settings at once and applies at the next start, which the
// menu says in a line below the choices. Its title names both languages so
// that a user who does not read the current one still finds it.
class LanguageMenu : public QMenu
{
    Q_OBJECT

public:
    // settings is not owned and must outlive the menu.
    LanguageMenu(QSettings *settings, QWidget *parent = nullptr);

    AppLanguage::Choice choice() const;
    QAction *actionFor(AppLanguage::Choice choice) const;

signals:
    void choiceChanged(AppLanguage::Choice choice);

private:
    void choose(AppLanguage::Choice choice);

    QSettings *m_settings;
    QActionGroup *m_group;
    QAction *m_system;
    QAction *m_chinese;
    QAction *m_english;
};
