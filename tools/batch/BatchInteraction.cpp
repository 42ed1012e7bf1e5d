// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchInteraction.h"

#include <QTextStream>

#include <cstdio>

QString BatchInteraction::getOpenFileName(QWidget *, const QString &, const QString &, const QString &)
{
    // With no user to pick a file, every chooser answers with an empty name.
    return QString();
}

QString BatchInteraction::getSaveFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return QString();
}

void BatchInteraction::information(QWidget *, const QString &, const QString &text)
{
    report(text);
}

void BatchInteraction::warning(QWidget *, const QString &, const QString &text)
{
    report(text);
}

void BatchInteraction::critical(QWidget *, const QString &, const QString &text)
{
    report(text);
}

void BatchInteraction::report(const QString &text) const
{
    // simplified() turns line breaks and runs of whitespace into single spaces, so a message of
    // several lines still prints as one line.
    QString line = text.simplified();
    // Without a subject the line carries only the "orova-batch: " prefix.
    if (!m_subject.isEmpty())
        line = m_subject + QStringLiteral(": ") + line;
    QTextStream err(stderr);
    err << "orova-batch: " << line << '\n';
}
