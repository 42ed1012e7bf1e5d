// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguageMenu.h"

#include <QActionGroup>
#include <QSettings>

LanguageMenu::LanguageMenu(QSettings *settings, QWidget *parent)
    : QMenu(parent)
    , m_settings(settings)
    , m_group(new QActionGroup(this))
{
    setObjectName(QStringLiteral("menuLanguage"));
    setTitle(tr("语言 / Language"));

    m_system = addAction(tr("跟随系统"));
    m_system->setObjectName(QStringLiteral("actionLanguageSystem"));
    // Each language is named in itself.
    m_chinese = addAction(QStringLiteral("中文"));
    m_chinese->setObjectName(QStringLiteral("actionLanguageChinese"));
    m_english = addAction(QStringLiteral("English"));
    m_english->setObjectName(QStringLiteral("actionLanguageEnglish"));
    for (QAction *a : {m_system, m_chinese, m_english}) {
        a->setCheckable(true);
        m_group->addAction(a);
    }
    addSeparator();
    // The note is disabled and kept out of the group, so it can be neither chosen nor checked.
    QAction *note = addAction(tr("更改在程序下次启动时生效"));
    note->setObjectName(QStringLiteral("actionLanguageNote"));
    note->setEnabled(false);

    // The check reflects the stored choice. setChecked does not emit triggered, so this writes
    // nothing back.
    actionFor(AppLanguage::storedChoice(*m_settings))->setChecked(true);

    // triggered fires on the user's pick, which both stores the choice and emits the signal.
    connect(m_system, &QAction::triggered, this, [this] { choose(AppLanguage::FollowSystem); });
    connect(m_chinese, &QAction::triggered, this, [this] { choose(AppLanguage::Chinese); });
    connect(m_english, &QAction::triggered, this, [this] { choose(AppLanguage::English); });
}

AppLanguage::Choice LanguageMenu::choice() const
{
    // With neither language checked, the answer is FollowSystem.
    if (m_chinese->isChecked())
        return AppLanguage::Chinese;
    if (m_english->isChecked())
        return AppLanguage::English;
    return AppLanguage::FollowSystem;
}

QAction *LanguageMenu::actionFor(AppLanguage::Choice choice) const
{
    // FollowSystem and any value outside the enum fall through to the system action.
    switch (choice) {
    case AppLanguage::Chinese:
        return m_chinese;
    case AppLanguage::English:
        return m_english;
    case AppLanguage::FollowSystem:
        break;
    }
    return m_system;
}

void LanguageMenu::choose(AppLanguage::Choice choice)
{
    // The choice is stored before the signal is emitted, so a receiver that reads the settings
    // already finds the new value.
    AppLanguage::storeChoice(*m_settings, choice);
    emit choiceChanged(choice);
}
