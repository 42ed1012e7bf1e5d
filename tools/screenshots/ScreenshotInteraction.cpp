// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenshotInteraction.h"

#include <QDebug>

ScreenshotInteraction::ScreenshotInteraction(const QString &projectFile)
    : m_projectFile(projectFile)
{
}

// Every open dialog is answered with the project path given at construction, whatever caption,
// directory or filter it asks for.
QString ScreenshotInteraction::getOpenFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return m_projectFile;
}

QString ScreenshotInteraction::getSaveFileName(QWidget *, const QString &, const QString &, const QString &)
{
    // An empty name is what a cancelled dialog returns, so a save or export that asks here writes
    // no file.
    return QString();
}

void ScreenshotInteraction::information(QWidget *, const QString &title, const QString &text)
{
    qDebug() << "information:" << title << text;
}

void ScreenshotInteraction::warning(QWidget *, const QString &title, const QString &text)
{
    qWarning() << "warning:" << title << text;
}

void ScreenshotInteraction::critical(QWidget *, const QString &title, const QString &text)
{
    // Critical messages go to the warning channel like warnings, only with their own prefix.
    qWarning() << "critical:" << title << text;
}
