// SPDX-License-Identifier: GPL-3.0-or-later
// The one registry of the interaction seam. It needs no widget code, so the
// batch program compiles this file too and supplies its own fallback().
#include "UserInteraction.h"

namespace {
UserInteraction *g_current = nullptr;
} // namespace

UserInteraction::~UserInteraction()
{
    if (g_current == this)
        g_current = nullptr;
}

QMessageBox::StandardButton UserInteraction::question(QWidget *, const QString &, const QString &,
                                                     QMessageBox::StandardButtons, QMessageBox::StandardButton)
{
    return QMessageBox::Cancel;
}

UserInteraction *UserInteraction::instance()
{
    return g_current ? g_current : fallback();
}

void UserInteraction::setInstance(UserInteraction *interaction)
{
    g_current = interaction;
}

ScopedUserInteraction::ScopedUserInteraction(UserInteraction *interaction)
    : m_previous(g_current)
{
    UserInteraction::setInstance(interaction);
}

ScopedUserInteraction::~ScopedUserInteraction()
{
    UserInteraction::setInstance(m_previous);
}
