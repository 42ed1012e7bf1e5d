// SPDX-License-Identifier: GPL-3.0-or-later
// The interaction seam as orova-batch's program has it: its widget library
// (with the message boxes and file choosers) is not linked, and every
// question goes to the batch instance, which answers without a user. The
// module of the line commands links the widget library's seam instead.
#include "BatchInteraction.h"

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
    static BatchInteraction batchInteraction;
    return g_current ? g_current : &batchInteraction;
}

void UserInteraction::setInstance(UserInteraction *interaction)
{
    g_current = interaction;
}
